/*
 * Turns a change of a thread's settings into a closure that owns its values, and queues it under
 * the key of the Threads table and the thread's id. A column set goes with the closure to tell the
 * queue which columns it writes. These are plain functions, not coroutines: they call the queue
 * directly and pass its task on to the caller.
 */
#include "windows/ai_chat_window/xhelper/thread/update_thread.h"

#include <fmt/format.h>

#include "db/thread/update_thread.h"
#include "db/thread/update_thread_provider_id_model_id.h"
#include "db/thread/update_thread_reasoning_effort.h"
#include "windows/ai_chat_window/xhelper/row_write_queue.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {

namespace rq = row_write_queue;

namespace {

// The column sets of the partial writes (a whole-row write replaces both).
constexpr rq::ColumnSet kProviderModelColumns = 1;
// The two sets are separate bits, 1 and 2, so a model write and an effort write for the same
// thread do not overlap. Another partial write would need a bit of its own.
constexpr rq::ColumnSet kReasoningEffortColumns = 2;

// Overload resolution prefers this function to the template below for optional text, so strings
// come out quoted and escaped, as in Some("open-ai"), while a missing value is None without
// quotes.
std::string some(const std::optional<xstd::SharedString>& text) {
  return text ? fmt::format("Some({:?})", text->view()) : std::string("None");
}
// Takes the numeric settings, printed bare: 0.5 becomes Some(0.5).
template <class T>
std::string some(const std::optional<T>& value) {
  return value ? fmt::format("Some({})", *value) : std::string("None");
}

}  // namespace

// Doubled braces in the format print as single ones. The arguments are matched by position, so a
// field added to the text must be added at the same place in the list.
std::string thread_debug(const db::thread::ThreadRow& t) {
  return fmt::format(
      "Thread {{ id: {}, conversation_id: {}, provider_id: {}, model_id: {}, reasoning_effort: {}, message_context_limit: {}, "
      "system_prompt: {}, output_token_limit: {}, temperature: {}, presence_penalty: {}, frequency_penalty: {}, top_p: {}, "
      "top_k: {} }}",
      t.id, t.conversation_id, some(t.provider_id), some(t.model_id), some(t.reasoning_effort), some(t.message_context_limit),
      some(t.system_prompt), some(t.output_token_limit), some(t.temperature), some(t.presence_penalty),
      some(t.frequency_penalty), some(t.top_p), some(t.top_k));
}

scheduler::Task<xstd::Result<void>> update_thread(db::thread::ThreadRow thread, loom::app::App& app) {
  XLOG_DEBUG(kUpdateThreadTarget, "update_thread, thread={}", thread_debug(thread));
  // Copied out first because the call below both uses the id and moves the row into the closure,
  // and the order in which arguments are evaluated is not fixed.
  const std::int64_t id = thread.id;
  return rq::queue_row_write(app, {rq::RowTable::Threads, id},
                             rq::RowWrite {rq::kAllColumns, [thread = std::move(thread)](xdb::sqlite::Connection& conn) {
                                             return db::thread::update_thread(conn, thread);
                                           }});
}

scheduler::Task<xstd::Result<void>> update_thread_provider_id_model_id(std::int64_t thread_id, xstd::SharedString provider_id,
                                                                       xstd::SharedString model_id, loom::app::App& app) {
  // Ids are captured as owned strings and viewed only inside the closure, since the write may run
  // after this function has returned.
  return rq::queue_row_write(app, {rq::RowTable::Threads, thread_id},
                             rq::RowWrite {kProviderModelColumns, [thread_id, provider_id, model_id](xdb::sqlite::Connection& conn) {
                                             return db::thread::update_thread_provider_id_model_id(conn, thread_id, provider_id.view(),
                                                                                                   model_id.view());
                                           }});
}

scheduler::Task<xstd::Result<void>> update_thread_reasoning_effort(std::int64_t thread_id,
                                                                   std::optional<xstd::SharedString> reasoning_effort,
                                                                   loom::app::App& app) {
  return rq::queue_row_write(app, {rq::RowTable::Threads, thread_id},
                             rq::RowWrite {kReasoningEffortColumns, [thread_id, reasoning_effort](xdb::sqlite::Connection& conn) {
                                             return db::thread::update_thread_reasoning_effort(conn, thread_id, reasoning_effort);
                                           }});
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
