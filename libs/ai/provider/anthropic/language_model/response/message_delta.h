#pragma once
// The closing facts of a streamed Anthropic message ("message_delta"): why it
// stopped, the code-execution container it ran in and the context edits the
// provider applied. Read only.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/provider/anthropic/language_model/response/wire_enums.h"
#include "xjson/codec.h"

namespace ai::provider::anthropic::language_model::response {

struct ContainerSkill {
  // Who provides the skill; an ordinary field, not a tag.
  ContainerSkillKind type { ContainerSkillKind::Anthropic };
  std::string skill_id;
  std::optional<std::string> version;
  bool operator==(const ContainerSkill&) const = default;
};
XJSON_DECLARE_RECORD(ContainerSkill);

struct Container {
  // As the provider writes it; not parsed.
  std::string expires_at;
  std::string id;
  std::optional<std::vector<ContainerSkill>> skills;
  bool operator==(const Container&) const = default;
};
XJSON_DECLARE_RECORD(Container);

struct ClearToolUses {
  std::uint32_t cleared_tool_uses { 0 };
  std::uint32_t cleared_input_tokens { 0 };
  bool operator==(const ClearToolUses&) const = default;
};
XJSON_DECLARE_RECORD(ClearToolUses);

struct ClearThinking {
  std::uint32_t cleared_thinking_turns { 0 };
  std::uint32_t cleared_input_tokens { 0 };
  bool operator==(const ClearThinking&) const = default;
};
XJSON_DECLARE_RECORD(ClearThinking);

struct Compact {
  bool operator==(const Compact&) const = default;
};

// One applied edit, tagged by "type": "clear_tool_uses_20250919",
// "clear_thinking_20251015" or "compact_20260112".
struct ResponseContextManagementEdit : std::variant<ClearToolUses, ClearThinking, Compact> {
  using variant::variant;
};
XJSON_DECLARE(ResponseContextManagementEdit);

struct ResponseContextManagement {
  // In the provider's order; may be empty, never null.
  std::vector<ResponseContextManagementEdit> applied_edits;
  bool operator==(const ResponseContextManagement&) const = default;
};
XJSON_DECLARE_RECORD(ResponseContextManagement);

struct MessageDelta {
  std::optional<StopReason> stop_reason;
  std::optional<std::string> stop_sequence;
  std::optional<Container> container;
  std::optional<ResponseContextManagement> context_management;
  bool operator==(const MessageDelta&) const = default;
};
XJSON_DECLARE_RECORD(MessageDelta);

}  // namespace ai::provider::anthropic::language_model::response
