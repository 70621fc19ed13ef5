/*
 * Runs one message through an image or video model. Two coroutines split the work: media_chain
 * takes the steps that can fail and returns at the first error, and media_road awaits it, marks
 * the reply and shows the error. Both share the road, and the id cell in it tells media_road which
 * reply to mark even when the chain failed. Updates of the app read and change entities, while the
 * content and the generation job run on the runtime with copied values.
 */
#include "windows/ai_chat_window/xhelper/conversation/send_media_model_message.h"

#include <utility>

#include "app/xhelper/xai/content/compute_ai_content.h"
#include "db/message/update_message.h"
#include "windows/ai_chat_window/xhelper/conversation/media_jobs.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {
namespace {

using loom::app::App;
using loom::app::Context;
using models::message::Message;
using scheduler::Task;

// NOTE: awaited tasks are made in statements of their own, and values come
// out of results by an explicit check (two g++ 12 coroutine faults).

using MediaRoadPtr = std::shared_ptr<MediaRoad>;
using JobTask = Task<xstd::Result<MediaJobResult>>;

// Selects the request, the job and the log target; the remaining steps are the same for both
// kinds.
enum class MediaKind { Image, Video };

std::string_view send_target_of(MediaKind kind) { return kind == MediaKind::Image ? kSendImageModelTarget : kSendVideoModelTarget; }

// The request built from the user content and its job started on the runtime.
JobTask start_job(App& app, const MediaRoadPtr& road, MediaKind kind, std::int64_t user_message_id,
                                std::int64_t assistant_message_id, const ai::Content& content) {
  const std::string_view target = send_target_of(kind);
  if (kind == MediaKind::Image) {
    // An image request takes the content after compute_ai_content, whereas the video request below
    // is built from the user content as it stands.
    auto request = image_request(road->model.id(), app::xhelper::xai::content::compute_ai_content(content));
    XLOG_DEBUG(target, "request={}", image_request_debug(request));
    XLOG_DEBUG(target, "user_message_id={}, assistant_message_id={}", user_message_id, assistant_message_id);
    // The closure takes copies and the finished request, not the road, so the weak entity handles
    // in it stay off the runtime. The task is returned unawaited for media_chain to wait on.
    return xruntime::spawn_runtime(app, [provider = road->provider, request = std::move(request), client = road->http_client,
                                  dir = road->settings.files_dir]() mutable {
      return image_generation_job(std::move(provider), std::move(request), std::move(client), std::move(dir));
    });
  }
  XLOG_DEBUG(target, "user_message_id={}", user_message_id);
  XLOG_DEBUG(target, "assistant_message_id={}", assistant_message_id);
  auto request = video_request(road->model.id(), content);
  XLOG_DEBUG(target, "request={}", video_request_debug(request));
  // Joins the sleeper that the caller put into the settings for video models with the polling
  // values from the same settings.
  VideoClock clock { road->settings.video_sleeper, road->settings.video_polling };
  return xruntime::spawn_runtime(app, [provider = road->provider, request = std::move(request), dir = road->settings.files_dir,
                                clock = std::move(clock), target, assistant_message_id]() mutable {
    return video_generation_job(std::move(provider), std::move(request), std::move(dir), std::move(clock), target,
                                assistant_message_id);
  });
}

// The new content on screen at once; its save is detached and only logged
// when it fails. A reply no longer in the thread (or a thread gone) is
// neither shown nor saved.
void apply_result(App& app, const MediaRoadPtr& road, std::int64_t id, MediaJobResult result) {
  auto strong = road->thread.upgrade();
  if (!strong) return;
  // Looked up by id when the job is done, because the thread's messages may have changed during
  // the wait.
  auto found = thread::find_message_entity(app, strong->read(app).message_vec_entity, id);
  if (!found) return;
  found->update(app, [&](Message& m, Context<Message>& cx) {
    // Copied, not moved: the save below still needs the content.
    m.content = result.content;
    cx.notify();
  });
  detach_save_and_log_err(
      app, road->pool.run([id, result = std::move(result)](xdb::sqlite::Connection& conn) -> xstd::Result<void> {
        // The content is written first, and a failure here returns before the provider id is
        // written.
        TRY(db::message::update_message_content(conn, id, result.content, std::nullopt));
        return db::message::update_message_provider_message_id(conn, id, result.provider_message_id);
      }));
}

// Creation, entry, user content, job and result, in that order. An early return leaves the closing
// steps to media_road.
Task<xstd::Result<void>> media_chain(MediaRoadPtr road, MediaKind kind, MediaCreationTask creation) {
  auto created = co_await creation;
  // Returning here leaves the id cell empty, so no reply is marked and the error alone is shown.
  if (created.is_error()) co_return std::move(created).error();
  auto messages = std::move(created).value();
  // Both ids are read before the messages are moved into enter_reply. The assistant id goes into
  // the cell at once, so that a failure in a later step still finds the reply to mark.
  const std::int64_t user_id = messages.user_message_id;
  const std::int64_t id = messages.assistant_message_id;
  *road->assistant_message_id_cell = id;
  road->app.update_or_stop(
      [&](App& app) { enter_reply(app, road->task_manager, road->key, road->thread, std::move(messages)); });

  auto spawned = on_runtime(road->app, [text = road->message_content, attachments = road->attachments,
                                        client = road->http_client, pool = road->pool, settings = road->settings,
                                        user_id]() mutable {
    // The false turns web search off: an image or video send has no search step, whatever the
    // conversation's setting.
    return user_content_work(std::move(text), std::move(attachments), false, std::move(client), std::move(pool),
                             std::move(settings), user_id);
  });
  if (spawned.is_error()) co_return std::move(spawned).error();
  auto content_work = std::move(spawned).value();
  auto computed = co_await content_work;
  if (computed.is_error()) co_return std::move(computed).error();
  auto content = std::move(computed).value();

  // The lambda only starts the job and hands its task out, because a plain lambda cannot await;
  // the wait happens after the update has ended. A released thread skips the display of the
  // content, but the job is still started.
  auto job = road->app.update([&](App& app) {
    if (auto strong = road->thread.upgrade()) thread::set_message_content(app, *strong, user_id, content);
    return start_job(app, road, kind, user_id, id, content);
  });
  // This error means the app could not be updated, so no job was started; the check after the
  // await covers a job that failed.
  if (job.is_error()) co_return std::move(job).error();
  auto job_work = std::move(job).value();
  auto done = co_await job_work;
  if (done.is_error()) co_return std::move(done).error();
  auto result = std::move(done).value();
  // No value is taken out of this result, so CO_TRY fits here despite the note at the top.
  CO_TRY(road->app.update([&](App& app) { apply_result(app, road, id, std::move(result)); }));
  co_return xstd::ok();
}

// Finish and outer: the reply is Succeeded whatever came before, and a
// failure is shown once.
Task<void> media_road(MediaRoadPtr road, MediaKind kind, MediaCreationTask creation) {
  auto chain = media_chain(road, kind, std::move(creation));
  auto result = co_await chain;
  // Runs before the result is examined, so success and failure both leave the reply marked when
  // its row was created.
  if (auto id = *road->assistant_message_id_cell)
    road->app.update_or_stop([&](App& app) { mark_reply_succeeded(app, road->thread, *id); });
  if (result.ok()) co_return;
  std::string text = result.error().display();
  // When the app can no longer show a toast, the failure of the update is logged under the target
  // of the model's kind.
  auto shown = road->app.update([&](App& app) { show_road_toast(app, road->toaster, xstd::SharedString(text)); });
  if (shown.is_error()) XLOG_ERROR(send_target_of(kind), "{}", shown.error().display());
}

}  // namespace

// The road moves to shared ownership because media_road and media_chain both hold it across their
// waits.
Task<void> send_image_model_message(MediaRoad road, MediaCreationTask creation) {
  return media_road(std::make_shared<MediaRoad>(std::move(road)), MediaKind::Image, std::move(creation));
}

Task<void> send_video_model_message(MediaRoad road, MediaCreationTask creation) {
  return media_road(std::make_shared<MediaRoad>(std::move(road)), MediaKind::Video, std::move(creation));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
