/*
 * Builds the dialog that asks before a message is deleted, and runs the deletion once it is
 * confirmed. The ids captured at creation travel through the body callback into the confirm
 * callback, which passes them to confirm_delete_message.
 */
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/delete_message_dialog.h"

#include "models/message/delete_message.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

using loom::app::App;
using loom::app::Entity;
using quorvel_ui::components::dialog::DialogContent;

void confirm_delete_message(const Entity<AIChatWindowState>& window_state, std::int64_t thread_id, std::int64_t message_id,
                            App& app) {
  XLOG_DEBUG(kDeleteMessageDialogTarget, "message_id={}", message_id);
  models::message::delete_message(app, window_state, thread_id, message_id);
}

Entity<DialogContent> delete_message_dialog_content(const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                                                    std::int64_t message_id, App& app) {
  auto dialog = DialogContent::new_entity(app);
  dialog.update(app, [&](DialogContent& d, auto&) {
    d.set_width(loom::geometry::DefiniteLength::pixels(quorvel_ui::components::dialog::kDeleteDialogWidth));
    // The body captures this target, not the dialog entity: the dialog stores the body, so
    // capturing the entity would make it hold itself.
    auto target = d.dismiss_target();
    // Everything is captured by value, since this callback outlives both the update call and the
    // function's reference parameters. The confirm callback copies the ids again for the same
    // reason.
    d.set_body([target, window_state, thread_id, message_id](loom::window::Window&, App& a) {
      return quorvel_ui::components::dialog::delete_dialog_body(
          xstd::SharedString("Delete message"), xstd::SharedString("Are you sure you want to delete the message?"),
          [window_state, thread_id, message_id](loom::window::Window&, App& a) {
            confirm_delete_message(window_state, thread_id, message_id, a);
          },
          target, a);
    });
  });
  return dialog;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
