/*
 * Adds one thread to a conversation, in the database first and then in the window. The insert runs
 * on the runtime and yields an id, or none when the limit is reached. Meanwhile add_thread keeps a
 * row with the same model, and completes it with the id once the insert is done. It then appends a
 * thread entity if that conversation is still open, and switches the content tab.
 */
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/create_thread.h"

#include "db/main_db.h"
#include "db/thread/count_threads.h"
#include "loom/app/entity_list.h"
#include "windows/xtoaster/xtoaster.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state {

using loom::app::App;
using loom::app::Entity;
using models::conversation::Conversation;
using models::thread::MessageList;
using models::thread::Thread;

namespace {

// The window state is held weakly while the row is written: the
// application may quit meanwhile.
scheduler::Task<xstd::Result<void>> add_thread(loom::app::AsyncApp app,
                                               scheduler::Task<xstd::Result<std::optional<std::int64_t>>> insert,
                                               loom::app::WeakEntity<AIChatWindowState> weak_state, db::thread::ThreadRow row) {
  auto inserted = co_await std::move(insert);
  // Two kinds of failure: a database error ends the task here without a toast, while a refusal by
  // the limit arrives as a success without an id.
  std::optional<std::int64_t> id = CO_TRY(std::move(inserted));
  co_return app.try_update([&](App& cx) -> xstd::Result<void> {
    // A released window becomes the task's error, though the row may already be stored.
    const auto window_state = TRY(weak_state.upgrade_or_released());
    const AIChatWindowState& state = window_state.read(cx);
    // The user gets the toast and the caller an error; list and tab stay as they were.
    if (!id) {
      xtoaster::show_toast(cx, state.toaster_entity, xstd::SharedString(kThreadLimitToast));
      return xstd::Error(std::string(kThreadLimitError));
    }
    row.id = *id;
    auto conversation = state.conversation_entity;
    auto tab = state.ai_chat_content_tab_entity;
    auto list = conversation.read(cx).thread_vec_entity;
    // Another conversation opened meanwhile reads the thread from the database.
    if (conversation.read(cx).id == row.conversation_id) {
      // The row is moved only after its conversation_id has been compared above.
      Thread thread {std::move(row), cx.new_entity<MessageList>([](auto&) { return MessageList {}; })};
      auto entity = cx.new_entity<Thread>([&](auto&) { return std::move(thread); });
      list.update(cx, [&](loom::app::EntityList<Thread>& items, auto& lcx) {
        items.push_back(std::move(entity));
        // Index after the push: a second thread reports 1.
        lcx.emit(loom::app::ListChangeEvent<Thread>::inserted(items.size() - 1));
      });
      cx.notify(list.entity_id());
    }
    tab.update(cx, [](AIChatContentTab& t, auto& tcx) {
      t.value = 2;
      tcx.notify();
    });
    return xstd::ok();
  });
}

}  // namespace

scheduler::Task<xstd::Result<void>> create_thread(App& app, const Entity<AIChatWindowState>& window_state,
                                                  std::int64_t conversation_id, std::optional<xstd::SharedString> provider_id,
                                                  std::optional<xstd::SharedString> model_id) {
  auto pool = db::main_db::pool(app);
  // Only the model is set; the other settings keep their defaults, here and in the row below.
  db::thread::ThreadSettings settings;
  settings.provider_id = provider_id;
  settings.model_id = model_id;
  auto insert = xruntime::spawn_runtime(app, [pool, conversation_id, settings]() mutable {
    return pool.run([conversation_id, settings](xdb::sqlite::Connection& conn) {
      XLOG_DEBUG(kCreateThreadTarget, "create_conversation_thread");
      return db::thread::create_thread_within_limit(conn, conversation_id, settings, db::thread::kThreadLimit);
    });
  });
  // Filled beside the insert rather than read back. Its id stays unset until add_thread has it.
  // The strings can be moved, as settings holds its own copies.
  db::thread::ThreadRow row;
  row.conversation_id = conversation_id;
  row.provider_id = std::move(provider_id);
  row.model_id = std::move(model_id);
  return add_thread(app.to_async(), std::move(insert), window_state.downgrade(), std::move(row));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state
