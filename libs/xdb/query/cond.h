#pragma once
// Conditions of WHERE clauses. Every compared value is bound, never written
// into the text.
//
//   auto cond = Expr::col(MessageIden::Table, MessageIden::ThreadId).is_in({ 3, 4 });
//   auto both = Cond::all({ std::move(cond), Expr::col(MessageIden::Table, MessageIden::IsPinned).eq(true) });

#include <memory>
#include <string>
#include <vector>

#include "xdb/query/iden.h"
#include "xdb/sqlite/value.h"

namespace xdb::query {

class Cond {
 public:
  // Every condition holds (an empty list holds).
  static Cond all(std::vector<Cond> conditions);
  // Some condition holds (an empty list does not).
  static Cond any(std::vector<Cond> conditions);

  // Appends the text with ? placeholders and the values in order.
  void render(std::string& sql, std::vector<sqlite::Value>& values) const;

 private:
  friend class ColumnExpr;
  enum class Kind { Compare, In, IsNull, IsNotNull, All, Any };

  Kind m_kind { Kind::All };
  std::shared_ptr<const ColumnRef> m_column;
  std::string m_op;
  std::vector<sqlite::Value> m_values;
  std::vector<Cond> m_children;
};

class ColumnExpr {
 public:
  explicit ColumnExpr(ColumnRef column) : m_column(std::make_shared<const ColumnRef>(std::move(column))) {}

  Cond eq(sqlite::Value value) const { return compare("=", std::move(value)); }
  Cond ne(sqlite::Value value) const { return compare("<>", std::move(value)); }
  Cond lt(sqlite::Value value) const { return compare("<", std::move(value)); }
  Cond lte(sqlite::Value value) const { return compare("<=", std::move(value)); }
  Cond gt(sqlite::Value value) const { return compare(">", std::move(value)); }
  Cond gte(sqlite::Value value) const { return compare(">=", std::move(value)); }
  Cond is_in(std::vector<sqlite::Value> values) const;
  Cond is_null() const;
  Cond is_not_null() const;

 private:
  Cond compare(const char* op, sqlite::Value value) const;

  std::shared_ptr<const ColumnRef> m_column;
};

struct Expr {
  static ColumnExpr col(ColumnRef column) { return ColumnExpr(std::move(column)); }
  template <IdenEnum T, IdenEnum C>
  static ColumnExpr col(T table, C column) {
    return ColumnExpr(ColumnRef(DynIden(table), DynIden(column)));
  }
};

}  // namespace xdb::query
