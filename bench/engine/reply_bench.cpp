// One streamed reply of 10,000 events from a loopback chat-completions
// server, carried through a thread's whole chain: each event applied to the
// message and the whole content saved into a real SQLite file before the
// next event is read. Reports events per second over the first and the last
// thousand events, the bytes the saves handed to SQLite and the bytes the
// process wrote, and the peak resident memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state/app_state.h"
#include "db/conversation/create_conversation.h"
#include "db/main_db.h"
#include "db/thread/create_thread.h"
#include "db/xinit.h"
#include "default-http-client/default_http_client.h"
#include "loom-testing/test_app_context.h"
#include "models/conversation/conversation.h"
#include "syntax/syntax_manager.h"
#include "testing/chat_completions_server.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "xruntime/xruntime.h"

namespace {

using namespace quorvel_ai_chat;
using loom::app::App;
using loom::app::Entity;
using loom::app::EntityList;
using models::thread::Thread;
using Clock = std::chrono::steady_clock;

constexpr int kEvents = 10000;
constexpr int kWindow = 1000;

std::int64_t process_write_bytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "write_bytes:") return value;
  }
  return -1;
}

struct Reply {
  std::vector<Clock::time_point> applied;  // one per event, when it reached the message
  std::int64_t saved_bytes { 0 };          // the content's length summed over the saves
  std::int64_t written_bytes { 0 };
};

Reply one_reply() {
  testing_support::ChatCompletionsServer server;
  std::vector<std::string> pieces;
  for (int i = 0; i < kEvents; ++i) pieces.push_back(testing_support::chat_chunk_line("tok" + std::to_string(i % 10) + " "));
  pieces.push_back("data: [DONE]\n\n");
  server.set_script(testing_support::ChatCompletionsScript::stream(std::move(pieces)));

  testing_support::TempDir dir;
  auto pool = db::xinit(dir.path()).pool;
  auto conversation_id = pool.run_blocking([](xdb::sqlite::Connection& c) {
                               return db::conversation::create_conversation(c, std::nullopt, false, false);
                             }).value();
  loom_testing::TestAppContext cx;
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  std::shared_ptr<http_client::HttpClient> client = default_http_client::DefaultHttpClient::create(options);
  Reply reply;
  Entity<app::app_state::AppState> state;
  Entity<models::conversation::Conversation> conversation;
  Entity<windows::ai_chat_window::MessageTaskManager> manager;
  Entity<windows::xtoaster::Toaster> toaster;
  Entity<Thread> thread;
  loom::app::Subscription watch;
  cx.update([&](App& app) {
    xruntime::init(app);
    app.set_http_client(client);
    app.set_global(db::main_db::MainDB { pool });
    app.set_global(syntax::SyntaxManager {});
    windows::ai_chat_window::xhelper::conversation::SendSettings settings;
    settings.files_dir = dir / "files";
    app.set_global(std::move(settings));
    app::app_state::AppStateOptions state_options;
    state_options.config_path = dir / "app_config.json";
    state_options.read_github_token_from_environment = false;
    state = app.new_entity<app::app_state::AppState>(
        [&](auto& c) { return app::app_state::AppState::create(client, c, state_options); });
    state.read(app).provider(ai::provider::ProviderKind::XAI).update(app, [&](ai::provider::Provider& p, auto& c) {
      p.set_api_url(xstd::SharedString(server.base_url()));
      p.set_api_key(xstd::SharedString("sk-bench"));
      c.notify();
    });
  });
  cx.run_until_parked();
  cx.update([&](App& app) {
    db::thread::ThreadSettings settings;
    settings.provider_id = xstd::SharedString("x-ai");
    for (const auto* m : app::app_state::read_provider_models(app, state.read(app).provider_models)) {
      if (m->provider.kind() == ai::provider::ProviderKind::XAI && m->model.language()) {
        settings.model_id = m->model_id();
        break;
      }
    }
    auto id = pool.run_blocking([&](xdb::sqlite::Connection& c) {
                    return db::thread::create_thread(c, conversation_id, settings);
                  }).value();
    auto messages = app.new_entity<models::thread::MessageList>([](auto&) { return models::thread::MessageList {}; });
    thread = app.new_entity<Thread>([&](auto&) {
      Thread t;
      t.row.id = id;
      t.row.conversation_id = conversation_id;
      t.row.provider_id = settings.provider_id;
      t.row.model_id = settings.model_id;
      t.message_vec_entity = messages;
      return t;
    });
    auto threads = app.new_entity<EntityList<Thread>>([&](auto&) { return EntityList<Thread> { thread }; });
    conversation = app.new_entity<models::conversation::Conversation>([&](auto&) {
      models::conversation::Conversation c;
      c.id = conversation_id;
      c.thread_vec_entity = threads;
      return c;
    });
    manager = app.new_entity<windows::ai_chat_window::MessageTaskManager>([](auto&) { return windows::ai_chat_window::MessageTaskManager {}; });
    toaster = app.new_entity<windows::xtoaster::Toaster>([](auto&) { return windows::xtoaster::Toaster {}; });
    // The streaming stage notifies the thread once per applied event.
    watch = app.observe(thread, [&](Entity<Thread> t, App& a) {
      reply.applied.push_back(Clock::now());
      const auto& list = t.read(a).message_vec_entity.read(a);
      if (list.size() == 2) {
        const auto& m = list[1].read(a);
        if (m.content && m.content->text()) reply.saved_bytes += static_cast<std::int64_t>(m.content->text()->size());
      }
      return true;
    });
  });
  std::int64_t written_before = process_write_bytes();
  cx.update([&](App& app) {
    windows::ai_chat_window::xhelper::conversation::send_conversation_threads_message(
        app, "Count to ten thousand", {}, false, conversation, manager, toaster, state);
  });
  auto deadline = Clock::now() + std::chrono::minutes(10);
  while (cx.update([&](App& app) { return manager.read(app).running_task_count(); }) > 0 && Clock::now() < deadline) {
    cx.run_until_parked();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  reply.written_bytes = process_write_bytes() - written_before;
  watch = {};
  thread = {};
  conversation = {};
  manager = {};
  toaster = {};
  state = {};
  cx.release();
  return reply;
}

double per_second(const std::vector<Clock::time_point>& t, std::size_t from, std::size_t to) {
  return static_cast<double>(to - from) / std::chrono::duration<double>(t[to] - t[from]).count();
}

void BM_TenThousandEventReplySavedPerEvent(benchmark::State& state) {
  Reply last;
  for (auto _ : state) {
    auto begin = Clock::now();
    last = one_reply();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  const auto& t = last.applied;
  if (t.size() < static_cast<std::size_t>(kEvents)) {
    state.SkipWithError("the reply did not arrive whole");
    return;
  }
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["events"] = static_cast<double>(t.size());
  state.counters["early_events_per_s"] = per_second(t, 0, kWindow);
  state.counters["late_events_per_s"] = per_second(t, t.size() - 1 - kWindow, t.size() - 1);
  state.counters["content_bytes_saved"] = static_cast<double>(last.saved_bytes);
  state.counters["process_bytes_written"] = static_cast<double>(last.written_bytes);
  state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_TenThousandEventReplySavedPerEvent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
