#include "models/prompt/filter_prompts_fuzzy.h"

#include <algorithm>

#include "fuzzy-matcher/fuzzy_matcher.h"

namespace quorvel_ai_chat::models::prompt {

std::vector<PromptMatch> filter_prompts_fuzzy(std::span<const Prompt> prompts, const xstd::SharedString& query) {
  fuzzy_matcher::FuzzyMatcher matcher;
  std::vector<PromptMatch> entries;
  const std::string_view pattern = query.view();
  for (const Prompt& prompt : prompts) {
    std::int64_t score = 0;
    if (!pattern.empty()) {
      auto matched = matcher.fuzzy_match(prompt.name.view(), pattern);
      if (!matched) continue;
      score = *matched;
    }
    entries.push_back(PromptMatch { prompt.name, prompt.content, prompt.id, score });
  }
  std::stable_sort(entries.begin(), entries.end(), [](const PromptMatch& a, const PromptMatch& b) { return a.score > b.score; });
  return entries;
}

}  // namespace quorvel_ai_chat::models::prompt
