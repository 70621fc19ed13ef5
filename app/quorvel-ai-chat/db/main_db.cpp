#include "db/main_db.h"

#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::db::main_db {

std::filesystem::path main_db_path(const std::filesystem::path& data_dir) { return data_dir / "db" / "main.sqlite"; }

xdb::sqlite::Pool pool(const loom::app::App& app) { return app.global<MainDB>().pool; }

std::int64_t last_conversation_id_at_open(const loom::app::App& app) {
  return app.global<MainDB>().last_conversation_id_at_open;
}

scheduler::Task<void> close_on_quit(loom::app::App& app) {
  auto db = pool(app);
  // NOTE: only the runtime's executor is used, which is thread-safe; the
  // global itself is not changed, so it is not marked changed either.
  auto& runtime = const_cast<xruntime::AsyncRuntime&>(app.global<xruntime::AsyncRuntime>());
  return xruntime::spawn_runtime(runtime, [db]() mutable -> scheduler::Task<void> { co_await db.close(); });
}

void register_close_on_quit(loom::app::App& app) {
  app.on_app_quit([](loom::app::App& app) { return close_on_quit(app); }).detach();
}

}  // namespace quorvel_ai_chat::db::main_db
