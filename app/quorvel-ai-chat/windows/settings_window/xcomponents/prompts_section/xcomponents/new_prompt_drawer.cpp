/*
 * Opens the shared form over two fresh text cells and passes what they hold at submit to
 * create_prompt, together with the captured list.
 */
#include "windows/settings_window/xcomponents/prompts_section/xcomponents/new_prompt_drawer.h"

#include "models/prompt/xhelper/create_prompt.h"
#include "windows/settings_window/xcomponents/prompts_section/xcomponents/prompt_form.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents {

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> new_prompt_drawer_content(
    const models::prompt::xhelper::PromptList& list, loom::app::App& app) {
  // The cells are made inside the call, so no two drawers share text. The list is captured by
  // value because the callback runs after this function and its reference parameter are gone.
  return prompt_form_drawer(std::make_shared<xstd::SharedString>(), std::make_shared<xstd::SharedString>(), "Create",
                            [list](const xstd::SharedString& name, const xstd::SharedString& content, loom::app::App& a) {
                              models::prompt::xhelper::create_prompt(a, name, content, list);
                            },
                            app);
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents
