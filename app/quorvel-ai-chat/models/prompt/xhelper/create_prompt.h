#pragma once
// Adding a prompt to the library: the row is written on the async runtime,
// then the new prompt entity goes to the front of the list (newest first)
// and the list is told. A failed write changes nothing in the list and is
// logged at error level with `location`, the site that started it; the
// user sees nothing.
//
//   create_prompt(app, name, content, app_state.prompts);

#include <source_location>

#include "models/prompt/xhelper/prompt_list.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

inline constexpr std::string_view kCreatePromptTarget = "quorvel_ai_chat::models::prompt::xhelper::create_prompt";

void create_prompt(loom::app::App& app, xstd::SharedString name, xstd::SharedString content, PromptList list,
                   std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::prompt::xhelper
