#pragma once
// ThreadRow: the stored columns of one row of "threads" (the thread model
// adds its message list), and its row reader.

#include <cstdint>
#include <optional>

#include "xdb/sqlite/row.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::db::thread {

struct ThreadRow {
  std::int64_t id { 0 };
  std::int64_t conversation_id { 0 };
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  std::optional<xstd::SharedString> reasoning_effort;
  std::optional<std::int64_t> message_context_limit;
  std::optional<xstd::SharedString> system_prompt;
  std::optional<std::int64_t> output_token_limit;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;

  friend bool operator==(const ThreadRow&, const ThreadRow&) = default;
};

// Required ids, optional settings; a setting of another storage class stops
// the program.
ThreadRow thread_row_from_row(const xdb::sqlite::Row& row);

}  // namespace quorvel_ai_chat::db::thread
