#pragma once
// The steps every road of a send shares, whatever the thread's model: the
// reply bound to its generation key and both messages shown, the user's
// content computed and saved, and the reply marked Succeeded at the end.
// The roads (language, image, video) run them in this order around their
// own request and result stages.

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string_view>
#include <vector>

#include "ai/message_content.h"
#include "ai/provider/model_entry.h"
#include "ai/provider/provider.h"
#include "http-client/http_client.h"
#include "loom/app/app.h"
#include "models/thread/thread.h"
#include "scheduler/task.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/ai_chat_window/xhelper/thread/compute_user_content.h"
#include "windows/ai_chat_window/xhelper/thread/create_user_assistant_messages.h"
#include "windows/xtoaster/xtoaster.h"
#include "xdb/sqlite/pool.h"
#include "xruntime/xruntime.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

// What every road of a send is given: the thread and its model, the
// message, the generation key, and where to write. The road holds the
// window's parts weakly while it waits: the application may quit, or the
// window close, meanwhile; a stage whose part is gone does without it.
struct SendRoad {
  loom::app::WeakApp app;
  loom::app::WeakEntity<models::thread::Thread> thread;
  std::int64_t thread_id { 0 };
  ai::provider::ModelEntry model;
  ai::provider::Provider provider;
  xstd::SharedString message_content;
  std::vector<thread::Attachment> attachments;
  loom::app::WeakEntity<MessageTaskManager> task_manager;
  MessageTaskKey key;
  // Filled by the entry step; the finishing step finds the reply by it
  // even when a step between failed.
  std::shared_ptr<std::optional<std::int64_t>> assistant_message_id_cell;
  loom::app::WeakEntity<xtoaster::Toaster> toaster;
  xdb::sqlite::Pool pool;
  std::shared_ptr<http_client::HttpClient> http_client;
  // For a video road, its sleeper is set.
  SendSettings settings;
};

// Spawns runtime work from a UI stage; "app was released" when the
// application is gone.
template <class F>
auto on_runtime(const loom::app::WeakApp& app, F f) {
  return app.update([&](loom::app::App& a) { return xruntime::spawn_runtime(a, std::move(f)); });
}

// The created reply bound to the road's key, so that "Stop generation"
// finds its chain, then the user and assistant messages added to the thread
// (each while it is there).
void enter_reply(loom::app::App& app, const loom::app::WeakEntity<MessageTaskManager>& task_manager, MessageTaskKey key,
                 const loom::app::WeakEntity<models::thread::Thread>& thread, thread::UserAssistantMessages messages);

// The user's content: the links of the text (and web-search results when
// `search` is set), the copied attachments and the fetched pages, saved in
// the user's row. Runs on the runtime.
scheduler::Task<xstd::Result<ai::Content>> user_content_work(xstd::SharedString text,
                                                             std::vector<thread::Attachment> attachments, bool search,
                                                             std::shared_ptr<http_client::HttpClient> client,
                                                             xdb::sqlite::Pool pool, SendSettings settings,
                                                             std::int64_t user_message_id);

// A regeneration's failure: logged at ERROR level under the road's target
// as "error_message=" and the quoted text, then shown in a toast while the
// application and the toaster live.
void report_road_error(const loom::app::WeakApp& app, const loom::app::WeakEntity<xtoaster::Toaster>& toaster,
                       std::string_view target, const xstd::Error& error);

// A road's toast, while the toaster lives.
void show_road_toast(loom::app::App& app, const loom::app::WeakEntity<xtoaster::Toaster>& toaster, xstd::SharedString text);

// A save that nothing waits for: it runs to its end on the runtime, and
// its failure is only logged, at ERROR level under the caller's file and
// line. No main-thread task waits for it, so a save still in flight when
// the window goes holds nothing of the UI.
void detach_save_and_log_err(loom::app::App& app, scheduler::Task<xstd::Result<void>> save,
                             std::source_location location = std::source_location::current());

// The reply, when still in the thread, becomes Succeeded.
void mark_reply_succeeded(loom::app::App& app, const loom::app::WeakEntity<models::thread::Thread>& thread,
                          std::int64_t message_id);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
