/*
 * Gives the roads their common steps, split between the UI thread and the runtime. User content
 * goes through one chain: links from the text, optional search results, the computed content, then
 * a save, and a failure in the computing or the saving ends it with that error. The steps that
 * touch the UI take weak handles and skip what is gone. Saves nobody awaits are moved to the
 * runtime, where only their failure is reported.
 */
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"

#include <utility>

#include "ai/provider/util.h"
#include "app/xhelper/xai/content/web_search.h"
#include "db/message/update_message.h"
#include "loom/app/log_error.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"
#include "xjson/debug.h"
#include "xlog/xlog.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using loom::app::App;
using loom::app::Context;
using models::message::AsyncStatus;
using models::message::Message;
using models::thread::Thread;

void enter_reply(App& app, const loom::app::WeakEntity<MessageTaskManager>& task_manager, MessageTaskKey key,
                 const loom::app::WeakEntity<Thread>& thread, thread::UserAssistantMessages messages) {
  (void)task_manager.update(app, [&](MessageTaskManager& manager, Context<MessageTaskManager>&) {
    manager.bind_message(messages.assistant_message_id, key);
  });
  // Effects queued by the binding run before the messages are added, so the key is in place by the
  // time the thread shows them.
  app.flush_effects();
  // The binding above does not depend on this: a closed thread skips only the display.
  if (auto strong = thread.upgrade()) {
    thread::add_user_assistant_messages(app, *strong, messages.user_message_id, messages.assistant_message_id,
                                        std::move(messages.user_content));
  }
}

scheduler::Task<xstd::Result<ai::Content>> user_content_work(xstd::SharedString text,
                                                             std::vector<thread::Attachment> attachments, bool search,
                                                             std::shared_ptr<http_client::HttpClient> client,
                                                             xdb::sqlite::Pool pool, SendSettings settings,
                                                             std::int64_t user_message_id) {
  std::vector<xstd::SharedString> links = ai::provider::collect_links(text.view());
  if (search) {
    auto search_task = app::xhelper::xai::content::compute_content_web_search_urls(text, client, settings.web_search);
    auto urls = co_await search_task;
    // Search results follow the links the user typed, which keep their place at the front.
    links.insert(links.end(), urls.begin(), urls.end());
  }
  auto compute = thread::compute_user_content(text, std::move(links), std::move(attachments), client, settings.files_dir);
  auto computed = co_await compute;
  // Returns before the save, so the user's row is not written from a failed computation.
  if (computed.is_error()) co_return std::move(computed).error();
  auto content = std::move(computed).value();
  // The content is captured by copy because it is also the return value below.
  auto save = pool.run([user_message_id, content](xdb::sqlite::Connection& conn) {
    return db::message::update_message_content(conn, user_message_id, content, std::nullopt);
  });
  auto saved = co_await save;
  // A failed save fails the whole step, so a caller never receives content that was not stored.
  CO_TRY(std::move(saved));
  co_return content;
}

void report_road_error(const loom::app::WeakApp& app, const loom::app::WeakEntity<xtoaster::Toaster>& toaster,
                       std::string_view target, const xstd::Error& error) {
  std::string text = error.display();
  // Logged before the toast is tried, so the error is on record even when the application has
  // gone; in that case the failed update is logged as well.
  XLOG_ERROR(target, "error_message={}", xstd::debug_quote(text));
  auto shown = app.update([&](App& a) { show_road_toast(a, toaster, xstd::SharedString(text)); });
  if (shown.is_error()) XLOG_ERROR(target, "{}", shown.error().display());
}

void show_road_toast(App& app, const loom::app::WeakEntity<xtoaster::Toaster>& toaster, xstd::SharedString text) {
  // With the toaster gone the text is dropped silently.
  if (auto strong = toaster.upgrade()) xtoaster::show_toast(app, *strong, std::move(text));
}

namespace {
// Owns the save while it runs and consumes its result, since a detached task has no caller to
// return an error to.
scheduler::Task<void> await_save(scheduler::Task<xstd::Result<void>> save, std::source_location location) {
  auto saved = co_await save;
  if (saved.is_error()) loom::app::log_error_with_location(saved.error(), location);
}
}  // namespace

void detach_save_and_log_err(App& app, scheduler::Task<xstd::Result<void>> save, std::source_location location) {
  // The location is passed on explicitly; taken inside await_save it would name this file instead
  // of the caller.
  scheduler::spawn(xruntime::global_runtime(app).executor(), await_save(std::move(save), location), location).detach();
}

void mark_reply_succeeded(App& app, const loom::app::WeakEntity<Thread>& thread, std::int64_t message_id) {
  (void)thread.update(app, [&](Thread& t, Context<Thread>&) {
    // A message removed in the meantime is left alone, and so is a thread that no longer exists.
    if (auto found = thread::find_message_entity(app, t.message_vec_entity, message_id)) {
      found->update(app, [](Message& m, Context<Message>& cx) {
        m.async_status = AsyncStatus::succeeded();
        // Tells observers of the message that its status changed; the status is the only field set
        // here.
        cx.notify();
      });
    }
  });
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
