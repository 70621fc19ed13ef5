#pragma once
// TransientThread: the settings the threads of the next new conversation
// are created with, as they are stored (the reasoning effort as "ONE",
// "TWO" or "THREE"); each one the user has not chosen stays absent.

#include <string>

#include "db/thread/create_thread.h"

namespace quorvel_ai_chat::models::thread {

struct TransientThread {
  db::thread::ThreadSettings settings;

  // Log lines only: "TransientThread { provider_id: Some(\"open-ai\"), model_id: ..., top_k: None }",
  // the fields in the order provider_id, model_id, reasoning_effort,
  // message_context_limit, system_prompt, output_token_limit, temperature,
  // presence_penalty, frequency_penalty, top_p, top_k.
  std::string debug() const;
  // Every setting but the provider and the model back to absent.
  void reset_settings();
};

}  // namespace quorvel_ai_chat::models::thread
