/*
 * Polls a video job until it ends and then fetches the result. follow_video_job drives the loop:
 * it waits through the Sleeper, then calls poll_video_generation, which picks one poller by
 * provider kind. Each supported poller takes a credential, sends one GET through get_json, and
 * maps the provider's own status words onto a VideoTask. No job state is kept between checks, so
 * the model id and task id are passed in again for each one. download_video_file is a separate
 * last step, to be called with the URL of a succeeded task.
 */
#include "ai/provider/video_job.h"

#include "ai/provider/kling_ai/auth.h"
#include "ai/provider/kling_ai/video_model/request.h"
#include "ai/provider/kling_ai/video_model/response.h"
#include "ai/provider/stored_content.h"
#include "ai/provider/xmedia.h"
#include "ai/provider/xresponse/response_error.h"
#include "scheduler/timer.h"
#include "xjson/parse.h"
#include "xlog/xlog.h"

namespace ai::provider {

namespace {

constexpr const char* kVideoJobTarget = "ai::provider::video_job";

// The "message" of the answer's "error" object, if any.
std::optional<xstd::SharedString> error_object_message(const xjson::Value& answer) {
  // The root is tested before find, because a body can be valid JSON without being an object, such
  // as an array or a bare string.
  if (!answer.is_object()) return std::nullopt;
  const xjson::Value* error = answer.find("error");
  if (!error) return std::nullopt;
  if (auto message = xmedia::string_member(*error, "message")) return xstd::SharedString(std::move(*message));
  return std::nullopt;
}

// How one provider's status check logs its steps (all at debug level).
struct CheckLog {
  const char* target;
  const char* id_key;      // "video_task_id" or "task_id"
  const char* url_key;     // "api_url" or "status_api_url"
  const char* status_key;  // "http_response.status" or "status_response_status"
};

// These tables have static storage, so the reference get_json takes to one stays valid across its
// suspensions.
constexpr CheckLog kOpenAILog { "ai::provider::open_ai::provider", "video_task_id", "api_url", "http_response.status" };
constexpr CheckLog kXAILog { "ai::provider::x_ai::provider", "task_id", "status_api_url", "http_response.status" };
constexpr CheckLog kReplicateLog { "ai::provider::replicate::provider", "video_task_id", "status_api_url",
                                   "status_response_status" };
constexpr CheckLog kKlingAILog { "ai::provider::kling_ai::provider", "task_id", "status_api_url", "http_response.status" };

// One authorized GET whose body is parsed as JSON. A request that can't be built, a failed send, a
// non-success status, an unreadable body and a parse failure all come back as the error of the
// result, so a poller that gets a value has a parsed answer. The reference parameters must outlive
// the task; the pollers ensure this by awaiting it while their own frames hold the arguments.
scheduler::Task<xstd::Result<xjson::Value>> get_json(const Provider& provider, const CheckLog& log,
                                                     const xstd::SharedString& id, std::string url,
                                                     http_client::HeaderValue authorization, bool replicate_shape) {
  XLOG_DEBUG(log.target, "{}={}", log.id_key, id);
  XLOG_DEBUG(log.target, "{}={}", log.url_key, url);
  auto built = http_client::RequestBuilder()
                   .method("GET")
                   .uri(url)
                   .header("Authorization", std::move(authorization))
                   .body(http_client::AsyncBody());
  http_client::Request request = CO_TRY(std::move(built));
  auto sent = co_await xmedia::send(provider, std::move(request));
  http_client::Response response = CO_TRY(std::move(sent));
  XLOG_DEBUG(log.target, "{}={}", log.status_key, xresponse::status_text(response.status));
  // Logging the status has to come first, since this branch moves the response away.
  // replicate_shape is passed on to the error reader; only poll_replicate sets it.
  if (!response.is_success()) co_return co_await xmedia::failure_error(std::move(response), replicate_shape);
  auto read = co_await xmedia::read_text(response);
  std::string text = CO_TRY(std::move(read));
  XLOG_DEBUG(log.target, "response_body={}", text);
  co_return xjson::parse(text);
}

// The read status word and error text, and the status they give.
void log_reading(const CheckLog& log, std::string_view status, const std::optional<xstd::SharedString>& error,
                 const AsyncStatus& async_status, const std::optional<xstd::SharedString>& video_url) {
  XLOG_DEBUG(log.target, "status={}", status);
  XLOG_DEBUG(log.target, "error_message={}", error ? xstd::debug_quote(error->view()) : std::string("None"));
  XLOG_DEBUG(log.target, "async_status={}", async_status.debug());
  // "None" stands for an absent URL only. A Replicate answer without output carries an empty
  // string instead, and logs as nothing after the equals sign.
  XLOG_DEBUG(log.target, "video_url={}", video_url ? video_url->view() : std::string_view("None"));
}

scheduler::Task<xstd::Result<VideoTask>> poll_open_ai(Provider provider, xstd::SharedString id) {
  auto key = provider.require_api_key();
  xstd::SharedString api_key = CO_TRY(std::move(key));
  std::string base = provider.api_url().into_string() + "/v1/videos/" + id.into_string();
  auto answer =
      co_await get_json(provider, kOpenAILog, id, base, http_client::HeaderValue::bearer(api_key.view()), false);
  xjson::Value value = CO_TRY(std::move(answer));
  // A missing status counts as "queued", so the job stays awaited. The same holds for any word
  // other than "completed" and "failed": it leaves async_status as it was set, and the caller
  // checks again.
  std::string status = xmedia::string_member(value, "status").value_or("queued");
  std::optional<xstd::SharedString> error = error_object_message(value);
  AsyncStatus async_status = AsyncStatus::awaiting();
  if (status == "completed") async_status = AsyncStatus::succeeded();
  if (status == "failed") async_status = AsyncStatus::errored(error.value_or(xstd::SharedString("Video request error")));
  // Built from the job id rather than read from the answer: a base ending in /v1/videos/abc gives
  // /v1/videos/abc/content. It is filled in for every status, so its presence doesn't mean the
  // video is ready; test async_status first.
  std::optional<xstd::SharedString> video_url = xstd::SharedString(base + "/content");
  log_reading(kOpenAILog, status, error, async_status, video_url);
  co_return VideoTask { id, std::move(video_url), std::move(async_status) };
}

scheduler::Task<xstd::Result<VideoTask>> poll_x_ai(Provider provider, xstd::SharedString id) {
  // Without a key the check ends here, before a request is built, with a message that tells the
  // user what to set.
  if (!provider.api_key()) co_return xstd::error("provide your xAI API key in the settings to continue");
  xstd::SharedString api_key = *provider.api_key();
  std::string url = provider.api_url().into_string() + "/v1/videos/" + id.into_string();
  auto answer = co_await get_json(provider, kXAILog, id, url, http_client::HeaderValue::bearer(api_key.view()), false);
  xjson::Value value = CO_TRY(std::move(answer));
  std::string status = xmedia::string_member(value, "status").value_or("pending");
  std::optional<xstd::SharedString> error = error_object_message(value);
  AsyncStatus async_status = AsyncStatus::awaiting();
  if (status == "done") async_status = AsyncStatus::succeeded();
  // Both words end the job. An answer of {"status":"expired"} with no error object gives Errored
  // with "Unexpected error"; with one, its message is used.
  if (status == "expired" || status == "failed")
    async_status = AsyncStatus::errored(error.value_or(xstd::SharedString("Unexpected error")));
  // Stays empty unless the answer has video.url. follow_video_job turns a "done" without it into
  // its "Empty video_url" error.
  std::optional<xstd::SharedString> video_url;
  if (const xjson::Value* video = value.is_object() ? value.find("video") : nullptr)
    if (auto text = xmedia::string_member(*video, "url")) video_url = xstd::SharedString(std::move(*text));
  log_reading(kXAILog, status, error, async_status, video_url);
  co_return VideoTask { id, std::move(video_url), std::move(async_status) };
}

scheduler::Task<xstd::Result<VideoTask>> poll_replicate(Provider provider, xstd::SharedString id) {
  if (!provider.api_key()) co_return xstd::error("provide your Replicate API token in the settings to continue");
  xstd::SharedString token = *provider.api_key();
  std::string url = provider.api_url().into_string() + "/predictions/" + id.into_string();
  auto answer =
      co_await get_json(provider, kReplicateLog, id, url, http_client::HeaderValue::bearer(token.view()), true);
  xjson::Value value = CO_TRY(std::move(answer));
  std::string status = xmedia::string_member(value, "status").value_or("starting");
  std::optional<xstd::SharedString> error;
  // Replicate's error is read as text directly under the root, not as an object with a message,
  // hence no error_object_message here.
  if (auto text = xmedia::string_member(value, "error")) error = xstd::SharedString(std::move(*text));
  AsyncStatus async_status = video_job_status(status, error);
  // The optional is always engaged: when no output string is found it holds an empty string. This
  // is why follow_video_job tests for empty as well as for absent.
  std::optional<xstd::SharedString> video_url = xstd::SharedString(xmedia::string_member(value, "output").value_or(""));
  log_reading(kReplicateLog, status, error, async_status, video_url);
  co_return VideoTask { id, std::move(video_url), std::move(async_status) };
}

// Kling AI tasks are queried under the path that created them.
scheduler::Task<xstd::Result<VideoTask>> poll_kling_ai(Provider provider, xstd::SharedString model_id,
                                                       xstd::SharedString id) {
  namespace kling = kling_ai::video_model;
  auto key = provider.require_api_key();
  xstd::SharedString credential = CO_TRY(std::move(key));
  // The stored credential is not sent itself; a token is derived from it on each check. If that
  // fails, the check fails before any request.
  auto made = kling_ai::kling_api_token(credential.view());
  std::string token = CO_TRY(std::move(made));
  // The model id chooses the path, so it must be the one the task was created with. The other
  // pollers don't need it.
  kling::KlingEndpoint endpoint = kling::kling_endpoint(model_id.view());
  std::string url = provider.api_url().into_string() + std::string(endpoint.path) + "/" + id.into_string();
  auto answer = co_await get_json(provider, kKlingAILog, id, url, http_client::HeaderValue::bearer(token), false);
  xjson::Value value = CO_TRY(std::move(answer));
  auto read = xjson::from_value<kling::QueryTaskResponse>(value);
  kling::QueryTaskResponse query = CO_TRY(std::move(read));
  AsyncStatus async_status = AsyncStatus::awaiting();
  std::optional<xstd::SharedString> video_url;
  // An answer without data leaves the job awaiting, as does any task status other than Succeed and
  // Failed.
  if (query.data) {
    if (query.data->task_status == kling::TaskStatus::Succeed) async_status = AsyncStatus::succeeded();
    if (query.data->task_status == kling::TaskStatus::Failed) {
      // A missing and an empty status message are treated alike: both end up as "Unexpected
      // error", so the user never sees a blank failure.
      std::string message = query.data->task_status_msg.value_or("");
      async_status = AsyncStatus::errored(xstd::SharedString(message.empty() ? std::string("Unexpected error") : message));
    }
    // Only the first video is used; further entries are ignored. An empty list leaves the URL
    // absent.
    if (query.data->task_result && !query.data->task_result->videos.empty())
      video_url = xstd::SharedString(query.data->task_result->videos.front().url);
  }
  co_return VideoTask { id, std::move(video_url), std::move(async_status) };
}

// A coroutine so that the refusal arrives as a task, like the result of a real check.
scheduler::Task<xstd::Result<VideoTask>> unsupported_check(xstd::SharedString name) {
  co_return xstd::error(name.into_string() + " does not support check video generation");
}

}  // namespace

// The executor is held by reference, so it must outlive the sleeper and any sleep still pending.
scheduler::Task<void> TimerSleeper::sleep(std::chrono::milliseconds duration) {
  co_await scheduler::timer(m_executor, duration);
}

// Not a coroutine itself: it hands back the chosen poller's task. The arguments are moved into
// that poller's by-value parameters, which live in its frame, because the ones here are gone once
// this function returns.
scheduler::Task<xstd::Result<VideoTask>> poll_video_generation(Provider provider, xstd::SharedString model_id,
                                                               xstd::SharedString task_id) {
  switch (provider.kind()) {
    case ProviderKind::OpenAI: return poll_open_ai(std::move(provider), std::move(task_id));
    case ProviderKind::XAI: return poll_x_ai(std::move(provider), std::move(task_id));
    case ProviderKind::Replicate: return poll_replicate(std::move(provider), std::move(task_id));
    case ProviderKind::KlingAI: return poll_kling_ai(std::move(provider), std::move(model_id), std::move(task_id));
    default: return unsupported_check(provider.name());
  }
}

// The sleeper is taken by reference and must outlive the task. With polling.attempts at 0 nothing
// is waited for or sent, and the timeout error comes at once.
scheduler::Task<xstd::Result<VideoTask>> follow_video_job(Provider provider, xstd::SharedString model_id,
                                                          xstd::SharedString task_id, Sleeper& sleeper,
                                                          VideoPolling polling) {
  XLOG_DEBUG(kVideoJobTarget, "video_task_id={}", task_id);
  for (std::size_t attempt = 0; attempt < polling.attempts; ++attempt) {
    XLOG_DEBUG(kVideoJobTarget, "attempt_ix={}", attempt);
    co_await sleeper.sleep(polling.interval);
    // Provider and ids are copied, not moved, since the next round needs them again. A check that
    // fails ends the whole loop through CO_TRY; it is not retried.
    auto checked = co_await poll_video_generation(provider, model_id, task_id);
    VideoTask task = CO_TRY(std::move(checked));
    XLOG_DEBUG(kVideoJobTarget, "async_status={}", optional_status_debug(task.async_status));
    // Without a status there is nothing to decide, so this attempt is spent and the loop goes on.
    // An awaiting status does the same by matching neither test below.
    if (!task.async_status) continue;
    if (task.async_status->is_succeeded()) {
      if (!task.video_url || task.video_url->empty())
        co_return xstd::error("Empty video_url, video_task_id=" + task_id.into_string());
      XLOG_DEBUG(kVideoJobTarget, "video_url={}", *task.video_url);
      co_return task;
    }
    if (const auto* errored = task.async_status->errored_state()) {
      XLOG_DEBUG(kVideoJobTarget, "error={}", errored->message);
      co_return xstd::error(errored->message.into_string());
    }
  }
  co_return xstd::error("Request video timed out, video_task_id=" + task_id.into_string());
}

scheduler::Task<xstd::Result<File>> download_video_file(xstd::SharedString video_url, Provider provider,
                                                        std::filesystem::path files_dir) {
  // Left empty for other providers, and for OpenAI when no key is set; the download then goes out
  // without an Authorization value.
  std::optional<http_client::HeaderValue> authorization;
  // NOTE: only OpenAI's content endpoint takes the key; other URLs are the providers' file hosts.
  if (provider.kind() == ProviderKind::OpenAI && provider.api_key())
    authorization = http_client::HeaderValue::bearer(provider.api_key()->view());
  co_return co_await download_file(provider.http_client(), video_url.into_string(), std::move(authorization),
                                   std::move(files_dir), kMaxVideoDownloadBytes);
}

}  // namespace ai::provider
