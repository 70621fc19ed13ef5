#include "db/main_db.h"

#include "scheduler/timer.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::db::main_db {

std::filesystem::path main_db_path(const std::filesystem::path& data_dir) { return data_dir / "db" / "main.sqlite"; }

xdb::sqlite::Pool pool(const loom::app::App& app) { return app.global<MainDB>().pool; }

std::int64_t last_conversation_id_at_open(const loom::app::App& app) {
  return app.global<MainDB>().last_conversation_id_at_open;
}

std::optional<LastWrites> last_writes(const loom::app::App& app) {
  if (!app.has_global<MainDB>()) return std::nullopt;
  return app.global<MainDB>().last_writes;
}

namespace {

// NOTE: the awaited task is made in a statement of its own (a g++ 12
// coroutine fault destroys temporaries of a co_await expression twice).
scheduler::Task<void> close_after_last_writes(xdb::sqlite::Pool db, LastWrites writes, const xruntime::AsyncRuntime& runtime,
                                              std::chrono::milliseconds limit) {
  writes.write_now();
  const auto until = std::chrono::steady_clock::now() + limit;
  while (writes.held() > 0 && std::chrono::steady_clock::now() < until) {
    co_await scheduler::timer(runtime.executor(), std::chrono::milliseconds(2));
  }
  auto closing = xruntime::spawn_runtime(runtime, [db]() mutable -> scheduler::Task<void> { co_await db.close(); });
  co_await closing;
}

}  // namespace

scheduler::Task<void> close_on_quit(loom::app::App& app, std::chrono::milliseconds limit) {
  const MainDB& main = app.global<MainDB>();
  // NOTE: only the runtime's executor is used, which is thread-safe.
  return close_after_last_writes(main.pool, main.last_writes, app.global<xruntime::AsyncRuntime>(), limit);
}

void register_close_on_quit(loom::app::App& app) {
  app.on_app_quit([](loom::app::App& app) { return close_on_quit(app); }).detach();
}

}  // namespace quorvel_ai_chat::db::main_db
