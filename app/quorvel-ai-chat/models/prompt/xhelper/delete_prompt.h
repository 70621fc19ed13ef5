#pragma once
// Removing a prompt from the library: the row is deleted on the async
// runtime, then every entity of that id leaves the list, which is told. A
// failed delete keeps the list as it was and is logged at error level with
// `location`.
//
//   delete_prompt(app, prompt_id, app_state.prompts);

#include <source_location>

#include "models/prompt/xhelper/prompt_list.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

inline constexpr std::string_view kDeletePromptTarget = "quorvel_ai_chat::models::prompt::xhelper::delete_prompt";

void delete_prompt(loom::app::App& app, std::int64_t prompt_id, PromptList list,
                   std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::prompt::xhelper
