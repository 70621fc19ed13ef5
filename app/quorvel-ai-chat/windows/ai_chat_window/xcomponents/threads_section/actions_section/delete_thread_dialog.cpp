/*
 * Builds the confirmation dialog for deleting a thread and carries out the deletion once it is
 * confirmed. The content function creates a dialog entity and gives it a body closure; that body's
 * confirm callback calls confirm_delete_thread, which passes the id on to the model layer.
 */
#include "windows/ai_chat_window/xcomponents/threads_section/actions_section/delete_thread_dialog.h"

#include "models/thread/delete_thread.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents {

using loom::app::App;
using loom::app::Entity;
using quorvel_ui::components::dialog::DialogContent;

void confirm_delete_thread(const Entity<AIChatWindowState>& window_state, std::int64_t thread_id, App& app) {
  XLOG_DEBUG(kDeleteThreadDialogTarget, "thread_id={}", thread_id);
  models::thread::delete_thread(app, window_state, thread_id);
}

Entity<DialogContent> delete_thread_dialog_content(const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                                                   App& app) {
  auto dialog = DialogContent::new_entity(app);
  dialog.update(app, [&](DialogContent& d, auto&) {
    d.set_width(loom::geometry::DefiniteLength::pixels(quorvel_ui::components::dialog::kDeleteDialogWidth));
    auto target = d.dismiss_target();
    // The closures capture the handles and the id by value because they run after this function
    // has returned. The dismiss target is taken beforehand, while `d` is at hand, so the body
    // needs no reference to the dialog itself.
    d.set_body([target, window_state, thread_id](loom::window::Window&, App& a) {
      return quorvel_ui::components::dialog::delete_dialog_body(
          xstd::SharedString("Delete thread"), xstd::SharedString("Are you sure you want to delete the thread?"),
          [window_state, thread_id](loom::window::Window&, App& a) { confirm_delete_thread(window_state, thread_id, a); },
          target, a);
    });
  });
  return dialog;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents
