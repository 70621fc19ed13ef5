#pragma once
// Schema statements of the builder: CREATE TABLE, ALTER TABLE ... ADD
// COLUMN and CREATE INDEX, rendered for SQLite as the migration steps store
// them: identifiers in double quotes, single blanks, a blank inside the
// parentheses of a column list, column constraints in the order given, no
// terminating semicolon. They carry no values.
//
//   Table::create().table(PromptIden::Table).if_not_exists()
//       .col(ColumnDef(PromptIden::Id).integer().not_null().primary_key().auto_increment())
//       .to_string();

#include <optional>
#include <string>
#include <vector>

#include "xdb/query/iden.h"

namespace xdb::query {

class ColumnDef {
 public:
  explicit ColumnDef(DynIden name) : m_name(std::move(name)) {}

  ColumnDef& integer() { return type("integer"); }
  ColumnDef& string() { return type("varchar"); }
  ColumnDef& double_() { return type("double"); }
  ColumnDef& boolean() { return type("boolean"); }
  // A declared type the builder has no name for ("datetime_text").
  ColumnDef& custom(std::string type_name) { return type(std::move(type_name)); }
  ColumnDef& not_null() { return push("NOT NULL"); }
  ColumnDef& primary_key() { return push("PRIMARY KEY"); }
  ColumnDef& auto_increment() { return push("AUTOINCREMENT"); }
  ColumnDef& default_current_timestamp() { return push("DEFAULT CURRENT_TIMESTAMP"); }

  std::string to_string() const;

 private:
  ColumnDef& type(std::string name) {
    m_type = std::move(name);
    return *this;
  }
  ColumnDef& push(std::string constraint) {
    m_constraints.push_back(std::move(constraint));
    return *this;
  }

  DynIden m_name;
  std::string m_type;
  std::vector<std::string> m_constraints;
};

enum class ForeignKeyAction { Cascade, SetNull, Restrict, NoAction };

class ForeignKey {
 public:
  ForeignKey& from(DynIden table, DynIden column);
  ForeignKey& to(DynIden table, DynIden column);
  ForeignKey& on_delete(ForeignKeyAction action);
  ForeignKey& on_update(ForeignKeyAction action);

  std::string to_string() const;

 private:
  std::optional<DynIden> m_from_column;
  std::optional<DynIden> m_to_table;
  std::optional<DynIden> m_to_column;
  std::optional<ForeignKeyAction> m_on_delete;
  std::optional<ForeignKeyAction> m_on_update;
};

class TableCreateStatement {
 public:
  TableCreateStatement& table(DynIden table);
  TableCreateStatement& if_not_exists();
  TableCreateStatement& col(ColumnDef column);
  TableCreateStatement& foreign_key(ForeignKey key);
  std::string to_string() const;

 private:
  std::optional<DynIden> m_table;
  bool m_if_not_exists { false };
  std::vector<ColumnDef> m_columns;
  std::vector<ForeignKey> m_foreign_keys;
};

class TableAlterStatement {
 public:
  TableAlterStatement& table(DynIden table);
  TableAlterStatement& add_column(ColumnDef column);
  std::string to_string() const;

 private:
  std::optional<DynIden> m_table;
  std::optional<ColumnDef> m_column;
};

class IndexCreateStatement {
 public:
  // Index names are the program's own constants.
  IndexCreateStatement& name(std::string name);
  IndexCreateStatement& table(DynIden table);
  IndexCreateStatement& col(DynIden column);
  std::string to_string() const;

 private:
  std::string m_name;
  std::optional<DynIden> m_table;
  std::vector<DynIden> m_columns;
};

struct Table {
  static TableCreateStatement create() { return {}; }
  static TableAlterStatement alter() { return {}; }
};

struct Index {
  static IndexCreateStatement create() { return {}; }
};

}  // namespace xdb::query
