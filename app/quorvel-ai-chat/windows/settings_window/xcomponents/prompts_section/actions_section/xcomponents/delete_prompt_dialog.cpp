/*
 * Builds the delete confirmation as a dialog of fixed width whose body closure carries the list
 * handle and the prompt's id. Nothing is removed when the dialog is made or drawn; that waits for
 * the confirm callback.
 */
#include "windows/settings_window/xcomponents/prompts_section/actions_section/xcomponents/delete_prompt_dialog.h"

#include "models/prompt/xhelper/delete_prompt.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents {

using quorvel_ui::components::dialog::DialogContent;

loom::app::Entity<DialogContent> delete_prompt_dialog_content(const models::prompt::xhelper::PromptList& list,
                                                              std::int64_t prompt_id, loom::app::App& app) {
  auto dialog = DialogContent::new_entity(app);
  dialog.update(app, [&](DialogContent& d, auto&) {
    d.set_width(loom::geometry::DefiniteLength::pixels(quorvel_ui::components::dialog::kDeleteDialogWidth));
    // Taken here, while the dialog is at hand, because the body closure is handed only the window
    // and the app and has no other way to name the dialog to close.
    auto target = d.dismiss_target();
    d.set_body([target, list, prompt_id](loom::window::Window&, loom::app::App& a) {
      return quorvel_ui::components::dialog::delete_dialog_body(
          "Delete prompt", "Are you sure you want to delete the prompt?",
          [list, prompt_id](loom::window::Window&, loom::app::App& app) {
            models::prompt::xhelper::delete_prompt(app, prompt_id, list);
          },
          target, a);
    });
  });
  return dialog;
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents
