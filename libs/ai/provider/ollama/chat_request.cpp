/*
 * Translates a thread's settings and context into an Ollama chat body. chat_request builds the
 * whole request, calling chat_message for each context message, and to_json_body writes it by the
 * field descriptions below. Unset settings stay unset all the way, so they do not appear in the
 * JSON.
 */
#include "ai/provider/ollama/chat_request.h"

#include <algorithm>
#include <limits>
#include <variant>

#include "ai/provider/util.h"
#include "xjson/record.h"

namespace ai::provider::ollama {

// Each option is skipped when unset, so a thread without settings sends "options":{}. chat_request
// fills just num_predict, repeat_penalty, temperature, top_k and top_p; the others appear only if
// a caller sets them on the request.
XJSON_RECORD(ModelOptions, "ModelOptions", XJSON_FIELD(mirostat).skip_if_none(), XJSON_FIELD(mirostat_eta).skip_if_none(),
             XJSON_FIELD(mirostat_tau).skip_if_none(), XJSON_FIELD(num_ctx).skip_if_none(),
             XJSON_FIELD(num_gqa).skip_if_none(), XJSON_FIELD(num_gpu).skip_if_none(),
             XJSON_FIELD(num_thread).skip_if_none(), XJSON_FIELD(repeat_last_n).skip_if_none(),
             XJSON_FIELD(repeat_penalty).skip_if_none(), XJSON_FIELD(temperature).skip_if_none(),
             XJSON_FIELD(seed).skip_if_none(), XJSON_FIELD(stop).skip_if_none(), XJSON_FIELD(tfs_z).skip_if_none(),
             XJSON_FIELD(num_predict).skip_if_none(), XJSON_FIELD(top_k).skip_if_none(),
             XJSON_FIELD(top_p).skip_if_none())

XJSON_RECORD(ChatMessage, "ChatMessage", XJSON_FIELD(role), XJSON_FIELD(content), XJSON_FIELD(images).skip_if_none())

XJSON_RECORD(ChatRequest, "ChatRequest", XJSON_FIELD(model), XJSON_FIELD(messages), XJSON_FIELD(stream),
             XJSON_FIELD(options), XJSON_FIELD(think))

ChatMessage chat_message(const ContextMessage& message) {
  ChatMessage out;
  out.role = xstd::SharedString::from_static(message.role == ContextRole::User ? "user" : "assistant");
  out.content = content_plain_text(message.content);
  // A null pointer means the content holds no part list, and `images` then stays unset.
  if (const std::vector<Part>* parts = message.content.parts()) {
    std::vector<xstd::SharedString> images;
    for (const Part& part : *parts)
      if (const auto* image = std::get_if<Base64FilePart>(&part)) images.push_back(image->base64_file.base64);
    // An empty list would count as present and be written as "images":[], so the field is set only
    // when an image was found.
    if (!images.empty()) out.images = std::move(images);
  }
  return out;
}

ChatRequest chat_request(const ThreadSettings& settings, std::span<const ContextMessage> context) {
  // Narrows to the float the options hold and keeps unset apart from zero: a temperature of 0 is
  // still sent.
  auto single = [](std::optional<double> v) -> std::optional<float> {
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
  };
  ChatRequest request;
  request.model = settings.model_id;
  // The extra place is for the system message.
  request.messages.reserve(context.size() + 1);
  // Tests presence, not length: a prompt that is set but empty still yields a system message. It
  // is pushed before the loop so that it leads the conversation.
  if (settings.system_prompt)
    request.messages.push_back(ChatMessage { xstd::SharedString::from_static("system"), *settings.system_prompt });
  for (const ContextMessage& message : context) request.messages.push_back(chat_message(message));
  request.stream = true;
  // NOTE: the field takes 32 bits; a larger stored limit is as good as none.
  if (auto limit = output_token_limit_of(settings))
    request.options.num_predict = static_cast<std::int32_t>(std::min<std::int64_t>(*limit, std::numeric_limits<std::int32_t>::max()));
  request.options.repeat_penalty = single(settings.frequency_penalty);
  request.options.temperature = single(settings.temperature);
  // The cast keeps the value modulo 2^32: 40 stays 40, and 4294967336 also becomes 40.
  if (settings.top_k) request.options.top_k = static_cast<std::uint32_t>(*settings.top_k);
  request.options.top_p = single(settings.top_p);
  return request;
}

std::string to_json_body(const ChatRequest& request) { return xjson::to_json(request); }

}  // namespace ai::provider::ollama
