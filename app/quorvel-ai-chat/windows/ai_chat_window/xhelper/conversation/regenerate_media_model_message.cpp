/*
 * Regenerates an image or video answer through one chain that Kind steers. An app update picks the
 * user message and builds the request as a variant, the stored answer is cleared, and the
 * variant's type selects the job that runs on the runtime. A second app update puts the job's
 * content into the same message and starts its save. The outer coroutine reports the chain's
 * error, if there is one, and then marks the reply.
 */
#include "windows/ai_chat_window/xhelper/conversation/regenerate_media_model_message.h"

#include <memory>
#include <utility>
#include <variant>

#include "app/xhelper/xai/content/compute_ai_content.h"
#include "db/message/update_message.h"
#include "windows/ai_chat_window/xhelper/conversation/media_jobs.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {
namespace {

using ai::provider::ImageGenerationRequest;
using ai::provider::VideoGenerationRequest;
using loom::app::App;
using loom::app::Context;
using models::message::Message;
using models::message::MessageRole;
using scheduler::Task;

// NOTE: awaited tasks are made in statements of their own, and values come
// out of results by an explicit check (two g++ 12 coroutine faults).

enum class Kind { Image, Video };

// Whatever is not Image gets the video target, so a new Kind would need its own case here.
std::string_view target_of(Kind kind) {
  return kind == Kind::Image ? kRegenerateImageModelTarget : kRegenerateVideoModelTarget;
}

using MediaRequest = std::variant<ImageGenerationRequest, VideoGenerationRequest>;

// The id is appended directly, so the text has to bring its own separator: "message_id=" and 42
// give "message_id=42".
xstd::Error stage_error(std::string text, std::int64_t id) { return xstd::error(text + std::to_string(id)); }

// The old answer cleared on screen, the nearest older user message found,
// and the request built from its content. The user message is the last
// one in list order with a smaller id.
xstd::Result<MediaRequest> prepare_request(App& app, const Regeneration& r, Kind kind) {
  const std::int64_t id = r.message_id;
  const auto strong = TRY(r.thread.upgrade_or_released());
  // Looked up before the clearing, so an unknown id changes nothing. Only the capital letter of
  // the error text differs between the kinds.
  if (!thread::find_message_entity(app, strong.read(app).message_vec_entity, id)) {
    show_road_toast(app, r.toaster, "Message not found");
    return stage_error(kind == Kind::Image ? "Message not found, message_id=" : "message not found, message_id=", id);
  }
  // Clearing changes the application, so it comes before the list is read: the raw message
  // pointers taken below are used only while nothing changes.
  thread::set_message_content(app, strong, id, std::nullopt);
  auto messages = loom::app::read_entity_list(app, strong.read(app).message_vec_entity);
  const Message* user = nullptr;
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    // Walking from the back, with user 1, assistant 2, user 3, assistant 4: for id 4 it stops at
    // 3. For id 2 it passes 4, 3 and 2 and stops at 1, because user message 3 is newer than the
    // answer.
    if ((*it)->role == MessageRole::User && (*it)->id < id) {
      user = *it;
      break;
    }
  }
  if (!user) {
    show_road_toast(app, r.toaster, "User message not found");
    return stage_error("User message not found, message_id=", id);
  }
  // For the toast, a user message without content counts as not found. In the returned error only
  // the video text tells the two cases apart.
  if (!user->content) {
    show_road_toast(app, r.toaster, "User message not found");
    return stage_error(kind == Kind::Image ? "User message not found, message_id=" : "User message content is empty, message_id=",
                       id);
  }
  const std::string_view target = target_of(kind);
  XLOG_DEBUG(target, "message_id={}", id);
  if (kind == Kind::Image) {
    // NOTE: the stored files become the provider's input, as in a send, so
    // that an edit regenerated is an edit again.
    auto request = image_request(r.model.id(), app::xhelper::xai::content::compute_ai_content(*user->content));
    XLOG_DEBUG(target, "request={}", image_request_debug(request));
    return MediaRequest { std::move(request) };
  }
  // The video request takes the user's content as it is stored, without the compute_ai_content
  // step of the image branch.
  auto request = video_request(r.model.id(), *user->content);
  XLOG_DEBUG(target, "request={}", video_request_debug(request));
  return MediaRequest { std::move(request) };
}

