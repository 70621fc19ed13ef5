#pragma once
// send_language_model_message: one user message carried through one thread
// whose model is a language model, as a chain of stages, each owning and
// first awaiting the one before it:
//
//   1 creation of the two rows            runtime   (started by the caller)
//   2 entry: bind the reply, add messages main
//   3 user content (+ web search), saved  runtime
//   4 request preparation                 main
//   5 provider request                    runtime
//   6 streaming: apply, save, next event  main      (saves on the database's worker)
//   7 finish: the reply is Succeeded      main
//   8 outer: a failure shown once, then   main
//     the title of a new conversation
//
// A failure travels down the chain and is shown once, in a toast that
// stays. The returned task is the outer one; dropping it (Stop generation)
// drops every unfinished stage, aborts runtime work and closes the reply's
// response. What was saved stays.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "models/thread/thread.h"
#include "scheduler/task.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/ai_chat_window/xhelper/conversation/summarize_title.h"
#include "windows/ai_chat_window/xhelper/thread/compute_user_content.h"
#include "windows/ai_chat_window/xhelper/thread/create_user_assistant_messages.h"
#include "windows/xtoaster/xtoaster.h"
#include "xdb/sqlite/pool.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kSendLanguageModelTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_language_model_message";

using CreationTask = scheduler::Task<xstd::Result<thread::UserAssistantMessages>>;

struct LanguageRoad {
  SendRoad send;
  bool is_web_search_enabled { false };
  // Set when the send started a new conversation.
  std::optional<TitleTarget> title;
};

// Stages 2 to 8 over the creation task; nothing runs before the returned
// task is first polled.
scheduler::Task<void> send_language_model_message(LanguageRoad road, CreationTask creation);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
