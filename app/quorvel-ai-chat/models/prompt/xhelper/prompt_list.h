#pragma once
// The prompt library's list: the application state's entity holding the
// library's prompt entities in list order, which the prompts grid and the
// quick prompts show and only the store operations change.

#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/prompt/prompt.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

using PromptList = loom::app::Entity<loom::app::EntityList<Prompt>>;

// The first prompt entity of the list with that id, or none.
std::optional<loom::app::Entity<Prompt>> find_prompt(loom::app::App& app, const PromptList& list, std::int64_t prompt_id);

}  // namespace quorvel_ai_chat::models::prompt::xhelper
