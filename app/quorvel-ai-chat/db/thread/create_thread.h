#pragma once
// create_thread: inserts one row into "threads" for a conversation and
// returns its id; every absent setting is stored as NULL.

#include <cstdint>
#include <optional>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::db::thread {

struct ThreadSettings {
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  std::optional<xstd::SharedString> reasoning_effort;
  std::optional<xstd::SharedString> system_prompt;
  std::optional<std::int64_t> message_context_limit;
  std::optional<std::int64_t> output_token_limit;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;

  friend bool operator==(const ThreadSettings&, const ThreadSettings&) = default;
};

xstd::Result<std::int64_t> create_thread(xdb::sqlite::Connection& conn, std::int64_t conversation_id,
                                         const ThreadSettings& settings);

}  // namespace quorvel_ai_chat::db::thread
