#include "windows/ai_chat_window/xhelper/conversation/stream_reply.h"

#include <utility>
#include <vector>

#include "ai/provider/stored_content.h"
#include "ai/provider/xresponse/event_relay.h"
#include "db/main_db.h"
#include "models/message/apply_response.h"
#include "windows/ai_chat_window/xhelper/conversation/reply_saver.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {
namespace {

using ai::provider::xresponse::EventBatch;
using ai::provider::xresponse::EventRelay;
using ai::provider::xresponse::ProviderEventStream;
using ai::provider::xresponse::Response;
using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::app::WeakEntity;
using models::message::Message;
using models::thread::Thread;
using scheduler::Task;

// NOTE: awaited tasks are made in statements of their own, and values come
// out of results by an explicit check (two g++ 12 coroutine faults).

bool has_in_memory_parts(const Response& event) {
  if (!event.content || event.content->is_text()) return false;
  for (const auto& part : *event.content->parts()) {
    if (std::holds_alternative<ai::RemoteFilePart>(part) || std::holds_alternative<ai::Base64FilePart>(part) ||
        std::holds_alternative<ai::BytesFilePart>(part)) {
      return true;
    }
  }
  return false;
}

// The event with its in-memory file parts stored as files. A part that
// cannot be stored fails the event with its error, and the files stored for
// it are removed: a lost image must not pass for a complete reply. Runs on
// the runtime.
Task<xstd::Result<Response>> compute_response_task(Response event, std::shared_ptr<http_client::HttpClient> client,
                                                   std::filesystem::path files_dir, std::string_view target) {
  ai::provider::ImageGenerationResponse stored;
  stored.content = std::move(event.content);
  auto store = ai::provider::compute_response_content(stored, std::move(client), std::move(files_dir));
  auto done = co_await store;
  if (done.is_error()) {
    XLOG_ERROR(target, "response file, error={}", done.error().display_chain());
    co_return std::move(done).error();
  }
  event.content = std::move(stored.content);
  co_return event;
}

// The reply being streamed: its message entity (found by id once, held
// weakly), the growth of its text, and its saves.
class Reply {
 public:
  Reply(ReplyStreamTarget& target, WeakEntity<Message> message, ReplySaver& saver)
      : m_target(target), m_message(std::move(message)), m_saver(saver) {}

  // Applies the events held back, in order, and notifies the thread.
  void apply_pending(App& app) {
    if (m_pending.empty()) return;
    if (auto message = m_message.upgrade()) models::thread::apply_responses_to_message(app, *message, m_pending, m_growth);
    m_pending.clear();
    (void)m_target.thread.update(app, [](Thread&, Context<Thread>& cx) { cx.notify(); });
  }
  void hold(Response event) { m_pending.push_back(std::move(event)); }

  // The reply as it stands: handles, not copies of its text.
  std::optional<ReplySnapshot> snapshot(App& app) const {
    auto message = m_message.upgrade();
    if (!message) return std::nullopt;
    const Message& m = message->read(app);
    return ReplySnapshot { m.content, m.token_count, m.provider_message_id };
  }
  // What has arrived is applied and offered to the saves.
  void flush(App& app) {
    apply_pending(app);
    if (auto s = snapshot(app)) m_saver.offer(std::move(*s));
  }
  // The text, whole, leaves the growth's spare room; then the last snapshot.
  std::optional<ReplySnapshot> settle(App& app) {
    apply_pending(app);
    if (m_message.update(app, [&](Message& m, Context<Message>&) { models::message::settle_message_text(m, m_growth); })
            .is_error())
      return std::nullopt;
    return snapshot(app);
  }

 private:
  ReplyStreamTarget& m_target;
  WeakEntity<Message> m_message;
  ReplySaver& m_saver;
  xstd::GrowingText m_growth;
  std::vector<Response> m_pending;
};

// The final save, awaited: the reply as it stands (what streamed before an
// error included). Nothing is saved when the message has left its thread.
Task<xstd::Result<void>> save_final(ReplyStreamTarget& target, Reply& reply, ReplySaver& saver) {
  auto last = target.app.update_or_stop([&](App& app) { return reply.settle(app); });
  if (!last) co_return xstd::ok();
  auto finishing = saver.finish(std::move(*last));
  co_return co_await finishing;
}

}  // namespace

Task<xstd::Result<bool>> stream_reply(ReplyStreamTarget target, std::int64_t id,
                                      app::xhelper::xai::language_model::StreamResult stream_result) {
  if (stream_result.is_error()) {
    std::string text = stream_result.error().display();
    CO_TRY(target.app.update([&](App& app) { show_road_toast(app, target.toaster, xstd::SharedString(std::move(text))); }));
    co_return false;
  }
  std::unique_ptr<ProviderEventStream> stream = std::move(stream_result).value();
  struct Found {
    WeakEntity<Message> message;
    std::shared_ptr<scheduler::Executor> runtime;
    std::optional<db::LastWrites> last_writes;
  };
  auto found = target.app.update([&](App& app) {
    Found f { {}, xruntime::global_runtime(app).executor().shared_from_this(), db::main_db::last_writes(app) };
    if (auto thread = target.thread.upgrade()) {
      if (auto message = thread::find_message_entity(app, thread->read(app).message_vec_entity, id)) f.message = message->downgrade();
    }
    return f;
  });
  if (found.is_error()) co_return std::move(found).error();
  // The body is read and decoded on the runtime; this thread applies whole events.
  EventRelay relay(std::move(stream), *found->runtime);
  ReplySaver saver(
      { target.pool, id, target.save_provider_message_id, found->runtime, relay.poke(), std::move(found->last_writes) });
  Reply reply(target, std::move(found->message), saver);
  for (;;) {
    EventBatch batch = co_await relay.next_batch();
    if (auto failed = saver.failure()) co_return std::move(*failed);
    if (target.app.is_released()) co_return xstd::error("app was released");
    for (auto& item : batch.items) {
      if (item.is_error()) {
        // What streamed before the error stays, shown and saved.
        auto saving = save_final(target, reply, saver);
        auto saved = co_await saving;
        if (saved.is_error()) co_return std::move(saved).error();
        co_return std::move(item).error();
      }
      Response event = std::move(item).value();
      if (has_in_memory_parts(event)) {
        target.app.update_or_stop([&](App& app) { reply.flush(app); });
        auto spawned = on_runtime(target.app, [event = std::move(event), client = target.http_client,
                                               dir = target.files_dir, log = target.log_target]() mutable {
          return compute_response_task(std::move(event), std::move(client), std::move(dir), log);
        });
        if (spawned.is_error()) co_return std::move(spawned).error();
        auto work = std::move(spawned).value();
        auto computed = co_await work;
        if (computed.is_error()) {
          auto saving = save_final(target, reply, saver);
          auto saved = co_await saving;
          if (saved.is_error()) co_return std::move(saved).error();
          co_return std::move(computed).error();
        }
        event = std::move(computed).value();
      }
      XLOG_DEBUG(target.log_target, "response_next={}", ai::provider::xresponse::response_debug(event));
      reply.hold(std::move(event));
    }
    target.app.update_or_stop([&](App& app) { reply.flush(app); });
    if (batch.ended) break;
  }
  auto saving = save_final(target, reply, saver);
  auto saved = co_await saving;
  if (saved.is_error()) co_return std::move(saved).error();
  co_return true;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
