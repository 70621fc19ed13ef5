#pragma once
// The statement builder for SQLite: INSERT, SELECT, UPDATE and DELETE built
// from identifiers, rendered with double-quoted names and ? placeholders,
// every value bound.
//
//   auto insert = Query::insert()
//                     .into_table(MessageIden::Table)
//                     .columns({ MessageIden::ThreadId, MessageIden::Role })
//                     .values({ thread_id, "User" })
//                     .returning_col(MessageIden::Id)
//                     .build();
//   // INSERT INTO "messages" ("thread_id", "role") VALUES (?, ?) RETURNING "id"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xdb/query/cond.h"
#include "xdb/query/iden.h"
#include "xdb/sqlite/statement.h"

namespace xdb::query {

namespace detail {
// Turns builder output into a Sql; the text holds only quoted identifiers,
// keywords and placeholders.
struct Render {
  static sqlite::Statement statement(std::string sql, std::vector<sqlite::Value> values) {
    return sqlite::Statement(sqlite::Sql(std::move(sql), sqlite::Sql::Trusted {}), std::move(values));
  }
};
}  // namespace detail

enum class Order { Asc, Desc };

class InsertStatement {
 public:
  InsertStatement& into_table(DynIden table);
  InsertStatement& columns(std::vector<DynIden> columns);
  // One row of values, as many as there are columns.
  InsertStatement& values(std::vector<sqlite::Value> row);
  InsertStatement& returning_col(DynIden column);
  sqlite::Statement build() const;

 private:
  std::optional<DynIden> m_table;
  std::vector<DynIden> m_columns;
  std::vector<std::vector<sqlite::Value>> m_rows;
  std::optional<DynIden> m_returning;
};

class SelectStatement {
 public:
  SelectStatement& columns(std::vector<ColumnRef> columns);
  SelectStatement& from(DynIden table);
  SelectStatement& and_where(Cond cond);
  SelectStatement& order_by(ColumnRef column, Order order);
  SelectStatement& limit(std::int64_t limit);
  sqlite::Statement build() const;

 private:
  std::vector<ColumnRef> m_columns;
  std::optional<DynIden> m_from;
  std::vector<Cond> m_where;
  std::vector<std::pair<ColumnRef, Order>> m_order;
  std::optional<std::int64_t> m_limit;
};

class UpdateStatement {
 public:
  UpdateStatement& table(DynIden table);
  UpdateStatement& value(DynIden column, sqlite::Value value);
  UpdateStatement& and_where(Cond cond);
  sqlite::Statement build() const&;
  // The same, its values moved rather than copied (a message's whole text).
  sqlite::Statement build() &&;

 private:
  std::optional<DynIden> m_table;
  std::vector<std::pair<DynIden, sqlite::Value>> m_values;
  std::vector<Cond> m_where;
};

class DeleteStatement {
 public:
  DeleteStatement& from_table(DynIden table);
  DeleteStatement& and_where(Cond cond);
  sqlite::Statement build() const;

 private:
  std::optional<DynIden> m_table;
  std::vector<Cond> m_where;
};

struct Query {
  static InsertStatement insert() { return {}; }
  static SelectStatement select() { return {}; }
  static UpdateStatement update() { return {}; }
  static DeleteStatement delete_() { return {}; }
};

}  // namespace xdb::query
