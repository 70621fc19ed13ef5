/*
 * Sets up an application in which a test can send a message to conversation threads and inspect
 * the result. The usual path is to build the harness, call configure with a loopback server's URL,
 * add threads, call send and then wait_done, and read back through rows, messages or toasts.
 * Stored rows come from the database pool, while live threads and messages come from entities read
 * inside cx().update. Both sides share that pool and one conversation id, so a thread has to exist
 * in both places under the same id. text_of flattens a message's content to a string for
 * comparison.
 */
#pragma once
// Test helpers for the conversation engine: an application over the test
// platform with the runtime, a migrated main database in a temporary
// folder, the app state's providers pointed at loopback servers, one
// conversation whose threads the tests add, the window's task manager and
// toaster, and a files folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_state_fixture.h"
#include "db/conversation/create_conversation.h"
#include "db/main_db.h"
#include "db/message/read_messages.h"
#include "db/thread/create_thread.h"
#include "db_fixture.h"
#include "default-http-client/default_http_client.h"
#include "models/conversation/conversation.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/xtoaster/xtoaster.h"
#include "theme/theme.h"
#include "xruntime/xruntime.h"

namespace test_fixtures {

using ai::provider::ProviderKind;
using loom::app::Context;
using loom::app::Entity;
using loom::app::EntityList;
using quorvel_ai_chat::models::conversation::Conversation;
using quorvel_ai_chat::models::message::Message;
using quorvel_ai_chat::models::thread::MessageList;
using quorvel_ai_chat::models::thread::Thread;
using quorvel_ai_chat::windows::ai_chat_window::MessageTaskManager;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::SendSettings;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::thread::Attachment;
using quorvel_ai_chat::windows::xtoaster::Toaster;

inline constexpr const char* kEngineKey = "sk-loopback-secret-key-0123";

// The default timeout of 300 seconds converts to 300000 ms; a test of slow or silent servers can
// pass a shorter one.
inline std::shared_ptr<default_http_client::DefaultHttpClient> loopback_client(
    std::chrono::milliseconds timeout = std::chrono::seconds(300)) {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  options.timeout = timeout;
  return default_http_client::DefaultHttpClient::create(std::move(options));
}

// Member order matters: files_dir is initialised from db.dir, so db has to be declared before it.
// Members are destroyed in reverse, so the database goes after the entities and the application
// state.
struct EngineHarness {
  MigratedDb db;
  AppStateHarness app_state;
  std::filesystem::path files_dir = db.dir / "files";
  Entity<Conversation> conversation;
  Entity<MessageTaskManager> manager;
  Entity<Toaster> toaster;
  std::int64_t conversation_id { 0 };

  loom_testing::TestAppContext& cx() { return app_state.cx; }

  // The one client is handed both to the app state and to the application, so a test that passes
  // its own replaces it in both. A test that needs web search results has to pass search_url as
  // well.
  explicit EngineHarness(std::shared_ptr<http_client::HttpClient> client = loopback_client(),
                         std::string search_url = "http://127.0.0.1:1") {
    std::filesystem::create_directories(files_dir);
    app_state.start(client);
    // The row is created first because the conversation entity below takes its id from it.
    conversation_id = db.pool
                          .run_blocking([](xdb::sqlite::Connection& c) {
                            return quorvel_ai_chat::db::conversation::create_conversation(c, std::nullopt, false, false);
                          })
                          .value();
    cx().update([&](App& app) {
      xruntime::init(app);
      app.set_http_client(client);
      // The application gets the harness's own pool, so what it writes through this global is what
      // rows() later reads.
      app.set_global(quorvel_ai_chat::db::main_db::MainDB { db.pool });
      SendSettings settings;
      settings.files_dir = files_dir;
      settings.web_search.results_url = std::move(search_url);
      app.set_global(std::move(settings));
      // The conversation starts with an empty list of threads; add_thread appends to this same
      // entity.
      auto threads = app.new_entity<EntityList<Thread>>([](auto&) { return EntityList<Thread> {}; });
      conversation = app.new_entity<Conversation>([&](auto&) {
        Conversation c;
        c.id = conversation_id;
        c.thread_vec_entity = threads;
        return c;
      });
      manager = app.new_entity<MessageTaskManager>([](auto&) { return MessageTaskManager {}; });
      // A toast takes the look of the Theme's kit when it is made.
      if (!app.has_global<theme::Theme>()) app.set_global(theme::Theme::create(0, std::nullopt, std::nullopt));
      toaster = quorvel_ai_chat::windows::xtoaster::new_toaster(app);
    });
  }
  ~EngineHarness() {
    // Runtime work still in flight must end before the platform stops.
    run_until(cx(), [&] { return running() == 0; });
    cx().update([&](App& app) { app.flush_effects(); });
    // The handles are members and would outlive this body, so they are dropped by hand before the
    // context that owns their entities is released.
    conversation = {};
    manager = {};
    toaster = {};
    app_state.state = {};
    cx().release();
  }

