/*
 * Sends one image request to the given provider and returns the pictures as content parts.
 * request_image_generation picks a coroutine by provider kind; for a supported kind it takes the
 * key, builds that provider's request, sends it through xmedia::send and turns the answer into
 * parts. Pictures come back as base64 text from the GPT image models, as links from the other
 * OpenAI models, xAI and Replicate, and as raw bytes from Hugging Face and Stability. The first
 * step that fails ends the coroutine with its error, so pictures already read are not returned
 * alongside an error.
 */
#include "ai/provider/image_generation.h"

#include <string>
#include <vector>

#include "ai/provider/hugging_face/image_model/request.h"
#include "ai/provider/open_ai/image_model/request.h"
#include "ai/provider/open_ai/image_model/response.h"
#include "ai/provider/replicate/image_model/request.h"
#include "ai/provider/replicate/prediction.h"
#include "ai/provider/stored_content.h"
#include "ai/provider/stability/image_model/request.h"
#include "ai/provider/util.h"
#include "ai/provider/x_ai/image_model/response.h"
#include "ai/provider/x_ai/models.h"
#include "ai/provider/xmedia.h"
#include "ai/provider/xresponse/response.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xstd/uuid.h"

namespace ai::provider {

namespace {

using Result = xstd::Result<ImageGenerationResponse>;

ImageGenerationResponse parts_response(std::vector<Part> parts) {
  ImageGenerationResponse response;
  response.content = Content(std::move(parts));
  return response;
}

// Keeps the order of the parts. Content without a part list gives an empty vector, and parts of
// another type, such as text or a remote file, are passed over.
std::vector<xstd::SharedString> input_images(const Content& content) {
  std::vector<xstd::SharedString> images;
  if (const auto* parts = content.parts())
    for (const Part& part : *parts)
      if (const auto* file = std::get_if<Base64FilePart>(&part)) images.push_back(file->base64_file.base64);
  return images;
}

// Called just before the picture is pushed, so a revised prompt stands directly in front of its
// picture. Two pictures of which only the second has one give picture, text, picture.
void push_revised_prompt(std::vector<Part>& parts, const std::optional<xstd::SharedString>& revised) {
  if (revised) parts.push_back(TextPart { *revised });
}

scheduler::Task<Result> open_ai_images(Provider provider, ImageGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::open_ai::provider";
  auto key = provider.require_api_key();
  xstd::SharedString api_key = CO_TRY(std::move(key));
  std::vector<xstd::SharedString> images = input_images(request.content);
  xstd::SharedString prompt = content_plain_text(request.content);
  // An id that is not a known OpenAI image model ends the call here, before anything is sent. The
  // body then carries the id that belongs to the model found, not the caller's text.
  auto looked_up = open_ai::image_model::image_model_from_id(request.model_id.view());
  open_ai::OpenAIImageModel model = CO_TRY(std::move(looked_up));

  open_ai::image_model::Request_ body;
  body.model = xstd::SharedString(std::string(open_ai::open_ai_image_model_id(model)));
  body.n = request.n;
  body.prompt = prompt;
  body.size = request.size;
  XLOG_DEBUG(kTarget, "request={}", xjson::to_debug(body));

  const bool gpt = open_ai::image_model::is_gpt_image_model(model);
  std::string base = provider.api_url().into_string();
  // Input pictures count only for GPT image models. With one picture such a model goes to the
  // edits address; another model with the same picture goes to generations, and the picture is not
  // passed on.
  const bool edit = gpt && !images.empty();
  XLOG_DEBUG(kTarget, "api_url={}", base + (edit ? "/v1/images/edits" : "/v1/images/generations"));
  auto built = edit ? open_ai::image_model::edit_http_request(base, api_key.view(), xstd::random_uuid_v4(), body, images)
                    : open_ai::image_model::generation_http_request(base, api_key.view(), body);
  http_client::Request http_request = CO_TRY(std::move(built));
  auto sent = co_await xmedia::send(provider, std::move(http_request));
  http_client::Response response = CO_TRY(std::move(sent));

  std::vector<Part> parts;
  // The two families answer in different shapes, so the type to parse is chosen by the model that
  // was asked: base64 text for GPT image models, a link for the others. An answer with an empty
  // data list gives an empty part list, not an error.
  if (gpt) {
    auto read = co_await xresponse::json_response<open_ai::image_model::GptImageResponse>(std::move(response));
    auto answer = CO_TRY(std::move(read));
    for (auto& image : answer.data) {
      push_revised_prompt(parts, image.revised_prompt);
      parts.push_back(Base64FilePart { Base64File { std::move(image.b64_json) } });
    }
  } else {
    auto read = co_await xresponse::json_response<open_ai::image_model::DALLEResponse>(std::move(response));
    auto answer = CO_TRY(std::move(read));
    for (auto& image : answer.data) {
      push_revised_prompt(parts, image.revised_prompt);
      parts.push_back(RemoteFilePart { RemoteFile { std::move(image.url) } });
    }
  }
  co_return parts_response(std::move(parts));
}

scheduler::Task<Result> x_ai_images(Provider provider, ImageGenerationRequest request) {
  // Tested here and not through require_api_key, so that xAI keeps its own wording. The
  // dereference on the next line relies on this test.
  if (!provider.api_key()) co_return xstd::error("provide your xAI API key in the settings to continue");
  xstd::SharedString api_key = *provider.api_key();
  xstd::SharedString prompt = content_plain_text(request.content);
  auto model = x_ai::x_ai_image_model_from_str(request.model_id.view());
  if (!model) co_return xstd::Error("model id should be valid").with_context("api request should be valid");

  // The OpenAI request record serves for xAI too, but only model, count and prompt are filled in;
  // request.size is not copied.
  open_ai::image_model::Request_ body;
  body.model = xstd::SharedString(std::string(x_ai::x_ai_image_model_id(*model)));
  body.n = request.n;
  body.prompt = prompt;
  auto built = http_client::RequestBuilder()
                   .method("POST")
                   .uri(provider.api_url().into_string() + "/v1/images/generations")
                   .header("Content-Type", "application/json")
                   .header("Authorization", http_client::HeaderValue::bearer(api_key.view()))
                   .body(http_client::AsyncBody(xjson::to_json(body)));
  http_client::Request http_request = CO_TRY(std::move(built));
  auto sent = co_await xmedia::send(provider, std::move(http_request));
  http_client::Response response = CO_TRY(std::move(sent));
  auto read = co_await xresponse::json_response<x_ai::image_model::Response>(std::move(response));
  auto answer = CO_TRY(std::move(read));
  std::vector<Part> parts;
  for (auto& image : answer.data) {
    push_revised_prompt(parts, image.revised_prompt);
    parts.push_back(RemoteFilePart { RemoteFile { std::move(image.url) } });
  }
  co_return parts_response(std::move(parts));
}

// The answer body, read whole (within the bound of a downloaded image), as
// the one BytesFile part.
scheduler::Task<Result> bytes_part(Provider provider, http_client::Request http_request) {
  auto sent = co_await xmedia::send(provider, std::move(http_request));
  http_client::Response response = CO_TRY(std::move(sent));
  auto read = co_await xresponse::bytes_response(std::move(response));
  // What comes back is a body still to be read; the reading, with its size limit, is the next
  // step.
  http_client::AsyncBody body = CO_TRY(std::move(read));
  auto bytes = co_await body.read_to_string(kMaxImageDownloadBytes);
  std::string data = CO_TRY(std::move(bytes));
  std::vector<Part> parts;
  // The string is only a byte buffer here. Copying by iterators takes its full length, so zero
  // bytes inside a picture do not cut it short.
  parts.push_back(BytesFilePart { BytesFile { std::vector<std::uint8_t>(data.begin(), data.end()) } });
  co_return parts_response(std::move(parts));
}

scheduler::Task<Result> hugging_face_images(Provider provider, ImageGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::hugging_face::provider";
  auto key = provider.require_api_key();
  xstd::SharedString api_key = CO_TRY(std::move(key));
  // The id is joined to the path without a lookup: "black-forest-labs/FLUX.1-dev" gives a path
  // ending in "/hf-inference/models/black-forest-labs/FLUX.1-dev". An id missing from the model
  // list is therefore sent as well.
  std::string url = provider.api_url().into_string() + "/hf-inference/models/" + request.model_id.into_string();
  XLOG_DEBUG(kTarget, "api_url={}", url);
  hugging_face::image_model::Request body { content_plain_text(request.content) };
  XLOG_DEBUG(kTarget, "request={}", xjson::to_debug(body));
  auto built = hugging_face::image_model::image_http_request(url, api_key.view(), body);
  http_client::Request http_request = CO_TRY(std::move(built));
  co_return co_await bytes_part(std::move(provider), std::move(http_request));
}

scheduler::Task<Result> stability_images(Provider provider, ImageGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::stability::provider";
  auto key = provider.require_api_key();
  xstd::SharedString api_key = CO_TRY(std::move(key));
  // Takes the same course as hugging_face_images, with the id as the last piece of the path. Since
  // bytes_part makes one part of the whole body, the result is one picture whatever request.n
  // says.
  std::string url = provider.api_url().into_string() + "/generate/" + request.model_id.into_string();
  stability::image_model::Request body { content_plain_text(request.content) };
  XLOG_DEBUG(kTarget, "request={}", xjson::to_debug(body));
  auto built = stability::image_model::image_http_request(url, api_key.view(), body);
  http_client::Request http_request = CO_TRY(std::move(built));
  co_return co_await bytes_part(std::move(provider), std::move(http_request));
}

scheduler::Task<Result> replicate_images(Provider provider, ImageGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::replicate::provider";
  if (!provider.api_key()) co_return xstd::error("provide your Replicate API token in the settings to continue");
  xstd::SharedString token = *provider.api_key();
  XLOG_DEBUG(kTarget, "model_id={}", request.model_id);
  // The pointer is used without a test because request_image_generation starts this coroutine only
  // for a Replicate provider. A new caller must keep to that.
  const auto* record = provider.get<ProviderKind::Replicate>();
  std::string url = replicate::predictions_url(*record, request.model_id.view());
  XLOG_DEBUG(kTarget, "prediction_url={}", url);

  xstd::SharedString prompt = content_plain_text(request.content);
  // Separates an optional version from the id. Only the version goes into the body, as the URL was
  // already made from the whole id.
  auto split = replicate::image_model::split_model_id(request.model_id.view());
  XLOG_DEBUG("ai::provider::replicate::image_model::request", "model_id_part={}", split.model_id);
  XLOG_DEBUG("ai::provider::replicate::image_model::request", "version_part={}",
             split.version ? "Some(" + xstd::debug_quote(*split.version) + ")" : std::string("None"));
  auto body = replicate::image_model::image_request(prompt, request.size.view(), request.n, split.version);
  XLOG_DEBUG(kTarget, "request={}", xjson::to_json(body));
  auto built = replicate::image_model::prediction_http_request(url, token.view(), body);
  http_client::Request http_request = CO_TRY(std::move(built));
  auto sent = co_await xmedia::send(provider, std::move(http_request));
  http_client::Response response = CO_TRY(std::move(sent));
  XLOG_DEBUG(kTarget, "http_response.status={}", response.status);
  // The text is wanted for the log as well as for parsing, so the body is read here first and then
  // wrapped in a second response for json_response.
  auto read = co_await xmedia::read_text(response);
  std::string text = CO_TRY(std::move(read));
  XLOG_DEBUG(kTarget, "response_body={}", text);

  http_client::Response rebuilt;
  // The status must come along, because json_response gets only this rebuilt response and would
  // otherwise not see how the server answered.
  rebuilt.status = response.status;
  rebuilt.body = http_client::AsyncBody(std::move(text));
  auto answer_read = co_await xresponse::json_response<replicate::PredictionResponse, xresponse::ReplicateDetailError>(
      std::move(rebuilt));
  replicate::PredictionResponse prediction = CO_TRY(std::move(answer_read));
  XLOG_DEBUG(kTarget, "id={}", prediction.id);
  XLOG_DEBUG(kTarget, "status={}", xjson::to_debug(prediction.status));

  // A failed prediction can arrive in an answer that parses well, so it needs this test besides
  // the one for HTTP errors. Without an error text the message reads "Replicate image generation
  // failed: image generation failed".
  if (prediction.status == replicate::PredictionStatus::Failed) {
    xstd::SharedString message = prediction.error ? *prediction.error : xstd::SharedString("image generation failed");
    XLOG_ERROR(kTarget, "error_message={}", message);
    co_return xstd::error("Replicate image generation failed: " + message.into_string());
  }
  std::vector<Part> parts;
  // One part for each link, in the order of the output. The pictures themselves are not fetched
  // here.
  for (auto& url_text : prediction.output.urls()) parts.push_back(RemoteFilePart { RemoteFile { std::move(url_text) } });
  co_return parts_response(std::move(parts));
}

// Awaits nothing, but is a coroutine so that the switch below can return the same task type for a
// provider without image support.
scheduler::Task<Result> unsupported(xstd::SharedString name) {
  co_return xstd::error(name.into_string() + " does not support image request");
}

}  // namespace

// A plain function that returns the task of the chosen helper. The helpers take both arguments by
// value, so these live in the helper's own coroutine frame and the task does not depend on the
// caller's objects.
scheduler::Task<xstd::Result<ImageGenerationResponse>> request_image_generation(Provider provider,
                                                                                ImageGenerationRequest request) {
  switch (provider.kind()) {
    case ProviderKind::OpenAI: return open_ai_images(std::move(provider), std::move(request));
    case ProviderKind::XAI: return x_ai_images(std::move(provider), std::move(request));
    case ProviderKind::HuggingFace: return hugging_face_images(std::move(provider), std::move(request));
    case ProviderKind::Stability: return stability_images(std::move(provider), std::move(request));
    case ProviderKind::Replicate: return replicate_images(std::move(provider), std::move(request));
    // Takes each kind without a case above. A new image provider needs its own case; while this
    // default stands, forgetting it shows only as this error at run time.
    default: return unsupported(provider.name());
  }
}

}  // namespace ai::provider
