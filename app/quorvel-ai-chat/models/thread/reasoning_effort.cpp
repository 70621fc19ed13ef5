/*
 * Converts a thread's reasoning effort between its stored text and the enum, steps through the
 * levels and labels them. Absent and unknown texts both become None, and None is stored as no
 * value, so an unknown text does not survive a round trip.
 */
#include "models/thread/reasoning_effort.h"

namespace quorvel_ai_chat::models::thread {

ReasoningEffort reasoning_effort_of(const std::optional<xstd::SharedString>& stored) {
  if (!stored) return ReasoningEffort::None;
  // The comparison is exact: "two" in lower case reads as None.
  const std::string_view text = stored->view();
  if (text == "ONE") return ReasoningEffort::One;
  if (text == "TWO") return ReasoningEffort::Two;
  if (text == "THREE") return ReasoningEffort::Three;
  return ReasoningEffort::None;
}

std::optional<xstd::SharedString> reasoning_effort_text(ReasoningEffort effort) {
  switch (effort) {
    case ReasoningEffort::One: return xstd::SharedString::from_static("ONE");
    case ReasoningEffort::Two: return xstd::SharedString::from_static("TWO");
    case ReasoningEffort::Three: return xstd::SharedString::from_static("THREE");
    case ReasoningEffort::None: break;
  }
  return std::nullopt;
}

ReasoningEffort next_reasoning_effort(ReasoningEffort effort) {
  constexpr ReasoningEffort kNext[] = {ReasoningEffort::Two, ReasoningEffort::Three, ReasoningEffort::None,
                                       ReasoningEffort::One};
  // The enum's number is the index: Two (1) gives kNext[1], which is Three. Reordering the enum
  // means reordering the table.
  return kNext[static_cast<std::uint8_t>(effort) & 3];
}

std::string_view reasoning_effort_label(ReasoningEffort effort) {
  switch (effort) {
    case ReasoningEffort::One: return "Low reasoning effort";
    case ReasoningEffort::Two: return "Medium reasoning effort";
    case ReasoningEffort::Three: return "High reasoning effort";
    case ReasoningEffort::None: break;
  }
  return "No reasoning";
}

}  // namespace quorvel_ai_chat::models::thread
