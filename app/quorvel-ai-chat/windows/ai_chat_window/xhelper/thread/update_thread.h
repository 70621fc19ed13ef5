#pragma once
// The writes of a thread's settings from the chat window: started on the
// main thread with plain values, run on the async I/O runtime one after
// another for the row (see row_write_queue.h), each returning a UI task
// that ends with the result. Callers detach it with error logging; the
// entity already holds the new values.
//
//   loom::app::task_detach_and_log_err(app, update_thread(thread.read(app).row, app));

#include <cstdint>
#include <optional>
#include <string>

#include "db/thread/thread_row.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {

inline constexpr std::string_view kUpdateThreadTarget = "quorvel_ai_chat::windows::ai_chat_window::xhelper::thread::update_thread";

// The eleven settings columns from the copy.
scheduler::Task<xstd::Result<void>> update_thread(db::thread::ThreadRow thread, loom::app::App& app);
// Only "provider_id" and "model_id".
scheduler::Task<xstd::Result<void>> update_thread_provider_id_model_id(std::int64_t thread_id, xstd::SharedString provider_id,
                                                                       xstd::SharedString model_id, loom::app::App& app);
// Only "reasoning_effort" ("ONE", "TWO", "THREE" or NULL).
scheduler::Task<xstd::Result<void>> update_thread_reasoning_effort(std::int64_t thread_id,
                                                                   std::optional<xstd::SharedString> reasoning_effort,
                                                                   loom::app::App& app);

// The thread's debug form in the log: "Thread { id: 1, conversation_id: 2, provider_id: Some(\"open-ai\"), ... }".
std::string thread_debug(const db::thread::ThreadRow& thread);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
