/*
 * Checked access, lookup, insertion and deep comparison for a JSON value held in a variant. The
 * accessors panic when the value holds another kind, whereas find and size answer nullptr or 0 on
 * such a mismatch. An object is a plain vector of members, so lookup by key scans from the front
 * and a key may occur more than once. Equality recurses through arrays and objects and pairs
 * repeated keys by their rank among equal keys.
 */
#include "xjson/value.h"

#include "xstd/panic.h"

namespace xjson {

namespace {
// Being noreturn, it lets the accessors end in this call without a return statement after it.
[[noreturn]] void wrong_kind() { xstd::panic("xjson::Value accessed as a kind it does not hold"); }
}  // namespace

bool Value::as_bool() const {
  if (auto* b = std::get_if<bool>(&m_data)) return *b;
  wrong_kind();
}

std::uint64_t Value::as_u64() const {
  if (auto* n = std::get_if<std::uint64_t>(&m_data)) return *n;
  wrong_kind();
}

// Succeeds for negative integers from code: the constructor stores a signed 5 as Unsigned, so
// as_i64 on Value(5) panics and as_u64 is the one to call.
std::int64_t Value::as_i64() const {
  if (auto* n = std::get_if<std::int64_t>(&m_data)) return *n;
  wrong_kind();
}

// Integers above 2^53 may round: 9007199254740993 comes back as 9007199254740992.
double Value::as_f64() const {
  switch (kind()) {
    case Kind::Unsigned: return static_cast<double>(std::get<std::uint64_t>(m_data));
    case Kind::Signed: return static_cast<double>(std::get<std::int64_t>(m_data));
    case Kind::Float: return std::get<double>(m_data);
    default: wrong_kind();
  }
}

const std::string& Value::as_string() const {
  if (auto* s = std::get_if<std::string>(&m_data)) return *s;
  wrong_kind();
}

const Value::Array& Value::as_array() const {
  if (auto* a = std::get_if<Array>(&m_data)) return *a;
  wrong_kind();
}

Value::Array& Value::as_array() {
  if (auto* a = std::get_if<Array>(&m_data)) return *a;
  wrong_kind();
}

const Value::Object& Value::as_object() const {
  if (auto* o = std::get_if<Object>(&m_data)) return *o;
  wrong_kind();
}

Value::Object& Value::as_object() {
  if (auto* o = std::get_if<Object>(&m_data)) return *o;
  wrong_kind();
}

const Value* Value::find(std::string_view key) const {
  auto* o = std::get_if<Object>(&m_data);
  if (!o) return nullptr;
  for (const Member& m : *o)
    if (m.key == key) return &m.value;
  return nullptr;
}

// The cast gives back only the mutability that this non-const object already had.
Value* Value::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

// A null value does not turn into an object here; as_object panics. The returned reference points
// into the member vector, so inserting another new key may invalidate it.
Value& Value::insert(std::string key, Value value) {
  Object& o = as_object();
  for (Member& m : o) {
    if (m.key == key) {
      m.value = std::move(value);
      return m.value;
    }
  }
  o.push_back(Member { std::move(key), std::move(value) });
  return o.back().value;
}

void Value::push_back(Value value) { as_array().push_back(std::move(value)); }

std::size_t Value::size() const {
  if (auto* a = std::get_if<Array>(&m_data)) return a->size();
  if (auto* o = std::get_if<Object>(&m_data)) return o->size();
  return 0;
}

namespace {

// The `nth` member named `key` (counting from 0), or nullptr.
const Value* nth_member(const Value::Object& object, std::string_view key, std::size_t nth) {
  // The countdown runs on a key match alone, as && stops earlier otherwise. With nth 1 and keys a,
  // b, a, the first a lowers it to 0, b leaves it, and the second a is returned.
  for (const Member& m : object)
    if (m.key == key && nth-- == 0) return &m.value;
  return nullptr;
}

// Objects are equal when each key holds the same values in the same order,
// whatever the order of different keys: a repeated key pairs its first value
// with the other's first, its second with the second.
bool objects_equal(const Value::Object& x, const Value::Object& y) {
  if (x.size() != y.size()) return false;
  // Members up to the first differing key pair by position, which spares the search when both
  // objects share one order.
  std::size_t same_keys = 0;
  while (same_keys < x.size() && x[same_keys].key == y[same_keys].key) ++same_keys;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (i < same_keys) {
      if (!(x[i].value == y[i].value)) return false;
      continue;
    }
    std::size_t earlier = 0;
    // Counts from the start of x, as nth_member does in y, so the ranks agree. For x = a:1, b:2,
    // a:3 and y = a:1, a:3, b:2, the last a has one earlier and meets y's second a, 3.
    for (std::size_t j = 0; j < i; ++j) earlier += x[j].key == x[i].key;
    const Value* other = nth_member(y, x[i].key, earlier);
    if (!other || !(*other == x[i].value)) return false;
  }
  return true;
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  // An Unsigned 1 and a Float 1.0 are therefore unequal. Text offsets take no part in the
  // comparison.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.as_bool() == b.as_bool();
    case Value::Kind::Unsigned: return a.as_u64() == b.as_u64();
    case Value::Kind::Signed: return a.as_i64() == b.as_i64();
    case Value::Kind::Float: return a.as_f64() == b.as_f64();
    case Value::Kind::String: return a.as_string() == b.as_string();
    case Value::Kind::Array: return a.as_array() == b.as_array();
    case Value::Kind::Object: break;
  }
  return objects_equal(a.as_object(), b.as_object());
}

}  // namespace xjson
