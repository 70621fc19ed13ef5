#pragma once
// Sql and Statement: the only ways a text reaches SQLite as SQL.
//
// A Sql is either a string literal of the program, or a text the statement
// builder rendered from identifiers, or (for the migration runner) a step
// text the program itself made. Runtime texts of users, models or files can
// never become a Sql: they travel as bound Values of a Statement.
//
//   Statement s(Sql("SELECT \"id\" FROM \"prompts\" WHERE \"id\" = ?"), { std::int64_t { 3 } });

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xdb/sqlite/value.h"

namespace xdb::query::detail {
struct Render;
}

namespace xdb::sqlite {

class Sql {
 public:
  // A string literal of the program.
  // NOTE: taking a character array (not a pointer or a std::string) keeps
  // texts built at run time out.
  template <std::size_t N>
  Sql(const char (&literal)[N]) : m_text(literal, N - 1) {}  // NOLINT: implicit by design

  // A text made by this program from its own constants only (migration step
  // texts). Never pass text that came from outside the program.
  static Sql program_text(std::string text) { return Sql(std::move(text), Trusted {}); }

  const std::string& text() const { return m_text; }

 private:
  struct Trusted {};
  Sql(std::string text, Trusted) : m_text(std::move(text)) {}
  friend struct xdb::query::detail::Render;

  std::string m_text;
};

struct Statement {
  Statement(Sql sql, std::vector<Value> values = {}) : sql(std::move(sql)), values(std::move(values)) {}  // NOLINT

  Sql sql;
  std::vector<Value> values;
};

// What an executed statement changed.
struct ExecResult {
  std::int64_t rows_affected { 0 };
  std::int64_t last_insert_rowid { 0 };
};

}  // namespace xdb::sqlite
