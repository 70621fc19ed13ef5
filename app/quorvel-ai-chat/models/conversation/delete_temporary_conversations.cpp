/*
 * Reads the ids of all temporary conversations in the background, then returns to the application
 * to take their previews out of the sidebar and delete them one by one. The deletion itself is
 * left to delete_conversation, which starts a background task for each id.
 */
#include "models/conversation/delete_temporary_conversations.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "db/conversation/read_temporary_conversations.h"
#include "db/main_db.h"
#include "loom/app/log_error.h"
#include "models/conversation/delete_conversation.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::conversation {

using loom::app::App;
using loom::app::Entity;
using windows::ai_chat_window::AIChatWindowState;

namespace {

// The window state is held weakly while the read is out: the application
// may quit meanwhile.
scheduler::Task<xstd::Result<void>> prune_and_delete(loom::app::AsyncApp app,
                                                     scheduler::Task<xstd::Result<std::vector<std::int64_t>>> read,
                                                     loom::app::WeakEntity<AIChatWindowState> weak_state,
                                                     std::source_location location) {
  auto read_ids = co_await std::move(read);
  std::vector<std::int64_t> ids = CO_TRY(std::move(read_ids));
  XLOG_DEBUG(kDeleteTemporaryTarget, "temporary_conversation_ids={}", ids);
  // With no temporary conversations the window state is not touched and the list is not notified.
  if (ids.empty()) co_return xstd::ok();
  co_return app.try_update([&](App& cx) -> xstd::Result<void> {
    const auto window_state = TRY(weak_state.upgrade_or_released());
    // All previews go in one pass before the loop. The list is told by delete_conversation, which
    // notifies it even when the preview is already gone.
    remove_conversation_previews(cx, window_state.read(cx).conversation_preview_vec_entity, ids);
    // Each call detaches its own task, so a failure is logged for that conversation and the others
    // still proceed.
    for (std::int64_t id : ids) delete_conversation(cx, id, window_state, location);
    return xstd::ok();
  });
}

}  // namespace

void delete_temporary_conversations(App& app, const Entity<AIChatWindowState>& window_state, std::source_location location) {
  auto pool = db::main_db::pool(app);
  auto read = xruntime::spawn_runtime(app, [pool]() mutable { return db::conversation::read_temporary_conversation_ids(pool); });
  loom::app::task_detach_and_log_err(
      app, prune_and_delete(app.to_async(), std::move(read), window_state.downgrade(), location), location);
}

}  // namespace quorvel_ai_chat::models::conversation
