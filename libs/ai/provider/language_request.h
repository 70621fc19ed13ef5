#pragma once
// What a thread hands to the provider layer for one streamed reply: its
// settings and the ordered messages of its context. The request encoders
// read these and nothing else of the thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "ai/message_content.h"
#include "xstd/shared_string.h"

namespace ai::provider {

// The thread's reasoning setting: level one, two or three.
enum class ReasoningEffortLevel : std::uint8_t { One = 1, Two = 2, Three = 3 };

struct ThreadSettings {
  xstd::SharedString model_id;
  std::optional<std::int64_t> max_output_tokens;
  // Kept in 0..1.
  std::optional<double> temperature;
  // Both kept in -1..1.
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
  std::optional<xstd::SharedString> system_prompt;
  std::optional<ReasoningEffortLevel> reasoning_effort;
};

// The thread's output limit as every request sends it: a positive limit as
// it is; none when unset or 0 or less, which no provider takes (limits below
// 1 are refused, below 16 by the Responses API).
inline std::optional<std::int64_t> output_token_limit_of(const ThreadSettings& settings) {
  if (!settings.max_output_tokens || *settings.max_output_tokens <= 0) return std::nullopt;
  return settings.max_output_tokens;
}

enum class ContextRole : std::uint8_t { User, Assistant };

struct ContextMessage {
  ContextRole role { ContextRole::User };
  Content content;
  // The provider's id of an assistant reply, as stored with it; users' messages have none.
  std::optional<xstd::SharedString> provider_message_id;

  static ContextMessage user(Content content) { return { ContextRole::User, std::move(content), std::nullopt }; }
  static ContextMessage assistant(Content content, std::optional<xstd::SharedString> provider_message_id = {}) {
    return { ContextRole::Assistant, std::move(content), std::move(provider_message_id) };
  }
};

}  // namespace ai::provider