// Plain values only: the runtime never holds an entity handle.
Task<xstd::Result<MediaJobResult>> run_job(MediaRequest request, ai::provider::Provider provider,
                                           std::shared_ptr<http_client::HttpClient> client, SendSettings settings,
                                           std::string_view target, std::int64_t id) {
  // The type held by the variant chooses the job, so Kind need not be passed along. Moving out of
  // the request is fine here because this branch returns.
  if (auto* image = std::get_if<ImageGenerationRequest>(&request)) {
    auto job = image_generation_job(std::move(provider), std::move(*image), std::move(client), settings.files_dir);
    co_return co_await job;
  }
  VideoClock clock { settings.video_sleeper, settings.video_polling };
  // With the image alternative ruled out, std::get finds the video one. A third alternative in
  // MediaRequest would make it throw here.
  auto job = video_generation_job(std::move(provider), std::get<VideoGenerationRequest>(std::move(request)),
                                  settings.files_dir, std::move(clock), target, id);
  co_return co_await job;
}

// The new content on screen; its save is detached and only logged when it
// fails.
void apply_response(App& app, const Regeneration& r, Kind kind, std::optional<ai::Content> content) {
  // The thread or the message may have gone while the job ran. The content is then dropped without
  // an error, and no save is started.
  auto strong = r.thread.upgrade();
  if (!strong) return;
  auto found = thread::find_message_entity(app, strong->read(app).message_vec_entity, r.message_id);
  if (!found) return;
  // Only image content is logged here; the video job has already logged its file's path and type.
  if (kind == Kind::Image) {
    std::string shown;
    xjson::DebugWriter d(shown);
    xjson::debug(d, content);
    XLOG_DEBUG(target_of(kind), "content={}", shown);
  }
  found->update(app, [&](Message& m, Context<Message>& cx) {
    // Copied, not moved, because the save below still needs the content. An empty option is
    // possible for images and leaves the message without content.
    m.content = content;
    cx.notify();
  });
  xdb::sqlite::Pool pool = r.pool;
  // The save can outlast this call, so its closure owns the id and the content and holds no
  // reference to `r`.
  detach_save_and_log_err(
      app, pool.run([id = r.message_id, content = std::move(content)](xdb::sqlite::Connection& conn) {
        return db::message::update_message_content(conn, id, content, std::nullopt);
      }));
}

Task<xstd::Result<void>> regenerate(std::shared_ptr<Regeneration> r, Kind kind) {
  // Two results are nested here: the outer one fails when the update cannot run, the inner one
  // carries prepare_request's own error.
  auto prepared = r->app.update([&](App& app) { return prepare_request(app, *r, kind); });
  if (prepared.is_error()) co_return std::move(prepared).error();
  auto built = std::move(prepared).value();
  if (built.is_error()) co_return std::move(built).error();
  auto request = std::move(built).value();

  const std::int64_t id = r->message_id;
  auto clear = r->pool.run([id](xdb::sqlite::Connection& conn) {
    return db::message::update_message_content(conn, id, std::nullopt, std::nullopt);
  });
  // Awaited, unlike the later save, so the clearing is finished before the job starts and cannot
  // overwrite the new content.
  auto cleared = co_await clear;
  CO_TRY(std::move(cleared));

  // The request is moved because nothing needs it afterwards. The provider, client and settings
  // are copied, since `r` stays whole for the steps after the job.
  auto spawned = on_runtime(r->app, [request = std::move(request), provider = r->provider, client = r->http_client,
                                     settings = r->settings, target = target_of(kind), id]() mutable {
    return run_job(std::move(request), std::move(provider), std::move(client), std::move(settings), target, id);
  });
  if (spawned.is_error()) co_return std::move(spawned).error();
  auto work = std::move(spawned).value();
  auto done = co_await work;
  if (done.is_error()) co_return std::move(done).error();
  auto result = std::move(done).value();
  // Only the content is taken over; the result's provider_message_id is not used. An update that
  // cannot run ends the chain with its error.
  CO_TRY(r->app.update([&](App& app) { apply_response(app, *r, kind, std::move(result.content)); }));
  co_return xstd::ok();
}

Task<void> regenerate_and_finish(std::shared_ptr<Regeneration> r, Kind kind) {
  auto chain = regenerate(r, kind);
  auto result = co_await chain;
  // This branch does not return, so the marking below follows a failed chain too.
  if (result.is_error()) report_road_error(r->app, r->toaster, target_of(kind), result.error());
  r->app.update_or_stop([&](App& app) { mark_reply_succeeded(app, r->thread, r->message_id); });
}

}  // namespace

// The arguments are moved into shared storage at the call, before the coroutine first runs; Kind
// is all that sets this entry apart from the video one.
Task<void> regenerate_image_model_message(Regeneration regeneration) {
  return regenerate_and_finish(std::make_shared<Regeneration>(std::move(regeneration)), Kind::Image);
}

Task<void> regenerate_video_model_message(Regeneration regeneration) {
  return regenerate_and_finish(std::make_shared<Regeneration>(std::move(regeneration)), Kind::Video);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
