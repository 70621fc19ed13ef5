/*
 * Carries one message through one thread by nesting coroutines: a stage owns the task of the stage
 * before it, awaits that first, and passes on a result or the error it received. The stages share
 * one LanguageRoad through a shared pointer, which holds the weak handles, the services and the
 * cell with the reply's id. Work on entities happens inside updates of the app, while content
 * computation and the provider request run on the runtime with copied values. Errors skip the
 * middle stages, but the last two still run: one marks the reply, the other shows the error and
 * starts the title.
 */
#include "windows/ai_chat_window/xhelper/conversation/send_language_model_message.h"

#include <utility>

#include "app/xhelper/xai/language_model/request_from_message.h"
#include "app/xhelper/xai/language_model/request_stream_task.h"
#include "db/message/update_message.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/conversation/stream_reply.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {
namespace {

namespace lm = app::xhelper::xai::language_model;
using loom::app::App;
using loom::app::Context;
using models::message::Message;
using models::thread::Thread;
using scheduler::Task;


// NOTE: two g++ 12 coroutine faults shape this code: a value taken out of a
// result by CO_TRY's statement expression, and a temporary (a capturing
// lambda, a copied argument) inside a co_await expression, are destroyed
// twice. Values come out by an explicit check, and every awaited task is
// made in a statement of its own first.

using Road = std::shared_ptr<LanguageRoad>;

// Just the two row ids, kept apart from the created messages because those are moved away when the
// reply is entered.
struct MessageIds {
  std::int64_t user_message_id { 0 };
  std::int64_t assistant_message_id { 0 };
};

// Both ids travel with the content: the user id says which message receives it, the assistant id
// where the history for the request ends.
struct UserContent {
  MessageIds ids;
  ai::Content content;
};

struct PreparedRequest {
  std::int64_t assistant_message_id { 0 };
  lm::LanguageModelRequest request;
};

// The stream is a result of its own. When it holds an error, stream_reply shows it and returns
// false, so the outer stage adds no second toast.
struct RequestOutcome {
  std::int64_t assistant_message_id { 0 };
  lm::StreamResult stream;
};

// Stage 2.
Task<xstd::Result<MessageIds>> entry_stage(Road road, CreationTask creation) {
  auto created = co_await creation;
  // On this path the id cell stays empty, so finish_response marks nothing and the error goes on
  // to the toast.
  if (created.is_error()) co_return std::move(created).error();
  auto messages = std::move(created).value();
  *road->send.assistant_message_id_cell = messages.assistant_message_id;
  // Copied before the messages are moved into enter_reply on the next statement.
  MessageIds ids { messages.user_message_id, messages.assistant_message_id };
  road->send.app.update_or_stop(
      [&](App& app) { enter_reply(app, road->send.task_manager, road->send.key, road->send.thread, std::move(messages)); });
  co_return ids;
}

// Stage 3: computes the user content on the runtime and pairs it with the ids from stage 2.
Task<xstd::Result<UserContent>> user_content_task(Road road, Task<xstd::Result<MessageIds>> previous) {
  auto entered = co_await previous;
  if (entered.is_error()) co_return std::move(entered).error();
  auto ids = std::move(entered).value();
  const auto* language = road->send.model.language();
  // The separate search runs only when the user enabled it and the model does not support it
  // itself. Enabled with a supporting model gives false here, and request_from_message still
  // receives the enabled flag; a model without language data counts as not supporting it.
  bool search = road->is_web_search_enabled && !(language && language->is_web_search_supported);
  // Plain values only: the runtime never holds an entity handle.
  auto spawned = on_runtime(road->send.app, [text = road->send.message_content, attachments = road->send.attachments, search,
                                            client = road->send.http_client, pool = road->send.pool, settings = road->send.settings,
                                            user = ids.user_message_id]() mutable {
    return user_content_work(std::move(text), std::move(attachments), search, std::move(client), std::move(pool),
                             std::move(settings), user);
  });
  // Two failures are kept apart: this one means the work could not be started, the check after the
  // await means the work itself failed.
  if (spawned.is_error()) co_return std::move(spawned).error();
  auto work = std::move(spawned).value();
  auto computed = co_await work;
  if (computed.is_error()) co_return std::move(computed).error();
  auto content = std::move(computed).value();
  co_return UserContent { ids, std::move(content) };
}

// Stage 4.
Task<xstd::Result<PreparedRequest>> prepare_request(Road road, Task<xstd::Result<UserContent>> previous) {
  auto computed = co_await previous;
  if (computed.is_error()) co_return std::move(computed).error();
  auto user = std::move(computed).value();
  // An error from the lambda and one from the update itself arrive in the same result, so one
  // check below covers both.
  auto request = road->send.app.try_update([&](App& app) -> xstd::Result<lm::LanguageModelRequest> {
    // A released thread ends the chain with an error here, since there is no history left to build
    // a request from.
    const auto thread = TRY(road->send.thread.upgrade_or_released());
    // Set before the history is gathered, so the request is built from the computed content and
    // not from what the message held before.
    thread::set_message_content(app, thread, user.ids.user_message_id, user.content);
    const Thread& t = thread.read(app);
    // The messages before the new reply: it has no content yet and takes no place.
    std::vector<const Message*> earlier;
    for (const auto& item : t.message_vec_entity.read(app)) {
      const Message& m = item.read(app);
      // With ids 1, 2, 3 for earlier and user messages and 4 for the new reply, the loop collects
      // 1, 2, 3 and stops at 4.
      if (m.id == user.ids.assistant_message_id) break;
      earlier.push_back(&m);
    }
    // The collected pointers are borrowed from the message entities, so the request has to be
    // built within this same update.
    return lm::request_from_message(earlier, road->send.model, t.row, road->is_web_search_enabled);
  });
  if (request.is_error()) co_return std::move(request).error();
  auto built = std::move(request).value();
  XLOG_DEBUG(kSendLanguageModelTarget, "request={}", lm::request_debug(built));
  XLOG_DEBUG(kSendLanguageModelTarget, "user_message_id={}", user.ids.user_message_id);
  XLOG_DEBUG(kSendLanguageModelTarget, "assistant_message_id={}", user.ids.assistant_message_id);
  co_return PreparedRequest { user.ids.assistant_message_id, std::move(built) };
}

// Stage 5: the stage succeeds whenever the request was prepared; the
// request's own outcome rides inside.
Task<xstd::Result<RequestOutcome>> spawn_request(Road road, Task<xstd::Result<PreparedRequest>> previous) {
  auto prepared_result = co_await previous;
  if (prepared_result.is_error()) co_return std::move(prepared_result).error();
  auto prepared = std::move(prepared_result).value();
  // The request is moved because this is its last use in the chain; the provider is a copy and the
  // road keeps its own.
  auto spawned = on_runtime(road->send.app, [request = std::move(prepared.request), provider = road->send.provider]() mutable {
    return lm::request_stream_task(std::move(request), std::move(provider));
  });
  if (spawned.is_error()) co_return std::move(spawned).error();
  auto work = std::move(spawned).value();
  auto stream = co_await work;
  co_return RequestOutcome { prepared.assistant_message_id, std::move(stream) };
}

// Stage 6.
Task<xstd::Result<std::int64_t>> stream_response(Road road, Task<xstd::Result<RequestOutcome>> previous) {
  auto outcome_result = co_await previous;
  if (outcome_result.is_error()) co_return std::move(outcome_result).error();
  auto outcome = std::move(outcome_result).value();
  ReplyStreamTarget target { road->send.app, road->send.thread, road->send.toaster, road->send.pool, road->send.http_client,
                             road->send.settings.files_dir, kSendLanguageModelTarget, true };
  auto streaming = stream_reply(std::move(target), outcome.assistant_message_id, std::move(outcome.stream));
  auto streamed = co_await streaming;
  if (streamed.is_error()) co_return std::move(streamed).error();
  // A false value means the request had failed and its toast was already shown. The thread id is
  // returned in both cases, so the outer stage sees no error.
  if (streamed.value()) XLOG_DEBUG(kSendLanguageModelTarget, "response_stream completed, thread_id={}", road->send.thread_id);
  co_return road->send.thread_id;
}

// Stage 7: the reply is Succeeded whatever came before.
Task<xstd::Result<std::int64_t>> finish_response(Road road, Task<xstd::Result<std::int64_t>> previous) {
  auto result = co_await previous;
  // The id comes from the cell because a failed result carries only an error. The cell has been
  // filled since stage 2, so a failure in a later stage still finds the reply.
  if (auto id = *road->send.assistant_message_id_cell) {
    road->send.app.update_or_stop([&](App& app) { mark_reply_succeeded(app, road->send.thread, *id); });
  }
  // Handed on unchanged, so marking the reply does not hide an earlier error from the outer stage.
  co_return result;
}

// Stage 8: a failed reply still may name the conversation (its text may
// have arrived before the failure).
Task<void> outer_task(Road road, Task<xstd::Result<std::int64_t>> previous) {
  auto result = co_await previous;
  if (result.is_error()) {
    std::string text = result.error().display();
    auto shown = road->send.app.update([&](App& app) { show_road_toast(app, road->send.toaster, xstd::SharedString(text)); });
    // The toast needs a living app. When the update fails, the log is the place where that second
    // error is left.
    if (shown.is_error()) XLOG_ERROR(kSendLanguageModelTarget, "{}", shown.error().display());
  }
  if (!road->title) co_return;
  road->send.app.update_or_stop(
      [&](App& app) { start_title_summarising(app, *road->title, road->send.thread_id, road->send.pool); });
}

}  // namespace

// The calls are written inside out: entry_stage is the innermost and runs first, although
// outer_task is the one polled. As a stage holds its predecessor as a parameter, dropping the
// outer task destroys the whole nest.
Task<void> send_language_model_message(LanguageRoad road, CreationTask creation) {
  // Shared ownership keeps the road alive across the suspensions of the stages, whichever of them
  // finishes last.
  Road shared = std::make_shared<LanguageRoad>(std::move(road));
  return outer_task(
      shared,
      finish_response(
          shared,
          stream_response(
              shared,
              spawn_request(shared,
                            prepare_request(shared, user_content_task(shared, entry_stage(shared, std::move(creation))))))));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
