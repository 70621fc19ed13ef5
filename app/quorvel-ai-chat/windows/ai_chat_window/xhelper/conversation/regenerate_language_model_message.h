#pragma once
// regenerate_language_model_message: a new answer from the thread's
// language model in place of an assistant message. Unlike a send, no rows
// are made and the user content is not computed again: the old answer is
// cleared (on screen, then in its row), the request is built from the
// messages older than the answer, and the reply streams into the same
// message, saved after every event without the provider's message id.
// A failure that reaches the end is logged and shown once.
//
//   auto task = regenerate_language_model_message(std::move(regeneration));
//   manager.store_task(key, std::move(task));   // "Stop generation" drops it

#include <cstdint>
#include <memory>
#include <string_view>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "models/thread/thread.h"
#include "scheduler/task.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/xtoaster/xtoaster.h"
#include "xdb/sqlite/pool.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kRegenerateLanguageModelTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::regenerate_language_model_message";

// The thread and the toaster are held weakly while the regeneration waits:
// the application may quit, or the window close, meanwhile.
struct Regeneration {
  loom::app::WeakApp app;
  loom::app::WeakEntity<models::thread::Thread> thread;
  std::int64_t message_id { 0 };
  ai::provider::ModelEntry model;
  ai::provider::Provider provider;
  bool is_web_search_enabled { false };
  loom::app::WeakEntity<xtoaster::Toaster> toaster;
  xdb::sqlite::Pool pool;
  std::shared_ptr<http_client::HttpClient> http_client;
  SendSettings settings;
};

// Nothing runs before the returned task is first polled.
scheduler::Task<void> regenerate_language_model_message(Regeneration regeneration);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
