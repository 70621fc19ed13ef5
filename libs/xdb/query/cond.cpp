/*
 * Builds condition trees and renders them as SQL. Leaves come from ColumnExpr and share its
 * column, groups hold child conditions, and render walks the tree depth first. For each ? it
 * writes it pushes one value at the same moment, so placeholders and values stay in step across
 * nested conditions.
 */
#include "xdb/query/cond.h"

namespace xdb::query {

Cond Cond::all(std::vector<Cond> conditions) {
  Cond c;
  c.m_kind = Kind::All;
  c.m_children = std::move(conditions);
  return c;
}

Cond Cond::any(std::vector<Cond> conditions) {
  Cond c;
  c.m_kind = Kind::Any;
  c.m_children = std::move(conditions);
  return c;
}

void Cond::render(std::string& sql, std::vector<sqlite::Value>& values) const {
  switch (m_kind) {
    case Kind::Compare:
      sql += render_column(*m_column);
      sql += ' ';
      sql += m_op;
      sql += " ?";
      values.push_back(m_values.front());
      return;
    case Kind::In:
      sql += render_column(*m_column);
      sql += " IN (";
      // Three values give IN (?, ?, ?); none give IN (), which SQLite accepts and evaluates as
      // false.
      for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (i) sql += ", ";
        sql += '?';
        values.push_back(m_values[i]);
      }
      sql += ')';
      return;
    case Kind::IsNull:
      sql += render_column(*m_column) + " IS NULL";
      return;
    case Kind::IsNotNull:
      sql += render_column(*m_column) + " IS NOT NULL";
      return;
    case Kind::All:
    case Kind::Any: {
      if (m_children.empty()) {
        sql += m_kind == Kind::All ? "TRUE" : "FALSE";
        return;
      }
      const char* joiner = m_kind == Kind::All ? " AND " : " OR ";
      // The brackets keep an OR group whole inside an AND, as in a AND (b OR c); a single child
      // needs none.
      bool wrap = m_children.size() > 1;
      if (wrap) sql += '(';
      for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (i) sql += joiner;
        m_children[i].render(sql, values);
      }
      if (wrap) sql += ')';
      return;
    }
  }
}

// The operator goes into the text as it stands, so it must be SQL. A bound NULL makes no
// comparison true; is_null is the test for that.
Cond ColumnExpr::compare(const char* op, sqlite::Value value) const {
  Cond c;
  c.m_kind = Cond::Kind::Compare;
  c.m_column = m_column;
  c.m_op = op;
  c.m_values.push_back(std::move(value));
  return c;
}

Cond ColumnExpr::is_in(std::vector<sqlite::Value> values) const {
  Cond c;
  c.m_kind = Cond::Kind::In;
  c.m_column = m_column;
  c.m_values = std::move(values);
  return c;
}

Cond ColumnExpr::is_null() const {
  Cond c;
  c.m_kind = Cond::Kind::IsNull;
  c.m_column = m_column;
  return c;
}

Cond ColumnExpr::is_not_null() const {
  Cond c;
  c.m_kind = Cond::Kind::IsNotNull;
  c.m_column = m_column;
  return c;
}

}  // namespace xdb::query
