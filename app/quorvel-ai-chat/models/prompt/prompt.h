#pragma once
// Prompt: one saved prompt of the prompt library (a row of "prompts").

#include <cstdint>

#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::prompt {

struct Prompt {
  std::int64_t id { 0 };
  xstd::SharedString name;
  xstd::SharedString content;
};

}  // namespace quorvel_ai_chat::models::prompt
