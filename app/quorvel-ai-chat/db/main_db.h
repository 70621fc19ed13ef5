#pragma once
// MainDB: the application global holding the pool of the main database
// "main.sqlite". Every database operation takes a clone of the pool handle
// through pool(app) (cheap: all clones refer to the same pool) and runs on
// the async I/O runtime.
//
//   auto db = quorvel_ai_chat::db::main_db::pool(app);
//   auto rows = co_await xruntime::spawn_runtime(runtime, [db]() mutable { return db.run(...); });
//
// At quit the database's hook first lets the last writes land (a stopped
// reply's last save: see db/last_writes.h), then closes the pool: no
// connection is handed out any more, idle ones close at once and leased
// ones when they come back.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "db/last_writes.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xdb/sqlite/pool.h"

namespace quorvel_ai_chat::db::main_db {

// How long the quit waits for the last writes before it closes the pool
// (within the application's wait for its quit hooks).
inline constexpr std::chrono::milliseconds kLastWritesLimit { 600 };

struct MainDB {
  xdb::sqlite::Pool pool;
  // The highest conversation id when the database opened: the temporary
  // conversations up to it are the ones earlier runs left behind.
  std::int64_t last_conversation_id_at_open { 0 };
  LastWrites last_writes {};
};

// "main.sqlite" in the folder "db" of the data folder.
std::filesystem::path main_db_path(const std::filesystem::path& data_dir);

// A clone of the MainDB global's pool; a missing global stops the program.
xdb::sqlite::Pool pool(const loom::app::App& app);

// The MainDB global's cut-off; a missing global stops the program.
std::int64_t last_conversation_id_at_open(const loom::app::App& app);

// The MainDB global's last writes; none without the global.
std::optional<LastWrites> last_writes(const loom::app::App& app);

// The quit hook: once the application's windows are gone (it starts when
// the quit awaits it), asks for the last writes now and waits for them, at
// most `limit`, then closes the pool on the async I/O runtime (the
// xruntime::AsyncRuntime global) and completes when the close has finished.
scheduler::Task<void> close_on_quit(loom::app::App& app, std::chrono::milliseconds limit = kLastWritesLimit);

// Registers close_on_quit as an app-quit hook for the life of the application.
void register_close_on_quit(loom::app::App& app);

}  // namespace quorvel_ai_chat::db::main_db
