#pragma once
// Changing a prompt of the library: the row's name and content are written
// on the async runtime, then the first prompt entity of that id takes them
// and is told (an id the list lacks changes no entity). A failed write
// changes nothing in the list and is logged at error level with `location`.
//
//   update_prompt(app, prompt_id, name, content, app_state.prompts);

#include <source_location>

#include "models/prompt/xhelper/prompt_list.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

inline constexpr std::string_view kUpdatePromptTarget = "quorvel_ai_chat::models::prompt::xhelper::update_prompt";

void update_prompt(loom::app::App& app, std::int64_t prompt_id, xstd::SharedString name, xstd::SharedString content,
                   PromptList list, std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::prompt::xhelper
