#pragma once
// The new-prompt drawer: the prompt form with empty fields (every opening
// starts empty) and "Create", which adds the prompt to the library.
//
//   root.content_builder = make_content_builder<DrawerContent>([list](Window&, App& app) {
//     return new_prompt_drawer_content(list, app);
//   });

#include "models/prompt/xhelper/prompt_list.h"
#include "quorvel-ui/components/drawer/drawer_content.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents {

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> new_prompt_drawer_content(
    const models::prompt::xhelper::PromptList& list, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents
