/*
 * Collects the parts of schema statements through chained setters and joins them into SQL text in
 * to_string. The setters check nothing; a missing table, column or index name shows up when the
 * text is rendered, and stops the program there. Column definitions and foreign keys render
 * themselves, and the table statements place those pieces into their own text. Names pass through
 * quote_iden, while types and constraints are written as given.
 */
#include "xdb/query/schema.h"

#include "xstd/panic.h"

namespace xdb::query {

namespace {

const char* action_text(ForeignKeyAction action) {
  switch (action) {
    case ForeignKeyAction::Cascade: return "CASCADE";
    case ForeignKeyAction::SetNull: return "SET NULL";
    case ForeignKeyAction::Restrict: return "RESTRICT";
    case ForeignKeyAction::NoAction: return "NO ACTION";
  }
  // Reached only by a value outside the enumeration; it names SQLite's default action.
  return "NO ACTION";
}

const DynIden& need(const std::optional<DynIden>& iden) {
  if (!iden) xstd::panic("a schema statement was built without its table");
  return *iden;
}

}  // namespace

// Constraints keep the order of the calls, and SQLite's grammar depends on it: AUTOINCREMENT has
// to follow PRIMARY KEY, as in "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT.
std::string ColumnDef::to_string() const {
  std::string out = quote_iden(m_name.text());
  if (!m_type.empty()) out += " " + m_type;
  for (const auto& constraint : m_constraints) out += " " + constraint;
  return out;
}

ForeignKey& ForeignKey::from(DynIden /*table*/, DynIden column) {
  // NOTE: inside CREATE TABLE the source table is the one being created.
  m_from_column = std::move(column);
  return *this;
}

ForeignKey& ForeignKey::to(DynIden table, DynIden column) {
  m_to_table = std::move(table);
  m_to_column = std::move(column);
  return *this;
}

ForeignKey& ForeignKey::on_delete(ForeignKeyAction action) {
  m_on_delete = action;
  return *this;
}

ForeignKey& ForeignKey::on_update(ForeignKeyAction action) {
  m_on_update = action;
  return *this;
}

// The two actions are optional, and one that was not set adds no clause. ON DELETE comes before ON
// UPDATE whatever the order of the calls.
std::string ForeignKey::to_string() const {
  if (!m_from_column || !m_to_table || !m_to_column) xstd::panic("a foreign key was built without its columns");
  std::string out = "FOREIGN KEY (" + quote_iden(m_from_column->text()) + ") REFERENCES " +
                    quote_iden(m_to_table->text()) + " (" + quote_iden(m_to_column->text()) + ")";
  if (m_on_delete) out += std::string(" ON DELETE ") + action_text(*m_on_delete);
  if (m_on_update) out += std::string(" ON UPDATE ") + action_text(*m_on_update);
  return out;
}

TableCreateStatement& TableCreateStatement::table(DynIden table) {
  m_table = std::move(table);
  return *this;
}

TableCreateStatement& TableCreateStatement::if_not_exists() {
  m_if_not_exists = true;
  return *this;
}

TableCreateStatement& TableCreateStatement::col(ColumnDef column) {
  m_columns.push_back(std::move(column));
  return *this;
}

TableCreateStatement& TableCreateStatement::foreign_key(ForeignKey key) {
  m_foreign_keys.push_back(std::move(key));
  return *this;
}

std::string TableCreateStatement::to_string() const {
  std::string out = "CREATE TABLE ";
  if (m_if_not_exists) out += "IF NOT EXISTS ";
  out += quote_iden(need(m_table).text()) + " ( ";
  // One flag serves both loops, so the first foreign key gets a comma after the last column.
  // Columns a and b with one key give ( a, b, FOREIGN KEY ... ); keys have to come last in
  // SQLite's grammar.
  bool first = true;
  for (const auto& column : m_columns) {
    if (!first) out += ", ";
    out += column.to_string();
    first = false;
  }
  for (const auto& key : m_foreign_keys) {
    if (!first) out += ", ";
    out += key.to_string();
    first = false;
  }
  out += " )";
  return out;
}

TableAlterStatement& TableAlterStatement::table(DynIden table) {
  m_table = std::move(table);
  return *this;
}

// The statement holds one column, so a second call replaces the first; SQLite adds one column per
// ALTER TABLE.
TableAlterStatement& TableAlterStatement::add_column(ColumnDef column) {
  m_column = std::move(column);
  return *this;
}

std::string TableAlterStatement::to_string() const {
  if (!m_column) xstd::panic("an alter statement was built without its column");
  return "ALTER TABLE " + quote_iden(need(m_table).text()) + " ADD COLUMN " + m_column->to_string();
}

IndexCreateStatement& IndexCreateStatement::name(std::string name) {
  m_name = std::move(name);
  return *this;
}

IndexCreateStatement& IndexCreateStatement::table(DynIden table) {
  m_table = std::move(table);
  return *this;
}

// Columns are indexed in the order of the calls, which decides what prefixes of the index a query
// can use.
IndexCreateStatement& IndexCreateStatement::col(DynIden column) {
  m_columns.push_back(std::move(column));
  return *this;
}

std::string IndexCreateStatement::to_string() const {
  if (m_name.empty() || m_columns.empty()) xstd::panic("an index was built without its name or columns");
  std::string out = "CREATE INDEX " + quote_iden(m_name) + " ON " + quote_iden(need(m_table).text()) + " (";
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    if (i) out += ", ";
    out += quote_iden(m_columns[i].text());
  }
  out += ")";
  return out;
}

}  // namespace xdb::query
