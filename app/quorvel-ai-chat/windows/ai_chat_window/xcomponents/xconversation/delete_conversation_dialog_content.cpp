/*
 * Builds the confirmation dialog and does its work: the body's confirm handler carries the window
 * state and the conversation id to confirm_delete_conversation, which switches the content tab and
 * then hands the deletion to the conversation model.
 */
#include "windows/ai_chat_window/xcomponents/xconversation/delete_conversation_dialog_content.h"

#include "models/conversation/delete_conversation.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation {

using loom::app::App;
using loom::app::Entity;
using quorvel_ui::components::dialog::DialogContent;

void confirm_delete_conversation(const Entity<AIChatWindowState>& window_state, std::int64_t conversation_id, App& app) {
  XLOG_DEBUG(kDeleteDialogTarget, "conversation_id={}", conversation_id);
  // The handle is copied out of the window state first, so no reference into that state is held
  // while the app is being updated.
  auto tab = window_state.read(app).ai_chat_content_tab_entity;
  tab.update(app, [](AIChatContentTab& t, auto& cx) {
    t.value = 1;
    cx.notify();
  });
  models::conversation::delete_conversation(app, conversation_id, window_state);
}

Entity<DialogContent> delete_conversation_dialog_content(const Entity<AIChatWindowState>& window_state,
                                                         std::int64_t conversation_id, App& app) {
  auto dialog = DialogContent::new_entity(app);
  dialog.update(app, [&](DialogContent& d, auto&) {
    d.set_width(loom::geometry::DefiniteLength::pixels(quorvel_ui::components::dialog::kDeleteDialogWidth));
    auto target = d.dismiss_target();
    // The body is built later, after this function has returned, so everything it needs is
    // captured by value; the confirm handler takes its own copies for the same reason.
    d.set_body([target, window_state, conversation_id](loom::window::Window&, App& a) {
      return quorvel_ui::components::dialog::delete_dialog_body(
          xstd::SharedString("Delete conversation"), xstd::SharedString("Are you sure you want to delete the conversation?"),
          [window_state, conversation_id](loom::window::Window&, App& a) {
            confirm_delete_conversation(window_state, conversation_id, a);
          },
          target, a);
    });
  });
  return dialog;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation
