/*
 * Turns the stored values of one result row into typed reads. A read by name finds its column with
 * index_of and passes the index to its _at form or, for a blob, straight to typed, which checks
 * presence, then NULL, then storage class. Three outcomes stay apart all the way up: an error, an
 * empty optional for NULL, and a value. No read converts between storage classes or changes the
 * row.
 */
#include "xdb/sqlite/row.h"

#include <fmt/format.h>

#include "xstd/string_utf.h"

namespace xdb::sqlite {

Row::Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
    : m_columns(std::move(columns)), m_values(std::move(values)) {}

namespace {

// Column names are a few bytes long: comparing them in place is several
// times cheaper than a library call per column, which a long read of many
// rows would pay for every lookup.
bool same_name(const std::string& column, std::string_view name) {
  // Equal lengths are what make indexing both texts by the same i below stay in range.
  if (column.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (column[i] != name[i]) return false;
  return true;
}

}  // namespace

// Scans from the left, so with columns id, name, id a lookup of "id" gives 0. The comparison is
// byte by byte, so case matters. The loop is bounded by the number of values, so the name list
// must be at least that long.
std::optional<std::size_t> Row::index_of(std::string_view name) const {
  const std::vector<std::string>& columns = *m_columns;
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    if (same_name(columns[i], name)) return i;
  }
  return std::nullopt;
}

// The pointer leads into m_values, so it must not be kept once the row is gone or has been
// refilled.
const Value* Row::find(std::string_view name) const {
  auto index = index_of(name);
  return index ? &m_values[*index] : nullptr;
}

xstd::Result<const Value*> Row::typed(std::optional<std::size_t> index, std::string_view name, StorageClass accepted,
                                      std::string_view sql_type) const {
  // The range check covers an index kept by the caller that does not fit this row; it fails just
  // as a missing name does.
  if (!index || *index >= m_values.size()) return xstd::error(fmt::format("no column found for name: {}", name));
  const Value* value = &m_values[*index];
  // NULL has a storage class of its own, so this must come before the class check, or a NULL would
  // be reported as a mismatch.
  if (value->is_null()) return static_cast<const Value*>(nullptr);
  if (value->storage_class() != accepted) {
    return xstd::error(fmt::format("error occurred while decoding column \"{}\": mismatched types; expected {}, found {}",
                                   name, sql_type, storage_class_name(value->storage_class())));
  }
  return value;
}

xstd::Result<std::optional<bool>> Row::try_get_bool_at(std::optional<std::size_t> index, std::string_view name) const {
  const Value* value = TRY(typed(index, name, StorageClass::Integer, "BOOLEAN"));
  if (!value) return std::optional<bool>();
  return std::optional<bool>(value->integer() != 0);
}

xstd::Result<std::optional<std::int64_t>> Row::try_get_i64_at(std::optional<std::size_t> index, std::string_view name) const {
  const Value* value = TRY(typed(index, name, StorageClass::Integer, "INTEGER"));
  if (!value) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(value->integer());
}

xstd::Result<std::optional<double>> Row::try_get_f64_at(std::optional<std::size_t> index, std::string_view name) const {
  const Value* value = TRY(typed(index, name, StorageClass::Real, "REAL"));
  if (!value) return std::optional<double>();
  return std::optional<double>(value->real());
}

xstd::Result<std::optional<std::string_view>> Row::try_get_str_at(std::optional<std::size_t> index,
                                                                  std::string_view name) const {
  const Value* value = TRY(typed(index, name, StorageClass::Text, "TEXT"));
  if (!value) return std::optional<std::string_view>();
  // Checked before the view is handed out; try_get_str and try_get_string both come through here
  // and rely on it.
  if (!xstd::string_utf::is_valid_utf8(value->text())) {
    return xstd::error(fmt::format("error occurred while decoding column \"{}\": invalid utf-8 sequence", name));
  }
  return std::optional<std::string_view>(value->text());
}

xstd::Result<std::optional<bool>> Row::try_get_bool(std::string_view name) const { return try_get_bool_at(index_of(name), name); }

xstd::Result<std::optional<std::int64_t>> Row::try_get_i64(std::string_view name) const {
  return try_get_i64_at(index_of(name), name);
}

xstd::Result<std::optional<double>> Row::try_get_f64(std::string_view name) const { return try_get_f64_at(index_of(name), name); }

xstd::Result<std::optional<std::string>> Row::try_get_string(std::string_view name) const {
  auto text = TRY(try_get_str(name));
  if (!text) return std::optional<std::string>();
  // The view is copied here, so the result may outlive the row.
  return std::optional<std::string>(*text);
}

xstd::Result<std::optional<std::string_view>> Row::try_get_str(std::string_view name) const {
  return try_get_str_at(index_of(name), name);
}

xstd::Result<std::optional<Blob>> Row::try_get_blob(std::string_view name) const {
  const Value* value = TRY(typed(index_of(name), name, StorageClass::Blob, "BLOB"));
  if (!value) return std::optional<Blob>();
  return std::optional<Blob>(value->blob());
}

}  // namespace xdb::sqlite
