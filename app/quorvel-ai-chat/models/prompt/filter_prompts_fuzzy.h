#pragma once
// filter_prompts_fuzzy: the saved prompts whose names match a search text,
// best match first, for the quick-prompt menu and the Prompts tab. Only
// names are searched, with the fuzzy matcher's smart case; an empty text
// keeps every prompt in list order with score 0. Equal scores keep list
// order. The entries share the prompts' texts.
//
//   for (const auto& entry : filter_prompts_fuzzy(prompts, query)) add_item(entry.name, entry.content);
//
// rank_prompt_names is the same search over names held elsewhere (the
// prompt entities), giving places in the list: it copies no text, so a
// keystroke over a large library allocates only its result.
//
//   for (const PromptRank& r : rank_prompt_names(names.size(), [&](std::size_t i) { return names[i]; }, query)) ...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fuzzy-matcher/fuzzy_matcher.h"
#include "models/prompt/prompt.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::prompt {

struct PromptMatch {
  xstd::SharedString name;
  xstd::SharedString content;
  std::int64_t id { 0 };
  std::int64_t score { 0 };
};

// One kept prompt: its place among the searched names and its score.
struct PromptRank {
  std::size_t index { 0 };
  std::int64_t score { 0 };
};

// The places of the `count` names (`name_at(i)` gives the i-th) that
// match `query`, best first, equal scores in list order.
template <class NameAt>
std::vector<PromptRank> rank_prompt_names(std::size_t count, NameAt&& name_at, std::string_view query) {
  std::vector<PromptRank> kept;
  kept.reserve(count);
  if (query.empty()) {
    for (std::size_t i = 0; i < count; ++i) kept.push_back(PromptRank { i, 0 });
    return kept;
  }
  fuzzy_matcher::FuzzyMatcher matcher;
  for (std::size_t i = 0; i < count; ++i) {
    if (auto score = matcher.fuzzy_match(name_at(i), query)) kept.push_back(PromptRank { i, *score });
  }
  // NOTE: the place breaks ties, so the unstable sort keeps list order.
  std::sort(kept.begin(), kept.end(), [](const PromptRank& a, const PromptRank& b) {
    return a.score != b.score ? a.score > b.score : a.index < b.index;
  });
  return kept;
}

std::vector<PromptMatch> filter_prompts_fuzzy(std::span<const Prompt> prompts, const xstd::SharedString& query);

}  // namespace quorvel_ai_chat::models::prompt
