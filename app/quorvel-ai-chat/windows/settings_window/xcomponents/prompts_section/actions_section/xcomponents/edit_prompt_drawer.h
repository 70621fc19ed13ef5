#pragma once
// The edit drawer of one prompt: the prompt form holding the prompt's name
// and whole content as the list has them when it opens (empty when the id
// is no longer in the list), and "Save", which writes both back.

#include <cstdint>

#include "models/prompt/xhelper/prompt_list.h"
#include "quorvel-ui/components/drawer/drawer_content.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents {

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> edit_prompt_drawer_content(
    const models::prompt::xhelper::PromptList& list, std::int64_t prompt_id, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents
