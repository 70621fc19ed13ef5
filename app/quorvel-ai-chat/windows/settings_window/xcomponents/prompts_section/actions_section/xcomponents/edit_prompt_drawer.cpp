/*
 * Seeds two shared text cells from the prompt found in the list and passes them to the shared
 * form, whose submit callback writes the cells' text back under the same id.
 */
#include "windows/settings_window/xcomponents/prompts_section/actions_section/xcomponents/edit_prompt_drawer.h"

#include "models/prompt/xhelper/update_prompt.h"
#include "windows/settings_window/xcomponents/prompts_section/xcomponents/prompt_form.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents {

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> edit_prompt_drawer_content(
    const models::prompt::xhelper::PromptList& list, std::int64_t prompt_id, loom::app::App& app) {
  // The cells are copies apart from the prompt, so typing changes only them until Save runs. They
  // are shared pointers because the form goes on using them after this function has returned.
  auto name = std::make_shared<xstd::SharedString>();
  auto content = std::make_shared<xstd::SharedString>();
  if (auto prompt = models::prompt::xhelper::find_prompt(app, list, prompt_id)) {
    *name = prompt->read(app).name;
    *content = prompt->read(app).content;
  }
  return prompts_section::xcomponents::prompt_form_drawer(
      std::move(name), std::move(content), "Save",
      [list, prompt_id](const xstd::SharedString& n, const xstd::SharedString& c, loom::app::App& a) {
        models::prompt::xhelper::update_prompt(a, prompt_id, n, c, list);
      },
      app);
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents
