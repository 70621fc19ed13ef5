/*
 * Writes identifiers as SQL names: a"b becomes "a""b", and a column is prefixed with its table and
 * a dot when it has one.
 */
#include "xdb/query/iden.h"

namespace xdb::query {

std::string quote_iden(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string render_column(const ColumnRef& column) {
  if (!column.table) return quote_iden(column.column.text());
  return quote_iden(column.table->text()) + "." + quote_iden(column.column.text());
}

}  // namespace xdb::query
