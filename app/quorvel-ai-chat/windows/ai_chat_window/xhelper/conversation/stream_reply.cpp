#include "windows/ai_chat_window/xhelper/conversation/stream_reply.h"

#include <utility>
#include <vector>

#include "ai/provider/stored_content.h"
#include "db/message/update_message.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {
namespace {

using ai::provider::xresponse::ProviderEventStream;
using ai::provider::xresponse::Response;
using loom::app::App;
using loom::app::Context;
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

struct Snapshot {
  std::optional<ai::Content> content;
  std::optional<std::int64_t> token_count;
  std::optional<xstd::SharedString> provider_message_id;
};

// The reply as it stands, or none when it is no longer in the thread.
std::optional<Snapshot> reply_snapshot(App& app, const ReplyStreamTarget& target, std::int64_t id) {
  auto found = thread::find_message_entity(app, target.thread.read(app).message_vec_entity, id);
  if (!found) return std::nullopt;
  const Message& m = found->read(app);
  return Snapshot { m.content, m.token_count, m.provider_message_id };
}

}  // namespace

Task<xstd::Result<bool>> stream_reply(ReplyStreamTarget target, std::int64_t id,
                                      app::xhelper::xai::language_model::StreamResult stream_result) {
  if (stream_result.is_error()) {
    std::string text = stream_result.error().display();
    CO_TRY(target.app.update([&](App& app) { xtoaster::show_toast(app, target.toaster, xstd::SharedString(std::move(text))); }));
    co_return false;
  }
  std::unique_ptr<ProviderEventStream> stream = std::move(stream_result).value();
  for (;;) {
    auto next = co_await stream->next();
    if (!next) break;
    if (next->is_error()) co_return std::move(*next).error();
    Response event = std::move(*next).value();
    if (target.app.is_released()) co_return xstd::error("app was released");
    if (has_in_memory_parts(event)) {
      auto spawned = on_runtime(target.app, [event = std::move(event), client = target.http_client,
                                             dir = target.files_dir, log = target.log_target]() mutable {
        return compute_response_task(std::move(event), std::move(client), std::move(dir), log);
      });
      if (spawned.is_error()) co_return std::move(spawned).error();
      auto work = std::move(spawned).value();
      auto computed = co_await work;
      if (computed.is_error()) co_return std::move(computed).error();
      event = std::move(computed).value();
    }
    XLOG_DEBUG(target.log_target, "response_next={}", ai::provider::xresponse::response_debug(event));
    auto snapshot = target.app.update_or_stop([&](App& app) {
      models::thread::apply_response_to_message(app, target.thread.read(app).message_vec_entity, id, event);
      target.thread.update(app, [](Thread&, Context<Thread>& cx) { cx.notify(); });
      return reply_snapshot(app, target, id);
    });
    if (!snapshot) continue;
    auto save = target.pool.run([id, s = std::move(*snapshot), with_id = target.save_provider_message_id](
                                    xdb::sqlite::Connection& conn) -> xstd::Result<void> {
      TRY(db::message::update_message_content(conn, id, s.content, s.token_count));
      if (!with_id) return xstd::ok();
      return db::message::update_message_provider_message_id(conn, id, s.provider_message_id);
    });
    auto saved = co_await save;
    CO_TRY(std::move(saved));
  }
  auto snapshot = target.app.update_or_stop([&](App& app) { return reply_snapshot(app, target, id); });
  if (snapshot) {
    auto save = target.pool.run([id, s = std::move(*snapshot)](xdb::sqlite::Connection& conn) {
      return db::message::update_message_content(conn, id, s.content, s.token_count);
    });
    auto saved = co_await save;
    CO_TRY(std::move(saved));
  }
  co_return true;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
