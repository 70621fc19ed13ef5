#pragma once
// The two rows every send to a thread begins with: the user's message
// holding the typed text, then an empty assistant message for the reply,
// written on one pooled connection. The inserts are not one transaction:
// when the second fails, the user row stays (and no view shows it).

#include <cstdint>

#include "ai/message_content.h"
#include "scheduler/task.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {

struct UserAssistantMessages {
  std::int64_t user_message_id { 0 };
  std::int64_t assistant_message_id { 0 };
  ai::Content user_content;
};

scheduler::Task<xstd::Result<UserAssistantMessages>> create_user_assistant_messages(xdb::sqlite::Pool pool,
                                                                                    std::int64_t thread_id,
                                                                                    xstd::SharedString text);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
