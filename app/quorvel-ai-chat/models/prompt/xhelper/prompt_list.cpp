/*
 * Finds a prompt by walking the list from the front; the first entity with the id wins, and an
 * empty list gives nullopt.
 */
#include "models/prompt/xhelper/prompt_list.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

std::optional<loom::app::Entity<Prompt>> find_prompt(loom::app::App& app, const PromptList& list, std::int64_t prompt_id) {
  for (const auto& entity : list.read(app)) {
    if (entity.read(app).id == prompt_id) return entity;
  }
  return std::nullopt;
}

}  // namespace quorvel_ai_chat::models::prompt::xhelper
