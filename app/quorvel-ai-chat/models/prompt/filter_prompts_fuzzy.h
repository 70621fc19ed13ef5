#pragma once
// filter_prompts_fuzzy: the saved prompts whose names match a search text,
// best match first, for the quick-prompt menu and the Prompts tab. Only
// names are searched, with the fuzzy matcher's smart case; an empty text
// keeps every prompt in list order with score 0. Equal scores keep list
// order. The entries share the prompts' texts.
//
//   for (const auto& entry : filter_prompts_fuzzy(prompts, query)) add_item(entry.name, entry.content);

#include <cstdint>
#include <span>
#include <vector>

#include "models/prompt/prompt.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::prompt {

struct PromptMatch {
  xstd::SharedString name;
  xstd::SharedString content;
  std::int64_t id { 0 };
  std::int64_t score { 0 };
};

std::vector<PromptMatch> filter_prompts_fuzzy(std::span<const Prompt> prompts, const xstd::SharedString& query);

}  // namespace quorvel_ai_chat::models::prompt
