#pragma once
// Test helpers: a migrated main database in a temporary folder, and short
// blocking queries over it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/xinit.h"
#include "testing/temp_dir.h"
#include "xdb/sqlite/pool.h"

namespace test_fixtures {

using xdb::sqlite::Connection;
using xdb::sqlite::Pool;
using xdb::sqlite::Row;
using xdb::sqlite::Sql;
using xdb::sqlite::Statement;
using xdb::sqlite::Value;

inline std::vector<Row> rows(Pool& pool, Statement statement) {
  auto result = pool.run_blocking([&](Connection& c) { return c.fetch_all(statement); });
  EXPECT_TRUE(result.ok()) << result.error().display_chain();
  return result.ok() ? std::move(result).value() : std::vector<Row>();
}

inline std::int64_t count(Pool& pool, Statement statement) {
  auto found = rows(pool, std::move(statement));
  if (found.size() != 1) return -1;
  return found[0].try_get_i64(found[0].column_name(0)).value().value_or(-1);
}

// The first column of the first row as text, "<null>" or "<no row>".
inline std::string first_text(Pool pool, const std::string& sql, std::int64_t id) {
  auto found = rows(pool, Statement(Sql::program_text(sql), {Value(id)}));
  if (found.empty()) return "<no row>";
  auto v = found[0].try_get_string(found[0].column_name(0)).value();
  return v ? *v : "<null>";
}

inline void exec(Pool& pool, Statement statement) {
  auto result = pool.run_blocking([&](Connection& c) { return c.execute(statement); });
  ASSERT_TRUE(result.ok()) << result.error().display_chain();
}

struct MigratedDb {
  testing_support::TempDir dir;
  Pool pool = quorvel_ai_chat::db::xinit(dir.path()).pool;
};

}  // namespace test_fixtures
