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

// The schema brought up to date; the highest conversation id then.
scheduler::Task<xstd::Result<std::int64_t>> migrate_and_read_cutoff(xdb::sqlite::Pool& pool) {
  auto acquired = co_await pool.acquire();
  auto conn = CO_TRY(std::move(acquired));
  XLOG_DEBUG(kTarget, "migrate main db");
  auto migrated = co_await migrate::migrate_main_db(conn);
  CO_TRY(std::move(migrated));
  // Before anything of this run can make a conversation.
  auto last_id = co_await conn.run([](xdb::sqlite::Connection& c) { return conversation::last_conversation_id(c); });
  conn.release();
  co_return last_id;
}

scheduler::Task<xstd::Result<main_db::MainDB>> open_and_migrate(std::filesystem::path path, xdb::InitOptions options) {
  auto opened = co_await xdb::init(path, options);
  auto pool = CO_TRY(std::move(opened));
  auto cutoff = co_await migrate_and_read_cutoff(pool);
  if (cutoff.is_error()) {
    // Every connection closed before the error is told: the program ends
    // then, and no journal of this run stays beside the file.
    co_await pool.close();
    co_return std::move(cutoff).error();
  }
  co_return main_db::MainDB { std::move(pool), *cutoff };
}

}  // namespace

xstd::Result<main_db::MainDB> open_main_db(const std::filesystem::path& data_dir, const xdb::InitOptions& options) {
  XLOG_DEBUG(kTarget, "init main db");
  auto path = main_db::main_db_path(data_dir);
  for (const auto& dir : {data_dir, path.parent_path()}) {
    std::error_code ec;
    xdirs::make_private_dir(dir, ec);
    if (ec) return xstd::Error::from_errno(fmt::format("the folder {} cannot be made", dir.string()), ec.value());
  }
  return scheduler::block_on(open_and_migrate(path, options));
}

main_db::MainDB xinit() { return xinit(app::data_dir()); }

main_db::MainDB xinit(const std::filesystem::path& data_dir, const xdb::InitOptions& options) {
  auto db = open_main_db(data_dir, options);
  if (db.is_error()) xstd::panic(fmt::format("main db should be initialized: {}", db.error().display_chain()));
  return std::move(db).value();
}

}  // namespace quorvel_ai_chat::db
