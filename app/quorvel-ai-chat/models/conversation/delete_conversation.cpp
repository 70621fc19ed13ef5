/*
 * Removes a conversation from the sidebar list while a background task deletes its stored data.
 * The database deletion reports the ids of the threads it removed, and a follow-up coroutine uses
 * them to drop the matching bookmarks from the window's list. The preview removal is a separate
 * helper, so that a caller with several ids can use it in one pass.
 */
#include "models/conversation/delete_conversation.h"

#include <algorithm>

#include "db/conversation/delete_conversation.h"
#include "db/main_db.h"
#include "loom/app/log_error.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::conversation {

using loom::app::App;
using loom::app::Entity;
using loom::app::EntityList;
using windows::ai_chat_window::AIChatWindowState;

namespace {

// The bookmarks are held weakly while the rows go: the application may
// quit meanwhile.
scheduler::Task<xstd::Result<void>> delete_rows_then_bookmarks(
    loom::app::AsyncApp app, scheduler::Task<xstd::Result<db::conversation::DeletedConversations>> deletion,
    loom::app::WeakEntity<EntityList<message::Message>> weak_bookmarks) {
  auto done = co_await std::move(deletion);
  // A failed deletion leaves here, so the bookmarks stay listed and the error reaches the log.
  auto deleted = CO_TRY(std::move(done));
  // Bookmarked messages carry a thread id, which is why they are matched by thread and not by
  // conversation.
  std::vector<std::int64_t> threads = std::move(deleted.thread_ids);
  co_return app.try_update([&](App& cx) -> xstd::Result<void> {
    const auto bookmarks = TRY(weak_bookmarks.upgrade_or_released());
    bool changed = false;
    bookmarks.update(cx, [&](EntityList<message::Message>& list, auto&) {
      auto gone = std::remove_if(list.begin(), list.end(), [&](const Entity<message::Message>& m) {
        return std::find(threads.begin(), threads.end(), m.read(cx).thread_id) != threads.end();
      });
      // Must be read before the erase, which invalidates `gone` and moves the end of the list.
      changed = gone != list.end();
      list.erase(gone, list.end());
    });
    // The title bar's count follows the list.
    if (changed) cx.notify(bookmarks.entity_id());
    return xstd::ok();
  });
}

}  // namespace

void remove_conversation_previews(App& app, const Entity<EntityList<ConversationPreview>>& previews,
                                  const std::vector<std::int64_t>& ids) {
  // With ids {4, 7}, a list of 3, 4, 7, 9 becomes 3, 9; ids without a preview are ignored.
  previews.update(app, [&](EntityList<ConversationPreview>& list, auto&) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Entity<ConversationPreview>& p) {
                                return std::find(ids.begin(), ids.end(), p.read(app).id) != ids.end();
                              }),
               list.end());
  });
}

void delete_conversation(App& app, std::int64_t conversation_id, const Entity<AIChatWindowState>& window_state,
                         std::source_location location) {
  XLOG_DEBUG(kDeleteConversationTarget, "conversation_id={}", conversation_id);
  const AIChatWindowState& state = window_state.read(app);
  auto previews = state.conversation_preview_vec_entity;
  auto bookmarks = state.bookmarked_message_vec_entity;
  auto pool = db::main_db::pool(app);
  auto files_dir = windows::ai_chat_window::xhelper::conversation::send_settings(app).files_dir;
  // The lambda holds its own copies, because the task runs on after this function has returned.
  auto deletion = xruntime::spawn_runtime(app, [pool, files_dir, conversation_id]() mutable {
    return db::conversation::delete_conversation(pool, files_dir, conversation_id);
  });
  loom::app::task_detach_and_log_err(
      app, delete_rows_then_bookmarks(app.to_async(), std::move(deletion), bookmarks.downgrade()), location);
  // Does not wait for the deletion started above; the notification that follows is needed because
  // the helper sends none.
  remove_conversation_previews(app, previews, {conversation_id});
  app.notify(previews.entity_id());
}

}  // namespace quorvel_ai_chat::models::conversation
