#include "db/xinit.h"

#include <fmt/format.h>

#include "db/migrate.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace quorvel_ai_chat::db {

namespace {

constexpr const char* kTarget = "quorvel_ai_chat::db::xinit";

xstd::Result<xdb::sqlite::Pool> open_and_migrate(const std::filesystem::path& path, const xdb::InitOptions& options) {
  auto pool = TRY(xdb::init(path, options));
  auto conn = TRY(pool.acquire());
  XLOG_DEBUG(kTarget, "migrate main db");
  TRY(migrate::migrate_main_db(conn));
  conn.release();
  return pool;
}

}  // namespace

main_db::MainDB xinit(const std::filesystem::path& data_dir, const xdb::InitOptions& options) {
  XLOG_DEBUG(kTarget, "init main db");
  auto path = main_db::main_db_path(data_dir);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) xstd::panic("db dir should be created");
  auto pool = open_and_migrate(path, options);
  if (pool.is_error()) xstd::panic(fmt::format("main db should be initialized: {}", pool.error().display_chain()));
  return main_db::MainDB { std::move(pool).value() };
}

}  // namespace quorvel_ai_chat::db
