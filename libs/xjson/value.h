#pragma once
// Value: a JSON value kept as received. Object members keep the order in
// which they arrived (and, inside a document being read, even repeated
// keys, so that the record reader can refuse a repeated field).
//
//   xjson::Value v = xjson::Value::object();
//   v.insert("name", "quorvel");
//   v.insert("sizes", xjson::Value::Array{1, 2});
//   if (const xjson::Value* n = v.find("name")) use(n->as_string());
//
// Numbers keep their kind: unsigned and signed integers and floats, as a
// JSON reader without arbitrary precision holds them.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace xjson {

struct Member;

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };
  using Array = std::vector<Value>;
  using Object = std::vector<Member>;

  // NOTE: the constructors are defined after Member, which the variant
  // needs complete (clang checks it where they stand).
  Value();
  Value(std::nullptr_t);  // NOLINT: implicit by design
  Value(bool b);  // NOLINT
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I n);  // NOLINT
  Value(double d);  // NOLINT
  Value(float f);  // NOLINT
  Value(std::string s);  // NOLINT
  Value(std::string_view s);  // NOLINT
  Value(const char* s);  // NOLINT
  Value(Array a);  // NOLINT
  Value(Object o);  // NOLINT

  static Value array();
  static Value object();

  Kind kind() const { return static_cast<Kind>(m_data.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  // Accessors of the held kind; calling one for another kind is a broken
  // invariant (check kind() first).
  bool as_bool() const;
  std::uint64_t as_u64() const;
  std::int64_t as_i64() const;
  double as_f64() const;  // any number, converted
  const std::string& as_string() const;
  const Array& as_array() const;
  Array& as_array();
  const Object& as_object() const;
  Object& as_object();

  // The first member named `key` of an object; nullptr when absent or when
  // this is not an object.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // Sets `key` (replacing the first member of that name) on an object.
  Value& insert(std::string key, Value value);
  // Appends to an array.
  void push_back(Value value);
  std::size_t size() const;  // elements or members; 0 for scalars

  // Equal kinds and contents. Objects compare by key regardless of the order
  // of different keys; the values of a repeated key compare in order.
  friend bool operator==(const Value& a, const Value& b);

  // Where the value stood in the text it was read from (byte offsets of its
  // first byte and one past its last); both 0 for values built in code.
  std::uint32_t begin_offset() const { return m_begin; }
  std::uint32_t end_offset() const { return m_end; }
  void set_offsets(std::uint32_t begin, std::uint32_t end) {
    m_begin = begin;
    m_end = end;
  }

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> m_data;
  std::uint32_t m_begin { 0 };
  std::uint32_t m_end { 0 };
};

struct Member {
  std::string key;
  Value value;
  // One past the closing quote of the key in the text it was read from.
  std::uint32_t key_end { 0 };
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : m_data(b) {}
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
inline Value::Value(I n) {
  if constexpr (std::is_signed_v<I>) {
    if (n < 0)
      m_data = static_cast<std::int64_t>(n);
    else
      m_data = static_cast<std::uint64_t>(n);
  } else {
    m_data = static_cast<std::uint64_t>(n);
  }
}
inline Value::Value(double d) : m_data(d) {}
inline Value::Value(float f) : m_data(static_cast<double>(f)) {}
inline Value::Value(std::string s) : m_data(std::move(s)) {}
inline Value::Value(std::string_view s) : m_data(std::string(s)) {}
inline Value::Value(const char* s) : m_data(std::string(s)) {}
inline Value::Value(Array a) : m_data(std::move(a)) {}
inline Value::Value(Object o) : m_data(std::move(o)) {}
inline Value Value::array() { return Value(Array {}); }
inline Value Value::object() { return Value(Object {}); }

}  // namespace xjson
