/*
 * Opens the conversation of a clicked sidebar row. The synchronous part drops temporary
 * conversations, finds the row's current preview and starts the read of its threads; a detached
 * task then waits for that read and switches the content tab to 2. The order matters: the tab
 * changes only after the read has succeeded, so a failure leaves the present screen in place and
 * goes to the log.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/conversation_preview_section.h"

#include "db/thread/read_conversation_threads_messages.h"
#include "loom/app/log_error.h"
#include "models/conversation/delete_temporary_conversations.h"
#include "models/conversation/find_conversation_preview.h"
#include "windows/ai_chat_window/xhelper/conversation/read_conversation_thread_vec_entity.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::conversation_preview_section {

using loom::app::App;
using loom::app::Entity;
using models::ConversationPreview;

namespace {

// The tab is held weakly while the conversation opens: the application may
// quit meanwhile.
scheduler::Task<xstd::Result<void>> show_conversation(loom::app::AsyncApp app, scheduler::Task<xstd::Result<void>> opened,
                                                      loom::app::WeakEntity<AIChatContentTab> tab) {
  auto result = co_await std::move(opened);
  CO_TRY(std::move(result));
  co_return app.try_update([&](App& cx) {
    return tab.update(cx, [](AIChatContentTab& t, auto& tcx) {
      t.value = 2;
      tcx.notify();
    });
  });
}

// Gives show_conversation a finished task to await when there is no preview to read.
scheduler::Task<xstd::Result<void>> nothing_to_read() { co_return xstd::ok(); }

}  // namespace

void select_conversation_preview(const ConversationPreview& preview, const Entity<AIChatWindowState>& window_state, App& app,
                                 std::source_location location) {
  XLOG_DEBUG(kTarget, "conversation_preview.id={}", preview.id);
  const AIChatWindowState& state = window_state.read(app);
  // The handles are copied out first, because the calls below take the application mutably and
  // `state` is a reference into it.
  auto conversation = state.conversation_entity;
  auto tab = state.ai_chat_content_tab_entity;
  auto toaster = state.toaster_entity;
  auto previews = state.conversation_preview_vec_entity;
  const std::int64_t open_id = conversation.read(app).id;
  // Clicking the open conversation's own row does nothing. The placeholder's id 0 never counts as
  // open, so after a new conversation is begun the same row can be opened again.
  if (open_id != 0 && open_id == preview.id) return;
  models::conversation::delete_temporary_conversations(app, window_state, location);
  std::optional<ConversationPreview> live;
  // Looked up after the deletion, so a preview that the deletion removed is not found and nothing
  // is read for it.
  if (auto found = models::conversation::find_conversation_preview(app, previews, preview.id)) live = found->read(app);
  scheduler::Task<xstd::Result<void>> opened = nothing_to_read();
  if (live) {
    // The id is used here before the preview is moved away in the next call.
    auto read = db::thread::read_conversation_threads_messages(app, live->id);
    opened = xhelper::conversation::read_conversation_thread_vec_entity(app.to_async(), std::move(read), conversation.downgrade(),
                                                                         std::move(*live), toaster.downgrade());
  }
  loom::app::task_detach_and_log_err(app, show_conversation(app.to_async(), std::move(opened), tab.downgrade()), location);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::conversation_preview_section
