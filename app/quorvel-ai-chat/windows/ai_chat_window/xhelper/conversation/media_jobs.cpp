/*
 * Builds the image and video requests, renders them for the log, and runs each kind as a coroutine
 * ending in a MediaJobResult. The image job asks and then stores; the video job starts, follows
 * and downloads, each step feeding the next. The first step that fails ends the job with its own
 * error, and the later ones are not run. Parameters are taken by value so that they live in the
 * coroutine frame across the waits.
 */
#include "windows/ai_chat_window/xhelper/conversation/media_jobs.h"

#include <utility>
#include <vector>

#include "ai/provider/image_generation.h"
#include "ai/provider/stored_content.h"
#include "ai/provider/video_generation.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using ai::provider::ImageGenerationRequest;
using ai::provider::VideoGenerationRequest;
using scheduler::Task;

VideoClock video_clock(const loom::app::App& app) {
  SendSettings settings = send_settings(app);
  // `settings` is a local copy, so its sleeper can be moved out without touching the application's
  // settings.
  VideoClock clock { std::move(settings.video_sleeper), settings.video_polling };
  // video_generation_job dereferences the sleeper without a check, so a clock must not leave here
  // with a null one.
  if (!clock.sleeper) clock.sleeper = std::make_shared<ai::provider::TimerSleeper>(xruntime::global_runtime(app).executor());
  return clock;
}

ImageGenerationRequest image_request(xstd::SharedString model_id, ai::Content content) {
  // Filled by position, with the size before the count, while the debug text prints n before size.
  // Swapping the last two values to match the log would break the request.
  return ImageGenerationRequest { std::move(model_id), std::move(content), xstd::SharedString("1024x1024"), 1 };
}

VideoGenerationRequest video_request(xstd::SharedString model_id, ai::Content content) {
  return VideoGenerationRequest { std::move(model_id), std::move(content), std::nullopt, std::nullopt };
}

namespace {
// "Request { model_id: …, content: …, <third>: …, <fourth>: … }"
template <class A, class B>
std::string request_debug(const xstd::SharedString& model_id, const ai::Content& content, const char* third_name,
                          const A& third, const char* fourth_name, const B& fourth) {
  // The writer works on `out`, so `out` is declared first, and the record is closed before the
  // text is returned. Both requests share this layout; only the names and values of the last two
  // fields differ.
  std::string out;
  xjson::DebugWriter d(out);
  d.begin_record("Request");
  d.field("model_id");
  xjson::debug(d, model_id);
  d.field("content");
  xjson::debug(d, content);
  d.field(third_name);
  xjson::debug(d, third);
  d.field(fourth_name);
  xjson::debug(d, fourth);
  d.end_record();
  return out;
}
}  // namespace

std::string image_request_debug(const ImageGenerationRequest& request) {
  return request_debug(request.model_id, request.content, "n", request.n, "size", request.size);
}

std::string video_request_debug(const VideoGenerationRequest& request) {
  // The log labels are not the field names: `seconds` is printed as duration and `size` as
  // aspect_ratio.
  return request_debug(request.model_id, request.content, "duration", request.seconds, "aspect_ratio", request.size);
}

// NOTE: awaited tasks are made in statements of their own, and values come
// out of results by an explicit check (two g++ 12 coroutine faults).

Task<xstd::Result<MediaJobResult>> image_generation_job(ai::provider::Provider provider, ImageGenerationRequest request,
                                                        std::shared_ptr<http_client::HttpClient> client,
                                                        std::filesystem::path files_dir) {
  auto generate = ai::provider::request_image_generation(std::move(provider), std::move(request));
  auto generated = co_await generate;
  if (generated.is_error()) co_return std::move(generated).error();
  auto response = std::move(generated).value();
  // The response is passed as a named value and read again after the wait, so it has to stay in
  // this frame until storing is done.
  auto store = ai::provider::compute_response_content(response, std::move(client), std::move(files_dir));
  auto stored = co_await store;
  if (stored.is_error()) co_return std::move(stored).error();
  // An answer without images is an answer without content.
  if (response.content && response.content->parts() && response.content->parts()->empty()) response.content.reset();
  // An answer whose part list is empty therefore ends as a success with no content, not as an
  // error. Callers must be ready for an empty option.
  co_return MediaJobResult { std::move(response.content), std::move(response.provider_message_id) };
}

// `target` is only a view, so the text behind it must outlive the whole job, waits included.
Task<xstd::Result<MediaJobResult>> video_generation_job(ai::provider::Provider provider, VideoGenerationRequest request,
                                                        std::filesystem::path files_dir, VideoClock clock,
                                                        std::string_view target, std::int64_t assistant_message_id) {
  // Copied because the request is moved away on the next line, while following the job still needs
  // the model id.
  auto model_id = request.model_id;
  auto start = ai::provider::request_video_generation(provider, std::move(request));
  auto started = co_await start;
  if (started.is_error()) co_return std::move(started).error();
  // The task id is used twice: to follow the job, and at the end as the result's
  // provider_message_id.
  const xstd::SharedString task_id = std::move(started).value().id;
  XLOG_DEBUG(target, "assistant_message_id={}", assistant_message_id);
  XLOG_DEBUG(target, "video_task_id={}", task_id);
  // The clock is a parameter held in this frame, so the sleeper stays alive for as long as the
  // following takes.
  auto follow = ai::provider::follow_video_job(provider, model_id, task_id, *clock.sleeper, clock.polling);
  auto followed = co_await follow;
  if (followed.is_error()) co_return std::move(followed).error();
  auto finished = std::move(followed).value();
  auto download = ai::provider::download_video_file(*finished.video_url, provider, std::move(files_dir));
  auto downloaded = co_await download;
  if (downloaded.is_error()) co_return std::move(downloaded).error();
  ai::File file = std::move(downloaded).value();
  // The file is named by us alone; a name the server suggested is not kept.
  file.name = std::nullopt;
  XLOG_DEBUG(target, "file_path={}", file.path);
  std::string file_type;
  xjson::DebugWriter type_writer(file_type);
  xjson::debug(type_writer, file.file_type);
  XLOG_DEBUG(target, "file_type={}", file_type);
  // The file is moved into the part only here, after the log lines above have read its path and
  // type.
  co_return MediaJobResult { ai::Content(std::vector<ai::Part> { ai::FilePart { std::move(file) } }), task_id };
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
