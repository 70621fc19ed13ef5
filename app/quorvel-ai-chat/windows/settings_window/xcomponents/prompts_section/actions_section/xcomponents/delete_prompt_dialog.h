#pragma once
// The delete dialog of one prompt: "Delete prompt", the question, Cancel
// and "Delete", which closes the dialog and removes the prompt.

#include <cstdint>

#include "models/prompt/xhelper/prompt_list.h"
#include "quorvel-ui/components/dialog/dialog_content.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents {

loom::app::Entity<quorvel_ui::components::dialog::DialogContent> delete_prompt_dialog_content(
    const models::prompt::xhelper::PromptList& list, std::int64_t prompt_id, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::actions_section::xcomponents
