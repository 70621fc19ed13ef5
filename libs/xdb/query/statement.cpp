/*
 * Gathers the parts of a statement through chained setters and renders them in build to text plus
 * a list of values. SQLite matches the nth ? with the nth value, so each build appends values in
 * the order in which their placeholders enter the text, and render_where continues the same text
 * and list. Parts a statement cannot do without are checked in build, which stops the program when
 * one is missing; an insert row's length is checked as it is added.
 */
#include "xdb/query/statement.h"

#include "xstd/panic.h"

namespace xdb::query {

namespace {

// No conditions leave the WHERE out, so the statement covers the whole table. Several are joined
// by Cond::all into one bracketed AND group: WHERE (a AND b).
void render_where(const std::vector<Cond>& where, std::string& sql, std::vector<sqlite::Value>& values) {
  if (where.empty()) return;
  sql += " WHERE ";
  if (where.size() == 1) {
    where.front().render(sql, values);
  } else {
    Cond::all(where).render(sql, values);
  }
}

const DynIden& statement_table(const std::optional<DynIden>& table) {
  if (!table) xstd::panic("a statement was built without its table");
  return *table;
}

}  // namespace

InsertStatement& InsertStatement::into_table(DynIden table) {
  m_table = std::move(table);
  return *this;
}

// Replaces the list, unlike SelectStatement::columns, which appends. Call it before values, which
// measures each row against the list as it is at that moment.
InsertStatement& InsertStatement::columns(std::vector<DynIden> columns) {
  m_columns = std::move(columns);
  return *this;
}

InsertStatement& InsertStatement::values(std::vector<sqlite::Value> row) {
  if (row.size() != m_columns.size()) xstd::panic("an insert row must hold one value per column");
  m_rows.push_back(std::move(row));
  return *this;
}

InsertStatement& InsertStatement::returning_col(DynIden column) {
  m_returning = std::move(column);
  return *this;
}

sqlite::Statement InsertStatement::build() const {
  if (m_rows.empty()) xstd::panic("an insert was built without values");
  std::string sql = "INSERT INTO " + quote_iden(statement_table(m_table).text()) + " (";
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    if (i) sql += ", ";
    sql += quote_iden(m_columns[i].text());
  }
  sql += ") VALUES ";
  std::vector<sqlite::Value> values;
  // Rows are written out one after another: two rows of two columns give VALUES (?, ?), (?, ?) and
  // four values, row by row.
  for (std::size_t r = 0; r < m_rows.size(); ++r) {
    if (r) sql += ", ";
    sql += '(';
    for (std::size_t i = 0; i < m_rows[r].size(); ++i) {
      if (i) sql += ", ";
      sql += '?';
      values.push_back(m_rows[r][i]);
    }
    sql += ')';
  }
  // RETURNING makes the insert yield rows, so the new column value is read with a fetch call
  // rather than execute.
  if (m_returning) sql += " RETURNING " + quote_iden(m_returning->text());
  return detail::Render::statement(std::move(sql), std::move(values));
}

SelectStatement& SelectStatement::columns(std::vector<ColumnRef> columns) {
  for (auto& c : columns) m_columns.push_back(std::move(c));
  return *this;
}

SelectStatement& SelectStatement::from(DynIden table) {
  m_from = std::move(table);
  return *this;
}

SelectStatement& SelectStatement::and_where(Cond cond) {
  m_where.push_back(std::move(cond));
  return *this;
}

SelectStatement& SelectStatement::order_by(ColumnRef column, Order order) {
  m_order.emplace_back(std::move(column), order);
  return *this;
}

SelectStatement& SelectStatement::limit(std::int64_t limit) {
  m_limit = limit;
  return *this;
}

sqlite::Statement SelectStatement::build() const {
  if (m_columns.empty()) xstd::panic("a select was built without columns");
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    if (i) sql += ", ";
    sql += render_column(m_columns[i]);
  }
  sql += " FROM " + quote_iden(statement_table(m_from).text());
  std::vector<sqlite::Value> values;
  render_where(m_where, sql, values);
  // The first term brings the keyword and later ones a comma: ORDER BY "a" ASC, "b" DESC. Earlier
  // calls sort first.
  for (std::size_t i = 0; i < m_order.size(); ++i) {
    sql += i ? ", " : " ORDER BY ";
    sql += render_column(m_order[i].first);
    sql += m_order[i].second == Order::Asc ? " ASC" : " DESC";
  }
  // The limit's ? follows those of the WHERE clause, so its value has to be pushed last. SQLite
  // returns no rows for 0 and takes a negative limit as none.
  if (m_limit) {
    sql += " LIMIT ?";
    values.emplace_back(*m_limit);
  }
  return detail::Render::statement(std::move(sql), std::move(values));
}

UpdateStatement& UpdateStatement::table(DynIden table) {
  m_table = std::move(table);
  return *this;
}

UpdateStatement& UpdateStatement::value(DynIden column, sqlite::Value value) {
  m_values.emplace_back(std::move(column), std::move(value));
  return *this;
}

UpdateStatement& UpdateStatement::and_where(Cond cond) {
  m_where.push_back(std::move(cond));
  return *this;
}

// Builds from a copy, so this statement keeps its values and can be built again.
sqlite::Statement UpdateStatement::build() const& { return UpdateStatement(*this).build(); }

// Moves the assigned values out, so the statement should not be built again afterwards.
sqlite::Statement UpdateStatement::build() && {
  if (m_values.empty()) xstd::panic("an update was built without values");
  std::string sql = "UPDATE " + quote_iden(statement_table(m_table).text()) + " SET ";
  std::vector<sqlite::Value> values;
  values.reserve(m_values.size());
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    if (i) sql += ", ";
    sql += quote_iden(m_values[i].first.text()) + " = ?";
    values.push_back(std::move(m_values[i].second));
  }
  // Comes after the SET values are in the list: one assignment and one compared column give SET
  // "x" = ? WHERE "y" = ? with x's value first.
  render_where(m_where, sql, values);
  return detail::Render::statement(std::move(sql), std::move(values));
}

DeleteStatement& DeleteStatement::from_table(DynIden table) {
  m_table = std::move(table);
  return *this;
}

DeleteStatement& DeleteStatement::and_where(Cond cond) {
  m_where.push_back(std::move(cond));
  return *this;
}

// Without a condition the statement deletes every row of the table.
sqlite::Statement DeleteStatement::build() const {
  std::string sql = "DELETE FROM " + quote_iden(statement_table(m_table).text());
  std::vector<sqlite::Value> values;
  render_where(m_where, sql, values);
  return detail::Render::statement(std::move(sql), std::move(values));
}

}  // namespace xdb::query
