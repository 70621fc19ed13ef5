/*
 * Replaces a text answer through a chain of coroutines that share one Regeneration. The request is
 * prepared inside an app update, the stored answer is cleared through the pool, the request is
 * opened as a stream on the runtime, and stream_reply carries that stream into the message. The
 * outer coroutine reports the chain's error, if there is one, and then marks the reply.
 */
#include "windows/ai_chat_window/xhelper/conversation/regenerate_language_model_message.h"

#include <utility>
#include <vector>

#include "app/xhelper/xai/language_model/request_from_message.h"
#include "app/xhelper/xai/language_model/request_stream_task.h"
#include "db/message/update_message.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/conversation/stream_reply.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {
namespace {

namespace lm = app::xhelper::xai::language_model;
using loom::app::App;
using models::message::Message;
using models::thread::Thread;
using scheduler::Task;


// NOTE: awaited tasks are made in statements of their own, and values come
// out of results by an explicit check (two g++ 12 coroutine faults).

// The old answer cleared on screen, and the request from the messages
// before it.
xstd::Result<lm::LanguageModelRequest> prepare_request(App& app, const Regeneration& r) {
  const auto strong = TRY(r.thread.upgrade_or_released());
  const auto& list = strong.read(app).message_vec_entity;
  // Looked up before the clearing, so an unknown id ends with a toast and no change.
  if (!thread::find_message_entity(app, list, r.message_id)) {
    show_road_toast(app, r.toaster, "Message not found");
    return xstd::error("Message not found, message_id=" + std::to_string(r.message_id));
  }
  thread::set_message_content(app, strong, r.message_id, std::nullopt);
  // Read after the clearing, because a reference into the application holds only while the
  // application is not changed.
  const Thread& t = strong.read(app);
  std::vector<const Message*> earlier;
  for (const Message* m : loom::app::read_entity_list(app, t.message_vec_entity)) {
    // Only smaller ids count: among messages 3, 4, 5, 6 with answer 4, just 3 is sent. The answer
    // itself and the later turns stay out.
    if (m->id < r.message_id) earlier.push_back(m);
  }
  return lm::request_from_message(earlier, r.model, t.row, r.is_web_search_enabled);
}

Task<xstd::Result<void>> regenerate(std::shared_ptr<Regeneration> r) {
  // The result is nested: the outer one tells whether the update could run, the inner one what
  // prepare_request returned. Both are checked before the request is taken out.
  auto prepared = r->app.update([&](App& app) { return prepare_request(app, *r); });
  if (prepared.is_error()) co_return std::move(prepared).error();
  auto built = std::move(prepared).value();
  if (built.is_error()) co_return std::move(built).error();
  auto request = std::move(built).value();
  XLOG_DEBUG(kRegenerateLanguageModelTarget, "message_id={}, request={}", r->message_id, lm::request_debug(request));

  const std::int64_t id = r->message_id;
  auto clear = r->pool.run([id](xdb::sqlite::Connection& conn) {
    return db::message::update_message_content(conn, id, std::nullopt, std::nullopt);
  });
  auto cleared = co_await clear;
  // A failed clearing ends the chain here, before the provider is asked for anything.
  CO_TRY(std::move(cleared));

  auto spawned = on_runtime(r->app, [request = std::move(request), provider = r->provider]() mutable {
    return lm::request_stream_task(std::move(request), std::move(provider));
  });
  if (spawned.is_error()) co_return std::move(spawned).error();
  auto work = std::move(spawned).value();
  // Handed to stream_reply as it came, without a check here, so that the stream's handling of a
  // failed request applies.
  auto stream = co_await work;

  ReplyStreamTarget target { r->app, r->thread, r->toaster, r->pool, r->http_client, r->settings.files_dir, kRegenerateLanguageModelTarget, false };
  auto streaming = stream_reply(std::move(target), id, std::move(stream));
  auto streamed = co_await streaming;
  if (streamed.is_error()) co_return std::move(streamed).error();
  // A false value is not an error: only the "completed" log line is left out.
  if (streamed.value()) XLOG_DEBUG(kRegenerateLanguageModelTarget, "response_stream completed");
  co_return xstd::ok();
}

Task<void> regenerate_and_finish(std::shared_ptr<Regeneration> r) {
  auto chain = regenerate(r);
  auto result = co_await chain;
  // NOTE: an error that reaches the end is shown, as every other road does;
  // the request's own failure was shown by the stream already.
  if (result.is_error()) report_road_error(r->app, r->toaster, kRegenerateLanguageModelTarget, result.error());
  // Reached after a failure as well, since the branch above does not return. A task dropped while
  // it waits does not get here, because the rest of a destroyed coroutine does not run.
  r->app.update_or_stop([&](App& app) { mark_reply_succeeded(app, r->thread, r->message_id); });
}

}  // namespace

Task<void> regenerate_language_model_message(Regeneration regeneration) {
  // This is a plain function, so the arguments move into shared storage at the call itself, and
  // the coroutines then hold that storage together.
  return regenerate_and_finish(std::make_shared<Regeneration>(std::move(regeneration)));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
