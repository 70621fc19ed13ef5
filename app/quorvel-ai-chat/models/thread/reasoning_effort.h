#pragma once
// ReasoningEffort: how hard a thread's model reasons, as the controls step
// through it (first, second, third level, then none), and its stored text:
// "ONE", "TWO", "THREE", or no value. A stored text of another kind reads
// as none.
//
//   auto next = next_reasoning_effort(reasoning_effort_of(thread.row.reasoning_effort));
//   thread.row.reasoning_effort = reasoning_effort_text(next);

#include <cstdint>
#include <optional>
#include <string_view>

#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::thread {

enum class ReasoningEffort : std::uint8_t { One = 0, Two = 1, Three = 2, None = 3 };

ReasoningEffort reasoning_effort_of(const std::optional<xstd::SharedString>& stored);
std::optional<xstd::SharedString> reasoning_effort_text(ReasoningEffort effort);
// One → Two → Three → None → One.
ReasoningEffort next_reasoning_effort(ReasoningEffort effort);
// "No reasoning", "Low reasoning effort", "Medium reasoning effort", "High reasoning effort".
std::string_view reasoning_effort_label(ReasoningEffort effort);

}  // namespace quorvel_ai_chat::models::thread
