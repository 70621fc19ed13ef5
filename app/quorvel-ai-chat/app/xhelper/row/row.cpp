/*
 * Turns the row's reads, which can give a value, NULL or a failure, into the three strengths of
 * read that callers choose from. The required and optional reads go through must, which stops the
 * program on a failure; the tolerant ones go through tolerant, which turns a failure into an
 * absent value. The reads by Column and by name differ only in how the row finds the column.
 */
#include "app/xhelper/row/row.h"

#include <fmt/format.h>

#include "xstd/panic.h"

namespace quorvel_ai_chat::app::xhelper::row {

namespace {

// Takes the failure out of the result and nothing else: a NULL is still an empty optional
// afterwards, which the required reads fill with value_or and the optional reads hand on.
template <class T>
T must(xstd::Result<T> result) {
  if (result.is_error()) xstd::panic(fmt::format("row read failed: {}", result.error().display_chain()));
  return std::move(result).value();
}

template <class T>
std::optional<T> tolerant(xstd::Result<std::optional<T>> result, T empty) {
  if (result.is_error()) return std::nullopt;
  auto value = std::move(result).value();
  // An empty optional here is a NULL, and `empty` takes its place, so that absent means only a
  // failure to the caller: for a bool, NULL gives false and a missing column gives nullopt.
  return value ? std::move(value) : std::optional<T>(std::move(empty));
}

}  // namespace

// A missing column is not reported here but left to the reads. The name is kept as a view, so its
// text must outlive the Column.
Column column(const Row& row, std::string_view name) { return Column { row.index_of(name), name }; }

std::int64_t get_i64(const Row& row, const Column& c) { return must(row.try_get_i64_at(c.index, c.name)).value_or(0); }

std::string_view get_str(const Row& row, const Column& c) {
  return must(row.try_get_str_at(c.index, c.name)).value_or(std::string_view());
}

std::optional<std::string_view> get_str_ok(const Row& row, const Column& c) {
  return tolerant(row.try_get_str_at(c.index, c.name), std::string_view());
}

std::optional<bool> get_bool_ok(const Row& row, const Column& c) {
  return tolerant(row.try_get_bool_at(c.index, c.name), false);
}

std::optional<std::int64_t> get_i64_ok(const Row& row, const Column& c) {
  // The zero is spelled as int64_t because T is deduced from both arguments; a plain 0 would make
  // it int and not compile.
  return tolerant(row.try_get_i64_at(c.index, c.name), std::int64_t { 0 });
}

std::int64_t get_i64(const Row& row, std::string_view column) { return must(row.try_get_i64(column)).value_or(0); }

std::string get_string(const Row& row, std::string_view column) {
  return must(row.try_get_string(column)).value_or(std::string());
}

std::optional<std::string> get_string_ok(const Row& row, std::string_view column) {
  return tolerant(row.try_get_string(column), std::string());
}

std::optional<std::string_view> get_str_ok(const Row& row, std::string_view column) {
  return tolerant(row.try_get_str(column), std::string_view());
}

std::optional<bool> get_bool_ok(const Row& row, std::string_view column) { return tolerant(row.try_get_bool(column), false); }

std::optional<std::int64_t> get_i64_ok(const Row& row, std::string_view column) {
  return tolerant(row.try_get_i64(column), std::int64_t { 0 });
}

std::optional<bool> try_get_option_bool(const Row& row, std::string_view column) { return must(row.try_get_bool(column)); }

std::optional<std::int64_t> try_get_option_i64(const Row& row, std::string_view column) {
  // Without value_or, so that the caller can tell a stored 0 from NULL.
  return must(row.try_get_i64(column));
}

std::optional<double> try_get_option_f64(const Row& row, std::string_view column) { return must(row.try_get_f64(column)); }

std::optional<std::string> try_get_option_string(const Row& row, std::string_view column) {
  return must(row.try_get_string(column));
}

// Only an absent text becomes NULL; an empty one is passed as a text of length 0.
xdb::sqlite::Value text_or_null(const std::optional<xstd::SharedString>& text) {
  if (!text) return xdb::sqlite::Value::null();
  return xdb::sqlite::Value(text->view());
}

std::optional<xstd::SharedString> option_string_into_shared_string(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  // NOTE: a NULL column read tolerantly gives an empty text; a long read
  // meets it in nearly every row, and it needs no allocation.
  if (text->empty()) return xstd::SharedString();
  return xstd::SharedString(std::move(*text));
}

}  // namespace quorvel_ai_chat::app::xhelper::row
