#pragma once
// Value: one SQLite value, as bound to a statement parameter or read from a
// result column. The four storage classes plus NULL.
//
//   xdb::sqlite::Value id = std::int64_t { 7 };
//   xdb::sqlite::Value name = std::string("Pirate");
//   xdb::sqlite::Value none = xdb::sqlite::Value::null();

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace xdb::sqlite {

enum class StorageClass { Null, Integer, Real, Text, Blob };

// The SQL type name of a storage class, as failures name it.
std::string_view storage_class_name(StorageClass storage_class);

struct Blob {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const Blob&, const Blob&) = default;
};

class Value {
 public:
  Value() = default;  // NULL
  static Value null() { return Value(); }
  Value(std::nullptr_t) {}  // NOLINT: implicit NULL
  Value(std::int64_t v) : m_data(v) {}  // NOLINT
  Value(int v) : m_data(static_cast<std::int64_t>(v)) {}  // NOLINT
  // Booleans are stored as the integers 1 and 0.
  Value(bool v) : m_data(static_cast<std::int64_t>(v ? 1 : 0)) {}  // NOLINT
  Value(double v) : m_data(v) {}  // NOLINT
  Value(std::string v) : m_data(std::move(v)) {}  // NOLINT
  Value(std::string_view v) : m_data(std::string(v)) {}  // NOLINT
  Value(const char* v) : m_data(std::string(v)) {}  // NOLINT
  Value(Blob v) : m_data(std::move(v)) {}  // NOLINT
  // An absent optional is NULL.
  template <class T>
  Value(const std::optional<T>& v) {  // NOLINT
    if (v) *this = Value(*v);
  }
  template <class T>
  Value(std::optional<T>&& v) {  // NOLINT
    if (v) *this = Value(std::move(*v));
  }

  StorageClass storage_class() const { return static_cast<StorageClass>(m_data.index()); }
  bool is_null() const { return m_data.index() == 0; }

  // Accessors for a value of the matching class; anything else is a broken invariant.
  std::int64_t integer() const;
  double real() const;
  const std::string& text() const;
  const Blob& blob() const;

  // A text or blob set in place: the storage of a text or blob held
  // before is reused (a row read again and again allocates nothing).
  void assign_text(std::string_view text);
  void assign_blob(const std::uint8_t* data, std::size_t size);

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, Blob> m_data;
};

}  // namespace xdb::sqlite
