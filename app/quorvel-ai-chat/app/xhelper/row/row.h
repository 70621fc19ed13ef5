#pragma once
// Typed column reads of one result row, by the column's identifier, in three
// strengths:
//   required (get_*):            NULL gives 0 / false / "", a failure stops the program;
//   optional (try_get_option_*): NULL gives absent, a failure stops the program;
//   tolerant (get_*_ok):         NULL gives 0 / false / "", a failure gives absent.
// Failures are a missing column, a value of another storage class, or a text
// that is not valid UTF-8; the schema does not let them arise, so the strong
// reads treat them as broken invariants.
//
//   std::int64_t id = row::get_i64(r, MessageIden::Id);
//   auto name = row::option_string_into_shared_string(row::try_get_option_string(r, ConversationIden::Name));

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xdb/query/iden.h"
#include "xdb/sqlite/row.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::app::xhelper::row {

using xdb::sqlite::Row;

// A column found once in a query's first row and read in all of them: a
// long read then looks no names up per row. Reads through it are the same
// reads as by name.
struct Column {
  std::optional<std::size_t> index;
  std::string_view name;
};
Column column(const Row& row, std::string_view name);
template <xdb::query::IdenEnum E>
Column column(const Row& row, E iden) {
  return column(row, iden_text(iden));
}

std::int64_t get_i64(const Row& row, const Column& column);
// The required text read as a view into the row.
std::string_view get_str(const Row& row, const Column& column);
std::optional<std::string_view> get_str_ok(const Row& row, const Column& column);
std::optional<bool> get_bool_ok(const Row& row, const Column& column);
std::optional<std::int64_t> get_i64_ok(const Row& row, const Column& column);

std::int64_t get_i64(const Row& row, std::string_view column);
std::string get_string(const Row& row, std::string_view column);
std::optional<std::string> get_string_ok(const Row& row, std::string_view column);
// The tolerant read as a view into the row, for a text only looked at.
std::optional<std::string_view> get_str_ok(const Row& row, std::string_view column);
std::optional<bool> get_bool_ok(const Row& row, std::string_view column);
std::optional<std::int64_t> get_i64_ok(const Row& row, std::string_view column);
std::optional<bool> try_get_option_bool(const Row& row, std::string_view column);
std::optional<std::int64_t> try_get_option_i64(const Row& row, std::string_view column);
std::optional<double> try_get_option_f64(const Row& row, std::string_view column);
std::optional<std::string> try_get_option_string(const Row& row, std::string_view column);

std::optional<xstd::SharedString> option_string_into_shared_string(std::optional<std::string> text);
// The other way, for a statement: the text, or NULL when absent.
xdb::sqlite::Value text_or_null(const std::optional<xstd::SharedString>& text);

// The same reads, naming the column by its identifier.
template <xdb::query::IdenEnum E>
std::int64_t get_i64(const Row& row, E column) {
  return get_i64(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::string get_string(const Row& row, E column) {
  return get_string(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<std::string> get_string_ok(const Row& row, E column) {
  return get_string_ok(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<std::string_view> get_str_ok(const Row& row, E column) {
  return get_str_ok(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<bool> get_bool_ok(const Row& row, E column) {
  return get_bool_ok(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<std::int64_t> get_i64_ok(const Row& row, E column) {
  return get_i64_ok(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<bool> try_get_option_bool(const Row& row, E column) {
  return try_get_option_bool(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<std::int64_t> try_get_option_i64(const Row& row, E column) {
  return try_get_option_i64(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<double> try_get_option_f64(const Row& row, E column) {
  return try_get_option_f64(row, iden_text(column));
}
template <xdb::query::IdenEnum E>
std::optional<std::string> try_get_option_string(const Row& row, E column) {
  return try_get_option_string(row, iden_text(column));
}

}  // namespace quorvel_ai_chat::app::xhelper::row
