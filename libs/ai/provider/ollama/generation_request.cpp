/*
 * Turns a thread's settings and messages into the JSON body of a generate request.
 * generation_request fills the record and takes its prompt from prompt_of, which looks at the last
 * message alone; to_json_body then writes the record through the field lists below. Nothing is
 * kept between calls, so equal inputs give equal bodies.
 */
#include "ai/provider/ollama/generation_request.h"

#include <variant>

#include "xjson/record.h"

namespace ai::provider::ollama {

// Each option is skipped while unset, so the body names only the options that the settings really
// carry. A member added to ModelOptions has to be listed here as well, or it never reaches the
// body.
XJSON_RECORD(ModelOptions, "ModelOptions", XJSON_FIELD(mirostat).skip_if_none(), XJSON_FIELD(mirostat_eta).skip_if_none(),
             XJSON_FIELD(mirostat_tau).skip_if_none(), XJSON_FIELD(num_ctx).skip_if_none(),
             XJSON_FIELD(num_gqa).skip_if_none(), XJSON_FIELD(num_gpu).skip_if_none(),
             XJSON_FIELD(num_thread).skip_if_none(), XJSON_FIELD(repeat_last_n).skip_if_none(),
             XJSON_FIELD(repeat_penalty).skip_if_none(), XJSON_FIELD(temperature).skip_if_none(),
             XJSON_FIELD(seed).skip_if_none(), XJSON_FIELD(stop).skip_if_none(), XJSON_FIELD(tfs_z).skip_if_none(),
             XJSON_FIELD(num_predict).skip_if_none(), XJSON_FIELD(top_k).skip_if_none(),
             XJSON_FIELD(top_p).skip_if_none())

XJSON_RECORD(GenerationRequest, "GenerationRequest", XJSON_FIELD(stream), XJSON_FIELD(model), XJSON_FIELD(prompt),
             XJSON_FIELD(suffix).skip_if_none(), XJSON_FIELD(images), XJSON_FIELD(options),
             XJSON_FIELD(system).skip_if_none(), XJSON_FIELD(template_text).rename("template").skip_if_none(),
             XJSON_FIELD(raw).skip_if_none(), XJSON_FIELD(context).skip_if_none(), XJSON_FIELD(format).skip_if_none(),
             XJSON_FIELD(keep_alive).skip_if_none(), XJSON_FIELD(think))

std::string prompt_of(std::span<const ContextMessage> context) {
  if (context.empty()) return {};
  const Content& content = context.back().content;
  if (const xstd::SharedString* text = content.text()) return text->into_string();
  std::string prompt;
  bool first = true;
  // Content without a plain text is taken as a list of parts, hence the dereference without a
  // test. The parts "a", an image and "b" give "a\n\nb": the skipped image adds no separator of
  // its own.
  for (const Part& part : *content.parts()) {
    const auto* text = std::get_if<TextPart>(&part);
    if (!text) continue;
    // The flag marks the first text part even when that part is empty: "" followed by "a" gives
    // "\n\na", which a test on prompt.empty() would not.
    if (!first) prompt += "\n\n";
    prompt += text->text.view();
    first = false;
  }
  return prompt;
}

GenerationRequest generation_request(const ThreadSettings& settings, std::span<const ContextMessage> context) {
  // Keeps unset apart from zero: an unset value stays nullopt and is left out of the body, while
  // 0.0 is written.
  auto single = [](std::optional<double> v) -> std::optional<float> {
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
  };
  GenerationRequest request;
  request.stream = true;
  request.model = settings.model_id;
  request.prompt = xstd::SharedString(prompt_of(context));
  request.options.repeat_penalty = single(settings.frequency_penalty);
  request.options.temperature = single(settings.temperature);
  if (settings.top_k) request.options.top_k = static_cast<std::uint32_t>(*settings.top_k);
  request.options.top_p = single(settings.top_p);
  return request;
}

std::string to_json_body(const GenerationRequest& request) { return xjson::to_json(request); }

}  // namespace ai::provider::ollama
