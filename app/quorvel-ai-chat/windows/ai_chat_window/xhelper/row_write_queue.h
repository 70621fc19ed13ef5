#pragma once
// The chat window's row writes, one after another for each row: a write of
// a thread or conversation row waits until the row's previous write has
// ended, so the value stored last is the value set last (writes started
// independently may finish in any order and leave an older value). While a
// write waits, a later one of the same columns takes its place, and a
// whole-row write takes the place of every waiting write of its row (it
// carries their values too): a slider drag stores its last value in a few
// statements. Each caller's task ends with the result of the statement
// that stored its value.
//
//   auto done = queue_row_write(app, {RowTable::Threads, id}, RowWrite {kAllColumns, statement});
//   loom::app::task_detach_and_log_err(app, std::move(done));

#include <cstdint>
#include <functional>

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::row_write_queue {

enum class RowTable : std::uint8_t { Threads, Conversations };

struct RowKey {
  RowTable table { RowTable::Threads };
  std::int64_t id { 0 };
  friend auto operator<=>(const RowKey&, const RowKey&) = default;
};

// Which columns a write sets: waiting writes of the same set are replaced;
// kAllColumns replaces every waiting write of the row.
using ColumnSet = std::uint8_t;
inline constexpr ColumnSet kAllColumns = 0;

struct RowWrite {
  ColumnSet columns { kAllColumns };
  // Runs on a pooled connection's worker: plain values only.
  std::function<xstd::Result<void>(xdb::sqlite::Connection&)> statement;
};

// Queues the write on the MainDB pool; main thread only.
scheduler::Task<xstd::Result<void>> queue_row_write(loom::app::App& app, RowKey key, RowWrite write);

struct RowWriteCounts {
  // Statements handed to the database so far.
  std::uint64_t executed { 0 };
  // Writes running or waiting.
  std::size_t pending { 0 };
};
RowWriteCounts row_write_counts(loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::row_write_queue
