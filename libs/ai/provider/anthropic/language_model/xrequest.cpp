/*
 * Turns a thread's settings and context into one streamed request. messages_request is the entry:
 * it converts the messages, clamps the sampling values and picks the thinking mode, then works out
 * max_tokens last because an enabled thinking budget can raise it. A message with nothing to send
 * comes back from message_content as nullopt, and messages_of skips it.
 */
#include "ai/provider/anthropic/language_model/xrequest.h"

#include <algorithm>
#include <array>

#include "ai/provider/anthropic/provider.h"

namespace ai::provider::anthropic::language_model {

std::optional<MessageContent> message_content(const ai::Content& content) {
  if (const xstd::SharedString* text = content.text()) {
    if (text->empty()) return std::nullopt;
    return MessageContent(*text);
  }
  std::vector<Part> parts;
  for (const ai::Part& part : *content.parts()) {
    if (const auto* text = std::get_if<ai::TextPart>(&part)) {
      parts.push_back(TextPart { text->text, std::nullopt });
    } else if (const auto* image = std::get_if<ai::Base64FilePart>(&part)) {
      const xstd::SharedString& data = image->base64_file.base64;
      // The media type is chosen from the encoded data itself. from_static refers to text without
      // copying it, so image_media_type must return text of static lifetime.
      parts.push_back(ImagePart {
          Base64Source { xstd::SharedString::from_static(image_media_type(data.view())), data }, std::nullopt });
    }
  }
  if (parts.empty()) return std::nullopt;
  return MessageContent(std::move(parts));
}

std::vector<Message> messages_of(std::span<const ContextMessage> context) {
  std::vector<Message> out;
  out.reserve(context.size());
  for (const ContextMessage& message : context) {
    std::optional<MessageContent> content = message_content(message.content);
    if (!content) continue;
    // Every role other than User goes out as Assistant. Neighbours are not merged: dropping an
    // empty assistant message between two user messages leaves two user messages in a row.
    out.push_back(Message { message.role == ContextRole::User ? Role::User : Role::Assistant, std::move(*content) });
  }
  return out;
}

std::int64_t default_max_tokens(std::string_view model_id) {
  struct Limit {
    std::string_view id;
    std::int64_t tokens;
  };
  static constexpr std::array<Limit, 14> kLimits = { {
      { "claude-opus-4-6", 128000 },
      { "claude-sonnet-4-6", 128000 },
      { "claude-opus-4-5-20251101", 64000 },
      { "claude-opus-4-5", 64000 },
      { "claude-sonnet-4-5-20250929", 64000 },
      { "claude-sonnet-4-5", 64000 },
      { "claude-haiku-4-5-20251001", 64000 },
      { "claude-haiku-4-5", 64000 },
      { "claude-opus-4-1-20250805", 32000 },
      { "claude-opus-4-1", 32000 },
      { "claude-opus-4-20250514", 32000 },
      { "claude-opus-4-0", 32000 },
      { "claude-sonnet-4-20250514", 64000 },
      { "claude-sonnet-4-0", 64000 },
  } };
  // The match is exact, so dated and undated ids need a row each; claude-3-haiku-20240307 has none
  // and gets 4096.
  for (const Limit& limit : kLimits)
    if (limit.id == model_id) return limit.tokens;
  return 4096;
}

std::uint32_t thinking_budget(ReasoningEffortLevel level) {
  // Relies on the levels being numbered from 1: level 2 gives (2 - 1) * 3000 + 2000 = 5000. A 0
  // would wrap round in the unsigned subtraction.
  return (static_cast<std::uint32_t>(level) - 1) * 3000 + 2000;
}

std::optional<Thinking> thinking_of(const ThreadSettings& settings) {
  if (!settings.reasoning_effort) return std::nullopt;
  if (is_claude_4_5_plus_model(settings.model_id.view())) return Thinking(ThinkingAdaptive {});
  return Thinking(ThinkingEnabled { thinking_budget(*settings.reasoning_effort) });
}

Request messages_request(const ThreadSettings& settings, std::span<const ContextMessage> context) {
  auto unit = [](std::optional<double> v) -> std::optional<double> {
    if (!v) return std::nullopt;
    return std::clamp(*v, 0.0, 1.0);
  };
  Request request;
  request.model = settings.model_id;
  request.messages = messages_of(context);
  request.system = settings.system_prompt;
  request.temperature = unit(settings.temperature);
  request.top_p = unit(settings.top_p);
  // Zero and negative values are sent as 0; an unset top_k stays unset.
  if (settings.top_k) request.top_k = *settings.top_k < 1 ? 0 : *settings.top_k;
  request.thinking = thinking_of(settings);

  std::int64_t max_tokens = default_max_tokens(settings.model_id.view());
  // The thread's limit can lower the model's but not raise it: 64000 with a limit of 100000 stays
  // 64000.
  if (auto limit = output_token_limit_of(settings)) max_tokens = std::min(max_tokens, *limit);
  if (request.thinking) {
    if (const auto* enabled = std::get_if<ThinkingEnabled>(&*request.thinking); enabled && enabled->budget_tokens) {
      // max_tokens must exceed the thinking budget, so this can override the thread's own limit: a
      // limit of 1000 with a budget of 2000 ends as 2001.
      const std::int64_t floor = static_cast<std::int64_t>(*enabled->budget_tokens) + 1;
      max_tokens = std::max(max_tokens, floor);
    }
  }
  request.max_tokens = max_tokens;
  request.stream = true;
  return request;
}

}  // namespace ai::provider::anthropic::language_model
