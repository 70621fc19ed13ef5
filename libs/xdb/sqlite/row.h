#pragma once
// Row: one result row, its values copied out of SQLite, its columns found by
// name. The typed reads give NULL as an absent value and fail with the
// driver's description when the column is missing, the stored value has
// another storage class, or a text is not valid UTF-8. Callers decide how
// strong a read is (see the application's row helpers).
//
//   auto id = TRY(row.try_get_i64("id"));   // std::optional<std::int64_t>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xdb/sqlite/value.h"
#include "xstd/result.h"

namespace xdb::sqlite {

class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values);

  std::size_t size() const { return m_values.size(); }
  const std::string& column_name(std::size_t index) const { return (*m_columns)[index]; }
  const Value& value(std::size_t index) const { return m_values[index]; }
  // The value of the first column with exactly this name, or null.
  const Value* find(std::string_view name) const;
  // The index of that column.
  std::optional<std::size_t> index_of(std::string_view name) const;

  // A flag: an INTEGER, true when not 0.
  xstd::Result<std::optional<bool>> try_get_bool(std::string_view name) const;
  // An INTEGER.
  xstd::Result<std::optional<std::int64_t>> try_get_i64(std::string_view name) const;
  // A REAL only; an INTEGER value is a mismatch.
  xstd::Result<std::optional<double>> try_get_f64(std::string_view name) const;
  // A TEXT holding valid UTF-8.
  xstd::Result<std::optional<std::string>> try_get_string(std::string_view name) const;
  // The same, as a view into this row (valid while the row lives): no copy.
  xstd::Result<std::optional<std::string_view>> try_get_str(std::string_view name) const;
  // A BLOB.
  xstd::Result<std::optional<Blob>> try_get_blob(std::string_view name) const;

  // The same reads of a column found once with index_of, for the many rows
  // of one query; `name` words the errors, and no index fails as a missing
  // column does.
  xstd::Result<std::optional<bool>> try_get_bool_at(std::optional<std::size_t> index, std::string_view name) const;
  xstd::Result<std::optional<std::int64_t>> try_get_i64_at(std::optional<std::size_t> index, std::string_view name) const;
  xstd::Result<std::optional<double>> try_get_f64_at(std::optional<std::size_t> index, std::string_view name) const;
  xstd::Result<std::optional<std::string_view>> try_get_str_at(std::optional<std::size_t> index, std::string_view name) const;

 private:
  friend class Connection;  // fills a reused row in place (Connection::for_each_row)
  xstd::Result<const Value*> typed(std::optional<std::size_t> index, std::string_view name, StorageClass accepted,
                                   std::string_view sql_type) const;

  std::shared_ptr<const std::vector<std::string>> m_columns;
  std::vector<Value> m_values;
};

}  // namespace xdb::sqlite