  // Points the provider at `url` with the loopback key.
  void configure(ProviderKind kind, const std::string& url, bool with_key = true) {
    cx().update([&](App& app) {
      app_state.read(app).provider(kind).update(app, [&](ai::provider::Provider& p, Context<ai::provider::Provider>& c) {
        p.set_api_url(xstd::SharedString(url));
        // Without with_key the provider's key is left as it was, not cleared.
        if (with_key) p.set_api_key(xstd::SharedString(kEngineKey));
        c.notify();
      });
    });
    // Lets the work set off by the notification finish, so the caller sees its effects on return.
    cx().run_until_parked();
  }

  // The first language model the app state offers for the provider.
  xstd::SharedString first_language_model(ProviderKind kind) {
    // Takes the first enabled model of this provider kind that has a language side. When there is
    // none the test is marked failed but goes on with an empty id.
    return cx().update([&](App& app) {
      for (const auto* m : quorvel_ai_chat::app::app_state::read_provider_models(app, app_state.read(app).provider_models)) {
        if (m->provider.kind() == kind && m->model.language() && m->model.is_enabled()) return m->model_id();
      }
      ADD_FAILURE() << "no language model";
      return xstd::SharedString();
    });
  }

  // A new thread row and entity at the end of the conversation.
  Entity<Thread> add_thread(std::optional<ProviderKind> kind, quorvel_ai_chat::db::thread::ThreadSettings settings = {}) {
    // A given kind overrides settings.provider_id, but a model id already in the settings is kept.
    // With no kind, the settings are stored just as passed.
    if (kind) {
      settings.provider_id = xstd::SharedString(std::string(ai::provider::provider_kind_id(*kind)));
      if (!settings.model_id) settings.model_id = first_language_model(*kind);
    }
    auto id = db.pool
                  .run_blocking([&](xdb::sqlite::Connection& c) {
                    return quorvel_ai_chat::db::thread::create_thread(c, conversation_id, settings);
                  })
                  .value();
    return cx().update([&](App& app) {
      auto messages = app.new_entity<MessageList>([](auto&) { return MessageList {}; });
      auto thread = app.new_entity<Thread>([&](auto&) {
        Thread t;
        // The entity mirrors the stored row by hand. A further setting that the engine should read
        // from the entity must be copied here too, or it will exist only in the database.
        t.row.id = id;
        t.row.conversation_id = conversation_id;
        t.row.provider_id = settings.provider_id;
        t.row.model_id = settings.model_id;
        t.row.message_context_limit = settings.message_context_limit;
        t.message_vec_entity = messages;
        return t;
      });
      conversation.read(app).thread_vec_entity.update(app, [&](EntityList<Thread>& list, auto&) { list.push_back(thread); });
      return thread;
    });
  }

  // Does not wait for the replies; call wait_done before checking what was stored.
  void send(std::string text, std::vector<Attachment> attachments = {}, bool web_search = false) {
    cx().update([&](App& app) {
      quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_conversation_threads_message(
          app, xstd::SharedString(std::move(text)), std::move(attachments), web_search, conversation, manager, toaster,
          app_state.state);
    });
  }

  // Both wait_done and the destructor poll this count, and zero means that nothing is in flight.
  std::size_t running() {
    return cx().update([&](App& app) { return manager.read(app).running_task_count(); });
  }
  // Runs until every stored chain has ended.
  bool wait_done() { return run_until(cx(), [&] { return running() == 0; }); }

  // Reading the toasts also checks them: one that carries a duration, and so would vanish by
  // itself, fails the test.
  std::vector<std::string> toasts() {
    return cx().update([&](App& app) {
      for (const auto& entry : toaster.read(app).toasts.read(app).toasts) {
        EXPECT_FALSE(entry.toast.read(app).state->get().duration) << "a toast of the engine stays";
      }
      return quorvel_ai_chat::windows::xtoaster::toast_texts(app, toaster);
    });
  }

  // The thread's rows in id order, as stored.
  std::vector<Message> rows(std::int64_t thread_id) {
    std::int64_t ids[] = { thread_id };
    return db.pool
        .run_blocking([&](xdb::sqlite::Connection& c) {
          return quorvel_ai_chat::db::message::read_messages_by_thread_ids(c, ids);
        })
        .value();
  }
  std::int64_t thread_id(const Entity<Thread>& thread) {
    return cx().update([&](App& app) { return thread.read(app).id(); });
  }
  // Copies the messages out, so the result stays usable after the update ends and does not follow
  // later changes. Compare with rows() to check memory against the database.
  std::vector<Message> messages(const Entity<Thread>& thread) {
    return cx().update([&](App& app) {
      std::vector<Message> out;
      for (const Message* m : loom::app::read_entity_list(app, thread.read(app).message_vec_entity)) out.push_back(*m);
      return out;
    });
  }
};

// The text of a stored content: a text, or its text parts joined.
inline std::string text_of(const std::optional<ai::Content>& content) {
  // A marker instead of an empty string, so that absent content can be told from empty text.
  if (!content) return "<none>";
  if (const auto* t = content->text()) return t->into_string();
  std::string out;
  // Parts other than text are skipped and nothing is put between the rest: text "a", an image and
  // text "b" give "ab".
  for (const auto& part : *content->parts()) {
    if (const auto* t = std::get_if<ai::TextPart>(&part)) out += t->text.view();
  }
  return out;
}

}  // namespace test_fixtures
