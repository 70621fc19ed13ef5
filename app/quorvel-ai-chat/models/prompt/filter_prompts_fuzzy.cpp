/*
 * Turns the places ranked by rank_prompt_names into entries: each rank's index picks its prompt,
 * so the entries follow the ranking's order and a prompt that did not match gets none.
 */
#include "models/prompt/filter_prompts_fuzzy.h"

namespace quorvel_ai_chat::models::prompt {

std::vector<PromptMatch> filter_prompts_fuzzy(std::span<const Prompt> prompts, const xstd::SharedString& query) {
  const auto ranks =
      rank_prompt_names(prompts.size(), [&](std::size_t i) { return prompts[i].name.view(); }, query.view());
  std::vector<PromptMatch> entries;
  entries.reserve(ranks.size());
  for (const PromptRank& r : ranks) {
    const Prompt& prompt = prompts[r.index];
    entries.push_back(PromptMatch { prompt.name, prompt.content, prompt.id, r.score });
  }
  return entries;
}

}  // namespace quorvel_ai_chat::models::prompt
