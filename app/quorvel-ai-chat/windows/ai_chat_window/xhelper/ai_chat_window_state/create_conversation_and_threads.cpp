/*
 * Stores a new conversation with its threads, then turns the window's open conversation into it.
 * The flags and settings are copied out of the window's entities first; the database work runs on
 * the runtime with those copies, and a coroutine waits for the ids it yields. With the ids and the
 * same settings, the coroutine fills the existing conversation entity in place and puts a preview
 * at the head of the list, without reading the rows back. Entities other than the temporary toggle
 * change only after the commit.
 */
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/create_conversation_and_threads.h"

#include <fmt/ranges.h>

#include "db/conversation/create_conversation.h"
#include "db/main_db.h"
#include "loom/app/entity_list.h"
#include "models/thread/transient_thread.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state {

using loom::app::App;
using loom::app::Entity;
using loom::app::EntityList;
using loom::app::ListChangeEvent;
using models::thread::MessageList;
using models::thread::Thread;

namespace {


// A set flag as TRUE, a clear one as NULL: never FALSE.
std::optional<bool> true_or_null(bool flag) { return flag ? std::optional<bool>(true) : std::nullopt; }

// Rebuilds in memory the row that was inserted, from the same settings. A setting added to
// ThreadSettings must be copied here too, or the open thread would differ from its stored row.
db::thread::ThreadRow thread_row(std::int64_t id, std::int64_t conversation_id, const db::thread::ThreadSettings& s) {
  db::thread::ThreadRow row;
  row.id = id;
  row.conversation_id = conversation_id;
  row.provider_id = s.provider_id;
  row.model_id = s.model_id;
  row.reasoning_effort = s.reasoning_effort;
  row.message_context_limit = s.message_context_limit;
  row.system_prompt = s.system_prompt;
  row.output_token_limit = s.output_token_limit;
  row.temperature = s.temperature;
  row.presence_penalty = s.presence_penalty;
  row.frequency_penalty = s.frequency_penalty;
  row.top_p = s.top_p;
  row.top_k = s.top_k;
  return row;
}

// Expects rows that are already committed, and settings equal to those they were written with.
void open_created(App& app, const Entity<AIChatWindowState>& window_state, const CreatedConversation& created,
                  const db::thread::ThreadSettings& settings, bool is_temporary, bool is_web_search_enabled) {
  XLOG_DEBUG(kCreateConversationAndThreadsTarget, "conversation_id={}", created.conversation_id);
  XLOG_DEBUG(kCreateConversationAndThreadsTarget, "thread_ids=[{}]", fmt::join(created.thread_ids, ", "));
  // The two handles are copied out here, so the updates below don't go through this reference
  // while the app changes.
  const AIChatWindowState& state = window_state.read(app);
  auto conversation = state.conversation_entity;
  auto previews = state.conversation_preview_vec_entity;
  conversation.update(app, [&](models::conversation::Conversation& c, auto& cx) {
    auto list = c.thread_vec_entity;
    // The old threads go first, with their own event, so that the insert events below count from
    // an empty list.
    list.update(cx.app(), [](EntityList<Thread>& items, auto& lcx) {
      items.clear();
      lcx.emit(ListChangeEvent<Thread>::cleared());
    });
    for (std::int64_t id : created.thread_ids) {
      // A new thread has no messages yet, so it starts with an empty list of its own.
      Thread thread {thread_row(id, created.conversation_id, settings),
                     cx.app().template new_entity<MessageList>([](auto&) { return MessageList {}; })};
      auto entity = cx.app().template new_entity<Thread>([&](auto&) { return std::move(thread); });
      list.update(cx.app(), [&](EntityList<Thread>& items, auto& lcx) {
        items.push_back(std::move(entity));
        // The index is taken after the push: the first thread reports 0, the second 1.
        lcx.emit(ListChangeEvent<Thread>::inserted(items.size() - 1));
      });
    }
    // The entity stays the same and only its content is replaced, so holders of the handle now see
    // the new conversation. create_thread compares this id with its row's to tell whether its
    // conversation is still open.
    c.id = created.conversation_id;
    c.name.reset();
    c.provider_id = settings.provider_id;
    c.is_pinned = false;
    c.is_temporary = is_temporary;
    c.is_web_search_enabled = is_web_search_enabled;
    cx.notify();
  });
  models::ConversationPreview preview;
  preview.id = created.conversation_id;
  preview.provider_id = settings.provider_id;
  // The same mapping as for the stored row, so preview and database agree: set is true, clear is
  // no value.
  preview.is_temporary = true_or_null(is_temporary);
  preview.is_web_search_enabled = true_or_null(is_web_search_enabled);
  auto entity = app.new_entity<models::ConversationPreview>([&](auto&) { return std::move(preview); });
  previews.update(app, [&](EntityList<models::ConversationPreview>& items, auto& cx) {
    // The new preview goes to the front, hence the event's index 0.
    items.insert(items.begin(), std::move(entity));
    cx.emit(ListChangeEvent<models::ConversationPreview>::inserted(0));
    cx.notify();
  });
}

// The window state is held weakly while the rows are written: the
// application may quit meanwhile.
scheduler::Task<xstd::Result<void>> open_when_written(loom::app::AsyncApp app,
                                                      scheduler::Task<xstd::Result<CreatedConversation>> rows,
                                                      loom::app::WeakEntity<AIChatWindowState> weak_state,
                                                      db::thread::ThreadSettings settings, bool is_temporary,
                                                      bool is_web_search_enabled) {
  // The coroutine's parameters are values, not references: they live in its frame across this
  // wait, when the caller's locals are gone.
  auto written = co_await std::move(rows);
  // A database error ends the task here, before the open conversation or the previews are touched.
  CreatedConversation created = CO_TRY(std::move(written));
  // NOTE: an application (or window) gone meanwhile leaves the rows for the
  // next start to show; nothing here is touched.
  (void)app.update([&](App& cx) {
    // A window state already released is no error: the update does nothing and the task still
    // succeeds.
    if (auto window_state = weak_state.upgrade())
      open_created(cx, *window_state, created, settings, is_temporary, is_web_search_enabled);
  });
  co_return xstd::ok();
}

}  // namespace

