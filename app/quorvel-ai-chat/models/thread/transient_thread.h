#pragma once
// TransientThread: the settings the threads of the next new conversation
// are created with, as they are stored (the reasoning effort as "ONE",
// "TWO" or "THREE"); each one the user has not chosen stays absent.

#include "db/thread/create_thread.h"

namespace quorvel_ai_chat::models::thread {

struct TransientThread {
  db::thread::ThreadSettings settings;
};

}  // namespace quorvel_ai_chat::models::thread
