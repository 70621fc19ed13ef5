/*
 * Turns a thread's stored messages and settings into one LanguageModelRequest, and that request
 * into the provider layer's ThreadSettings. request_from_message picks and prepares the messages
 * through request_messages, then copies the thread's settings, two of them only for a reasoning
 * model. thread_settings_of works on the finished request and leaves out the messages and the web
 * search flag, which its caller must pass on separately. The debug helpers write the same data as
 * text.
 */
#include "app/xhelper/xai/language_model/request_from_message.h"

#include <algorithm>

#include "app/xhelper/xai/content/compute_ai_content.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::app::xhelper::xai::language_model {
namespace {

constexpr std::string_view kTarget = "quorvel_ai_chat::app::xhelper::xai::language_model::request_from_message";

using ai::provider::ReasoningEffortLevel;

std::string optional_text(const std::optional<xstd::SharedString>& text) {
  return text ? "Some(" + xjson::to_debug(*text) + ")" : "None";
}

template <typename T>
std::string optional_number(const std::optional<T>& value) {
  return value ? "Some(" + std::to_string(*value) + ")" : "None";
}

std::string messages_debug(const std::vector<RequestMessage>& messages) {
  std::string out = "[";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto& m = messages[i];
    if (i) out += ", ";
    if (m.role == ai::provider::ContextRole::User) {
      out += "User { content: " + xjson::to_debug(m.content) + " }";
    } else {
      out += "Assistant { provider_message_id: " + optional_text(m.provider_message_id) +
             ", content: " + xjson::to_debug(m.content) + " }";
    }
  }
  return out + "]";
}

}  // namespace

// The match is exact: "one" or an empty text gives none, and the request then carries no effort.
std::optional<ReasoningEffortLevel> reasoning_effort_from_text(std::string_view text) {
  if (text == "ONE") return ReasoningEffortLevel::One;
  if (text == "TWO") return ReasoningEffortLevel::Two;
  if (text == "THREE") return ReasoningEffortLevel::Three;
  return std::nullopt;
}

// The pointers must not be null, as each one inside the window is followed without a test.
std::vector<RequestMessage> request_messages(std::span<const models::message::Message* const> messages,
                                             std::optional<std::int64_t> message_context_limit) {
  // A negative stored limit sends only the message being answered, as 0 does.
  const std::size_t window = message_context_limit
                                 ? static_cast<std::size_t>(std::max<std::int64_t>(*message_context_limit, 0)) + 1
                                 : messages.size() + 1;
  // With 5 messages and a limit of 2 the window is 3 and first is 2, so the messages at 2, 3 and 4
  // are looked at. Without a limit the window is 6 and first is 0. The comparison keeps the
  // unsigned subtraction from wrapping when the window is larger than the list.
  const std::size_t first = messages.size() > window ? messages.size() - window : 0;
  std::vector<RequestMessage> out;
  for (std::size_t i = first; i < messages.size(); ++i) {
    const models::message::Message& m = *messages[i];
    // Skipped after the window is cut, so an empty message uses up a place: a window of 3 with one
    // such message sends 2.
    if (!m.content) continue;
    ai::Content prepared = content::compute_ai_content(*m.content);
    // A role other than Assistant is sent as a user message.
    if (m.role == models::message::MessageRole::Assistant) {
      out.push_back(RequestMessage::assistant(std::move(prepared), m.provider_message_id));
    } else {
      out.push_back(RequestMessage::user(std::move(prepared)));
    }
  }
  return out;
}

LanguageModelRequest request_from_message(std::span<const models::message::Message* const> messages,
                                          const ai::provider::ModelEntry& model, const db::thread::ThreadRow& thread,
                                          bool is_web_search_enabled) {
  LanguageModelRequest request;
  request.model_id = model.id();
  request.messages = request_messages(messages, thread.message_context_limit);
  XLOG_DEBUG(kTarget, "messages={}", messages_debug(request.messages));
  request.is_web_search_enabled = is_web_search_enabled;
  // Null when the model has no language part; effort and top-k then stay none.
  const auto* language = model.language();
  if (language && language->is_reasoning_supported) {
    if (thread.reasoning_effort) request.reasoning_effort = reasoning_effort_from_text(thread.reasoning_effort->view());
    request.top_k = thread.top_k;
  }
  request.system_prompt = thread.system_prompt;
  request.temperature = thread.temperature;
  request.output_token_limit = thread.output_token_limit;
  request.presence_penalty = thread.presence_penalty;
  request.frequency_penalty = thread.frequency_penalty;
  request.top_p = thread.top_p;
  return request;
}

// Settings are copied one by one, so a new one in LanguageModelRequest reaches the provider only
// when it is also copied here.
ai::provider::ThreadSettings thread_settings_of(const LanguageModelRequest& request) {
  ai::provider::ThreadSettings s;
  s.model_id = request.model_id;
  s.max_output_tokens = request.output_token_limit;
  s.temperature = request.temperature;
  s.presence_penalty = request.presence_penalty;
  s.frequency_penalty = request.frequency_penalty;
  s.top_p = request.top_p;
  s.top_k = request.top_k;
  s.system_prompt = request.system_prompt;
  s.reasoning_effort = request.reasoning_effort;
  return s;
}

std::string request_debug(const LanguageModelRequest& r) {
  std::string effort = "None";
  if (r.reasoning_effort) {
    // The last arm stands for every level but One and Two, so a new level needs an arm of its own.
    effort = *r.reasoning_effort == ReasoningEffortLevel::One   ? "Some(One)"
             : *r.reasoning_effort == ReasoningEffortLevel::Two ? "Some(Two)"
                                                                 : "Some(Three)";
  }
  // std::to_string writes six decimals, so 0.7 shows as "Some(0.700000)".
  auto real = [](const std::optional<double>& v) { return v ? "Some(" + std::to_string(*v) + ")" : std::string("None"); };
  return "Request { model_id: " + xjson::to_debug(r.model_id) + ", messages: " + messages_debug(r.messages) +
         ", is_web_search_enabled: " + (r.is_web_search_enabled ? "true" : "false") + ", reasoning_effort: " + effort +
         ", system_prompt: " + optional_text(r.system_prompt) + ", temperature: " + real(r.temperature) +
         ", output_token_limit: " + optional_number(r.output_token_limit) +
         ", presence_penalty: " + real(r.presence_penalty) + ", frequency_penalty: " + real(r.frequency_penalty) +
         ", top_p: " + real(r.top_p) + ", top_k: " + optional_number(r.top_k) + " }";
}

}  // namespace quorvel_ai_chat::app::xhelper::xai::language_model