xstd::Result<CreatedConversation> create_conversation_and_thread_rows(xdb::sqlite::Connection& conn,
                                                                      const db::thread::ThreadSettings& settings,
                                                                      bool is_temporary, bool is_web_search_enabled,
                                                                      std::size_t thread_count) {
  // Each TRY below returns before the commit on failure, so the ids gathered so far never reach
  // the caller.
  auto tx = TRY(conn.begin());
  CreatedConversation created;
  created.conversation_id = TRY(db::conversation::create_conversation(conn, settings.provider_id, true_or_null(is_temporary),
                                                                      true_or_null(is_web_search_enabled)));
  for (std::size_t i = 0; i < thread_count; ++i) {
    // The id from the conversation's insert links each thread to it, so that insert has to come
    // first. A thread_count of 0 would commit a conversation without threads.
    created.thread_ids.push_back(TRY(db::thread::create_thread(conn, created.conversation_id, settings)));
  }
  TRY(tx.commit());
  return created;
}

scheduler::Task<xstd::Result<void>> create_conversation_and_threads(App& app, const Entity<AIChatWindowState>& window_state,
                                                                    std::size_t thread_count) {
  const AIChatWindowState& state = window_state.read(app);
  auto transient = state.transient_conversation_entity;
  // Both flags must be read before the update below: it clears is_temporary, and a later read
  // would store the conversation as not temporary. The web-search flag is left alone here;
  // start_conversation still reads it after the rows are written.
  const bool is_web_search_enabled = transient.read(app).is_web_search_enabled;
  const bool is_temporary = transient.read(app).is_temporary;
  transient.update(app, [](models::conversation::TransientConversation& t, auto& cx) {
    t.is_temporary = false;
    cx.notify();
  });
  // A copy, not a reference: the closure runs on the runtime, and the entity may change before the
  // rows are written.
  const models::thread::TransientThread thread = state.transient_thread_entity.read(app);
  auto pool = db::main_db::pool(app);
  auto rows = xruntime::spawn_runtime(app, [pool, thread, thread_count, is_temporary, is_web_search_enabled]() mutable {
    return pool.run([thread, thread_count, is_temporary, is_web_search_enabled](xdb::sqlite::Connection& conn) {
      XLOG_DEBUG(kCreateConversationAndThreadsTarget, "create_conversation_and_thread, transient_thread={}", thread.debug());
      return create_conversation_and_thread_rows(conn, thread.settings, is_temporary, is_web_search_enabled, thread_count);
    });
  });
  // Passes on the settings copy that the insert uses, so later changes on the screen can't make
  // the entities differ from the rows.
  return open_when_written(app.to_async(), std::move(rows), window_state.downgrade(), thread.settings, is_temporary,
                           is_web_search_enabled);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state
