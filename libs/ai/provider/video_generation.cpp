/*
 * Starts a video job at the chosen provider and returns a VideoTask with the job's id; it does not
 * wait for the video. Control enters at request_video_generation, which picks a coroutine by
 * provider kind. That coroutine checks the credential, builds the JSON body, posts it and takes
 * the id from the answer. OpenAI, xAI and Replicate share send_for_json, while Kling AI runs the
 * same steps itself, with its own record types for answers and errors. A failed step ends the
 * coroutine through CO_TRY or an explicit error, so later steps can rely on the values before
 * them.
 */
#include "ai/provider/video_generation.h"

#include <utility>

#include "ai/provider/kling_ai/auth.h"
#include "ai/provider/kling_ai/video_model/response.h"
#include "ai/provider/open_ai/video_model/request.h"
#include "ai/provider/replicate/image_model/request.h"
#include "ai/provider/util.h"
#include "ai/provider/xmedia.h"
#include "ai/provider/xresponse/response_error.h"
#include "xjson/codec.h"
#include "xjson/parse.h"
#include "xjson/writer.h"
#include "xlog/xlog.h"

namespace ai::provider {

namespace {

using VideoResult = xstd::Result<VideoTask>;
namespace kling = kling_ai::video_model;

constexpr std::string_view kMotionControlText =
    "Motion control requires video_url, character_orientation, and mode to be provided via provider-specific options";

// The view borrows from `text`, so it may be used only while that optional lives; the callers here
// pass members of a request they hold.
std::optional<std::string_view> view_of(const std::optional<xstd::SharedString>& text) {
  if (!text) return std::nullopt;
  return text->view();
}

xstd::Result<http_client::Request> json_post(std::string url, http_client::HeaderValue authorization, std::string body,
                                             bool authorization_first) {
  http_client::RequestBuilder builder;
  builder.method("POST").uri(url);
  // The flag changes only the order of the two headers, not their content. OpenAI passes true, the
  // other providers false.
  if (authorization_first)
    builder.header("Authorization", std::move(authorization)).header("Content-Type", "application/json");
  else
    builder.header("Content-Type", "application/json").header("Authorization", std::move(authorization));
  return builder.body(http_client::AsyncBody(std::move(body)));
}

// R1 to R5: send, judge the status, read the success body as one JSON value.
scheduler::Task<xstd::Result<xjson::Value>> send_for_json(const Provider& provider, http_client::Request request,
                                                          const char* target, std::string_view status_key,
                                                          std::string_view body_key, bool replicate_shape) {
  auto sent = co_await xmedia::send(provider, std::move(request));
  http_client::Response response = CO_TRY(std::move(sent));
  XLOG_DEBUG(target, "{}{}", status_key, response.status);
  // The status is judged before anything reads the body, so failure_error receives the response
  // with its body still unread. `replicate_shape` tells it which form of error body to expect.
  if (!response.is_success()) co_return co_await xmedia::failure_error(std::move(response), replicate_shape);
  auto read = co_await xmedia::read_text(response);
  std::string text = CO_TRY(std::move(read));
  XLOG_DEBUG(target, "{}{}", body_key, text);
  // A success status does not promise JSON: text that does not parse leaves as an error too.
  co_return xjson::parse(text);
}

scheduler::Task<VideoResult> open_ai_video(Provider provider, VideoGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::open_ai::provider";
  // A missing key ends the coroutine here, before a body is built or anything is sent.
  auto key = provider.require_api_key();
  xstd::SharedString api_key = CO_TRY(std::move(key));
  std::string url = provider.api_url().into_string() + "/v1/videos";
  XLOG_DEBUG(kTarget, "api_url={}", url);
  auto built = json_post(url, http_client::HeaderValue::bearer(api_key.view()), open_ai_video_body(request), true);
  http_client::Request http_request = CO_TRY(std::move(built));
  auto answer = co_await send_for_json(provider, std::move(http_request), kTarget, "http_response.status=",
                                       "response_body=", false);
  xjson::Value value = CO_TRY(std::move(answer));
  auto id = xmedia::string_member(value, "id");
  // Without an id the job could not be asked about later, so a success answer lacking one counts
  // as a failure.
  if (!id) co_return xstd::error("no id returned from OpenAI video generation API");
  // The status serves the debug log alone, and so does the "queued" default: the returned task
  // leaves both optional members empty.
  std::string status = xmedia::string_member(value, "status").value_or("queued");
  XLOG_DEBUG(kTarget, "video_task_id={}", *id);
  XLOG_DEBUG(kTarget, "status={}", status);
  co_return VideoTask { xstd::SharedString(std::move(*id)), std::nullopt, std::nullopt };
}

scheduler::Task<VideoResult> x_ai_video(Provider provider, VideoGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::x_ai::provider";
  // Checked by hand rather than with require_api_key, so the user reads a text that names xAI. The
  // dereference in the next line depends on this check.
  if (!provider.api_key()) co_return xstd::error("provide your xAI API key in the settings to continue");
  xstd::SharedString api_key = *provider.api_key();
  XLOG_DEBUG(kTarget, "model_id={}", request.model_id);
  XLOG_DEBUG(kTarget, "prompt={}", content_plain_text(request.content));
  std::string body = x_ai_video_body(request);
  XLOG_DEBUG(kTarget, "body={}", body);
  auto built = json_post(provider.api_url().into_string() + "/v1/videos/generations",
                         http_client::HeaderValue::bearer(api_key.view()), std::move(body), false);
  http_client::Request http_request = CO_TRY(std::move(built));
  auto answer = co_await send_for_json(provider, std::move(http_request), kTarget, "http_response.status=",
                                       "response_body=", false);
  xjson::Value value = CO_TRY(std::move(answer));
  // xAI calls the job's id "request_id", where OpenAI and Replicate use "id".
  auto id = xmedia::string_member(value, "request_id");
  if (!id) co_return xstd::error("no request_id returned from xAI video generation API");
  XLOG_DEBUG(kTarget, "request_id={}", *id);
  co_return VideoTask { xstd::SharedString(std::move(*id)), std::nullopt, std::nullopt };
}

scheduler::Task<VideoResult> replicate_video(Provider provider, VideoGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::replicate::provider";
  if (!provider.api_key()) co_return xstd::error("provide your Replicate API token in the settings to continue");
  xstd::SharedString token = *provider.api_key();
  XLOG_DEBUG(kTarget, "model_id={}", request.model_id);
  XLOG_DEBUG(kTarget, "prompt={}", content_plain_text(request.content));
  // get is dereferenced unchecked, so this coroutine may run only for a provider of kind
  // Replicate; the switch in request_video_generation sees to that.
  std::string url = replicate::predictions_url(*provider.get<ProviderKind::Replicate>(), request.model_id.view());
  XLOG_DEBUG(kTarget, "prediction_url={}", url);
  // This version only feeds the log. replicate_video_body splits the same model id again for the
  // body, so a change to the splitting must reach both.
  auto version = replicate::image_model::split_model_id(request.model_id.view()).version;
  XLOG_DEBUG(kTarget, "version_option={}",
             version ? "Some(" + xstd::debug_quote(*version) + ")" : std::string("None"));
  std::string body = replicate_video_body(request);
  XLOG_DEBUG(kTarget, "body={}", body);
  auto built = json_post(url, http_client::HeaderValue::bearer(token.view()), std::move(body), false);
  http_client::Request http_request = CO_TRY(std::move(built));
  auto answer = co_await send_for_json(provider, std::move(http_request), kTarget, "create_response_status=",
                                       "create_response_body=", true);
  xjson::Value value = CO_TRY(std::move(answer));
  auto id = xmedia::string_member(value, "id");
  if (!id) co_return xstd::error("no id returned from Replicate video generation API");
  // A missing status counts as "starting". Unlike the OpenAI and xAI paths, the value is not just
  // logged: video_job_status maps it to the status the task carries.
  std::string raw_status = xmedia::string_member(value, "status").value_or("starting");
  XLOG_DEBUG(kTarget, "prediction_id={}", *id);
  XLOG_DEBUG(kTarget, "raw_status={}", raw_status);
  AsyncStatus status = video_job_status(raw_status, std::nullopt);
  XLOG_DEBUG(kTarget, "async_status={}", status.debug());
  co_return VideoTask { xstd::SharedString(std::move(*id)), std::nullopt, std::move(status) };
}

// A failed Kling AI answer: its own error body {"message": ...}, or the status text.
scheduler::Task<xstd::Error> kling_failure(http_client::Response response) {
  // The text is kept in a local because both the parse and the log line need it.
  std::string text = co_await xresponse::detail::read_error_body_text(response);
  auto read = xjson::from_str<kling::ResponseError>(text);
  // A body that is not Kling AI's error record, such as a proxy's HTML page, still yields a
  // message: the text of the HTTP status.
  kling::ResponseError error =
      read ? std::move(read).value() : kling::ResponseError { xresponse::status_text(response.status) };
  // The log line must come before the return, which moves the message out of `error`.
  XLOG_ERROR("ai::provider::xresponse::response_error::response_error_from_http_response", "response_error={}, body={}",
             xjson::to_debug(error), text);
  co_return xstd::Error(std::move(error.message));
}

scheduler::Task<VideoResult> kling_ai_video(Provider provider, VideoGenerationRequest request) {
  constexpr const char* kTarget = "ai::provider::kling_ai::provider";
  auto key = provider.require_api_key();
  xstd::SharedString credential = CO_TRY(std::move(key));
  // The stored credential is not sent as it is: the bearer value is the token made from it. A
  // credential that yields no token fails here, before any request.
  auto made = kling_ai::kling_api_token(credential.view());
  std::string token = CO_TRY(std::move(made));
  // The path is taken from the model id here, and kling_video_request derives the record from the
  // same id, so address and body agree.
  kling::KlingEndpoint endpoint = kling::kling_endpoint(request.model_id.view());
  std::string url = provider.api_url().into_string() + std::string(endpoint.path);
  auto body_record = kling_video_request(request);
  // A model that cannot be served, such as a motion control one, ends here with its error and
  // nothing is sent.
  kling::KlingVideoRequest body = CO_TRY(std::move(body_record));
  XLOG_DEBUG(kTarget, "api_url={}", url);
  XLOG_DEBUG(kTarget, "request={}", xjson::to_debug(body));
  auto built = json_post(url, http_client::HeaderValue::bearer(token), xjson::to_json(body), false);
  http_client::Request http_request = CO_TRY(std::move(built));
  auto sent = co_await xmedia::send(provider, std::move(http_request));
  http_client::Response response = CO_TRY(std::move(sent));
  XLOG_DEBUG(kTarget, "http_response.status={}", response.status);
  // Kling AI's errors have their own shape, so they go to kling_failure instead of the shared
  // failure_error.
  if (!response.is_success()) co_return co_await kling_failure(std::move(response));
  auto read = co_await xmedia::read_text(response);
  std::string text = CO_TRY(std::move(read));
  XLOG_DEBUG(kTarget, "response_body={}", text);
  auto parsed = xjson::from_str<kling::CreateTaskResponse>(text);
  kling::CreateTaskResponse answer = CO_TRY(std::move(parsed));
  // Both `data` and `task_id` may be absent even in a success answer. The order of the tests
  // matters, since the second one dereferences `data`.
  if (!answer.data || !answer.data->task_id) co_return xstd::error("No task_id returned from Kling AI API");
  XLOG_DEBUG(kTarget, "video_task_id={}", *answer.data->task_id);
  XLOG_DEBUG(kTarget, "task_status={}", kling::task_status_debug(answer.data->task_status));
  // Awaiting is the starting point, and only Succeed and Failed replace it; another status leaves
  // the job awaiting.
  AsyncStatus status = AsyncStatus::awaiting();
  if (answer.data->task_status == kling::TaskStatus::Succeed) status = AsyncStatus::succeeded();
  // A job reported as failed is still a successful call: the caller gets the task with its id, and
  // the failure sits in the status.
  if (answer.data->task_status == kling::TaskStatus::Failed) status = AsyncStatus::errored("Unexpected error");
  XLOG_DEBUG(kTarget, "async_status={}", status.debug());
  co_return VideoTask { xstd::SharedString(std::move(*answer.data->task_id)), std::nullopt, std::move(status) };
}

// Takes the name by value so that the coroutine frame owns it; the provider it came from is a
// parameter of request_video_generation and may be gone before this body runs.
scheduler::Task<VideoResult> unsupported_video(xstd::SharedString name) {
  co_return xstd::error(name.into_string() + " does not support video request");
}

}  // namespace

std::string open_ai_video_body(const VideoGenerationRequest& request) {
  open_ai::video_model::Request body;
  body.prompt = content_plain_text(request.content);
  // The id goes to an enumerator and back, so the body carries the id of a listed model rather
  // than the request's raw text.
  open_ai::OpenAIVideoModel model = open_ai::video_model::video_model_from_id(request.model_id.view());
  body.model = xstd::SharedString(std::string(open_ai::open_ai_video_model_id(model)));
  // Unset values are passed on as nullopt, which leaves the choice for absent seconds or size to
  // the conversion functions.
  body.seconds = open_ai::video_model::video_seconds_from_text(view_of(request.seconds));
  body.size = open_ai::video_model::video_size_from_text(view_of(request.size));
  constexpr const char* kTarget = "ai::provider::open_ai::video_model::request";
  XLOG_DEBUG(kTarget, "model={}", body.model);
  XLOG_DEBUG(kTarget, "seconds={}", xjson::to_debug(body.seconds));
  XLOG_DEBUG(kTarget, "size={}", xjson::to_debug(body.size));
  XLOG_DEBUG("ai::provider::open_ai::provider", "request={}", xjson::to_debug(body));
  std::string json;
  json.reserve(128);
  json = xjson::to_json(body);
  return json;
}

std::string x_ai_video_body(const VideoGenerationRequest& request) {
  std::string out;
  out.reserve(128);
  // The writer appends straight to `out`, so the text is complete JSON only after the last
  // end_object.
  xjson::Writer w(out);
  w.begin_object();
  w.key("model");
  w.string(request.model_id.view());
  w.key("prompt");
  w.string(content_plain_text(request.content).view());
  if (request.seconds) {
    w.key("duration");
    w.string(request.seconds->view());
  }
  // `size` is passed on unchecked under "aspect_ratio", so for this provider it has to hold a
  // ratio such as "16:9". OpenAI's body converts the same field to a size instead.
  if (request.size) {
    w.key("aspect_ratio");
    w.string(request.size->view());
  }
  // Only a remote file can serve as the source image, because a URL is sent and not data. Without
  // one the member is left out and the prompt stands alone. The URL sits in an object of its own
  // here; Replicate takes a plain string.
  if (auto image = xmedia::first_remote_file_url(request.content)) {
    w.key("image");
    w.begin_object();
    w.key("url");
    w.string(image->view());
    w.end_object();
  }
  w.end_object();
  return out;
}

std::string replicate_video_body(const VideoGenerationRequest& request) {
  std::string input;
  {
    // The inner object gets its own writer and scope, so `input` is finished before it is logged
    // and embedded below. Prompt "a cat" with size "16:9" gives {"prompt":"a
    // cat","aspect_ratio":"16:9"}.
    xjson::Writer w(input);
    w.begin_object();
    w.key("prompt");
    w.string(content_plain_text(request.content).view());
    if (request.size) {
      w.key("aspect_ratio");
      w.string(request.size->view());
    }
    if (request.seconds) {
      w.key("duration");
      w.string(request.seconds->view());
    }
    if (auto image = xmedia::first_remote_file_url(request.content)) {
      w.key("image");
      w.string(image->view());
    }
    w.end_object();
  }
  XLOG_DEBUG("ai::provider::replicate::provider", "input={}", input);
  std::string out;
  out.reserve(128);
  xjson::Writer w(out);
  w.begin_object();
  w.key("input");
  // Inserted raw because `input` is already JSON; written with string it would arrive as one
  // quoted text. This holds only while `input` is a complete value.
  w.raw(input);
  // A model id without a version leaves a body with "input" alone.
  if (auto version = replicate::image_model::split_model_id(request.model_id.view()).version) {
    w.key("version");
    w.string(*version);
  }
  w.end_object();
  return out;
}

xstd::Result<kling::KlingVideoRequest> kling_video_request(const VideoGenerationRequest& request) {
  kling::KlingEndpoint endpoint = kling::kling_endpoint(request.model_id.view());
  std::string prompt = content_plain_text(request.content).into_string();
  // An empty prompt is left unset rather than set to an empty string, in both records built below.
  std::optional<std::string> prompt_member = prompt.empty() ? std::nullopt : std::optional(prompt);
  std::optional<std::string> duration =
      request.seconds ? std::optional(request.seconds->into_string()) : std::nullopt;
  // The model id alone picks the record, not the message: an image-to-video model without a remote
  // file still gets its own record, with `image` unset, and a text-to-video model ignores files.
  switch (endpoint.kind) {
    // Motion control needs inputs that this function has no way to fill in, so it is refused
    // instead of sent incomplete.
    case kling::KlingVideoKind::MotionControl: return xstd::error(std::string(kMotionControlText));
    case kling::KlingVideoKind::ImageToVideo: {
      kling::ImageToVideoRequest body;
      body.model_name = std::move(endpoint.model_name);
      body.prompt = std::move(prompt_member);
      // NOTE: the source image is the first remote file of the message, as for xAI and Replicate.
      if (auto image = xmedia::first_remote_file_url(request.content)) body.image = image->into_string();
      body.duration = std::move(duration);
      return kling::KlingVideoRequest(std::move(body));
    }
    // Leaves the switch for the text-to-video record built below it.
    case kling::KlingVideoKind::TextToVideo: break;
  }
  kling::TextToVideoRequest body;
  body.model_name = std::move(endpoint.model_name);
  body.prompt = std::move(prompt_member);
  body.duration = std::move(duration);
  // Of the two records, only this one takes the request's `size`, again as a ratio.
  if (request.size) body.aspect_ratio = request.size->into_string();
  return kling::KlingVideoRequest(std::move(body));
}

// An ordinary function, not a coroutine: it hands back the chosen coroutine's task. Provider and
// request are moved into that coroutine's own parameters, so the caller need not keep them alive
// while the task runs.
scheduler::Task<xstd::Result<VideoTask>> request_video_generation(Provider provider, VideoGenerationRequest request) {
  switch (provider.kind()) {
    case ProviderKind::OpenAI: return open_ai_video(std::move(provider), std::move(request));
    case ProviderKind::XAI: return x_ai_video(std::move(provider), std::move(request));
    case ProviderKind::Replicate: return replicate_video(std::move(provider), std::move(request));
    case ProviderKind::KlingAI: return kling_ai_video(std::move(provider), std::move(request));
    // Other kinds also answer with a task, so the caller meets the refusal as an error result like
    // any other failure.
    default: return unsupported_video(provider.name());
  }
}

}  // namespace ai::provider
