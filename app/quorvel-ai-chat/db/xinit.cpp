#include "db/xinit.h"

#include <fmt/format.h>

#include "app/app_folders.h"
#include "db/conversation/delete_temporary_conversations.h"
#include "db/migrate.h"
#include "scheduler/block_on.h"
#include "xdirs/xdirs.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace quorvel_ai_chat::db {

namespace {

constexpr const char* kTarget = "quorvel_ai_chat::db::xinit";

scheduler::Task<xstd::Result<main_db::MainDB>> open_and_migrate(std::filesystem::path path, xdb::InitOptions options) {
  auto opened = co_await xdb::init(path, options);
  auto pool = CO_TRY(std::move(opened));
  auto acquired = co_await pool.acquire();
  auto conn = CO_TRY(std::move(acquired));
  XLOG_DEBUG(kTarget, "migrate main db");
  auto migrated = co_await migrate::migrate_main_db(conn);
  CO_TRY(std::move(migrated));
  // Before anything of this run can make a conversation.
  auto last_id = co_await conn.run([](xdb::sqlite::Connection& c) { return conversation::last_conversation_id(c); });
  const std::int64_t cutoff = CO_TRY(std::move(last_id));
  conn.release();
  co_return main_db::MainDB { std::move(pool), cutoff };
}

}  // namespace

main_db::MainDB xinit() { return xinit(app::data_dir()); }

main_db::MainDB xinit(const std::filesystem::path& data_dir, const xdb::InitOptions& options) {
  XLOG_DEBUG(kTarget, "init main db");
  auto path = main_db::main_db_path(data_dir);
  std::error_code ec;
  xdirs::make_private_dir(data_dir, ec);
  if (!ec) xdirs::make_private_dir(path.parent_path(), ec);
  if (ec) xstd::panic("db dir should be created");
  auto db = scheduler::block_on(open_and_migrate(path, options));
  if (db.is_error()) xstd::panic(fmt::format("main db should be initialized: {}", db.error().display_chain()));
  return std::move(db).value();
}

}  // namespace quorvel_ai_chat::db
