#include "xdb/init.h"

#include <fmt/format.h>

#include "xdb/sqlite/connection.h"
#include "xstd/string_utf.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace xdb {

namespace {

xstd::Result<void> create_database(const std::string& path, std::chrono::milliseconds busy_timeout) {
  sqlite::ConnectOptions options;
  options.filename = path;
  options.create_if_missing = true;
  options.journal_mode = sqlite::JournalMode::Wal;
  options.busy_timeout = busy_timeout;
  TRY(sqlite::Connection::open(options));
  return xstd::ok();
}

}  // namespace

scheduler::Task<xstd::Result<sqlite::Pool>> init(std::filesystem::path db_path, InitOptions options) {
  XLOG_DEBUG("xdb::init", "xdb::init");
  const std::string path = db_path.native();
  if (!xstd::string_utf::is_valid_utf8(path)) xstd::panic("db path should be converted to str");

  std::error_code ec;
  bool exists = std::filesystem::exists(db_path, ec) && !ec;
  if (exists) {
    XLOG_DEBUG("xdb::init", "db is already present: db_path={}", path);
  } else {
    XLOG_DEBUG("xdb::init", "db is being created: db_path={}", path);
    auto created = create_database(path, options.busy_timeout);
    if (created.is_error()) co_return xstd::error(fmt::format("error: {}", created.error().display_chain()));
    XLOG_DEBUG("xdb::init", "db is created successfully");
  }

  sqlite::ConnectOptions connect;
  connect.filename = path;
  connect.foreign_keys = true;
  // NOTE: on every open, not only at creation: a start that died between
  // creating the file and switching it (or left it empty) would otherwise
  // stay in rollback-journal mode for good. On a WAL file it changes nothing.
  connect.journal_mode = sqlite::JournalMode::Wal;
  connect.busy_timeout = options.busy_timeout;
  co_return co_await sqlite::Pool::connect(std::move(connect), options.pool);
}

}  // namespace xdb
