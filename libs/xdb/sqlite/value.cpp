/*
 * Checked reads and in-place refills of the variant behind a Value. A read of the wrong class
 * panics instead of converting, so callers test storage_class() first, as Row does.
 */
#include "xdb/sqlite/value.h"

#include "xstd/panic.h"

namespace xdb::sqlite {

std::string_view storage_class_name(StorageClass storage_class) {
  switch (storage_class) {
    case StorageClass::Null: return "NULL";
    case StorageClass::Integer: return "INTEGER";
    case StorageClass::Real: return "REAL";
    case StorageClass::Text: return "TEXT";
    case StorageClass::Blob: return "BLOB";
  }
  // Reached only by a number outside the enumerators.
  return "NULL";
}

std::int64_t Value::integer() const {
  if (auto* v = std::get_if<std::int64_t>(&m_data)) return *v;
  xstd::panic("database value is not an integer");
}

double Value::real() const {
  if (auto* v = std::get_if<double>(&m_data)) return *v;
  xstd::panic("database value is not a real");
}

const std::string& Value::text() const {
  if (auto* v = std::get_if<std::string>(&m_data)) return *v;
  xstd::panic("database value is not a text");
}

const Blob& Value::blob() const {
  if (auto* v = std::get_if<Blob>(&m_data)) return *v;
  xstd::panic("database value is not a blob");
}

// Either branch overwrites what was held, so references and views taken earlier from text() or
// blob() must not be used afterwards.
void Value::assign_text(std::string_view text) {
  if (auto* v = std::get_if<std::string>(&m_data)) {
    v->assign(text);
  } else {
    m_data.emplace<std::string>(text);
  }
}

void Value::assign_blob(const std::uint8_t* data, std::size_t size) {
  if (auto* v = std::get_if<Blob>(&m_data)) {
    v->bytes.assign(data, data + size);
  } else {
    // emplace returns the new, empty Blob, which is then filled directly with no temporary.
    m_data.emplace<Blob>().bytes.assign(data, data + size);
  }
}

}  // namespace xdb::sqlite
