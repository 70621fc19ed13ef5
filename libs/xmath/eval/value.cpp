/*
 * Implements the values' shared behaviour: naming their types, comparing them, printing them, and
 * finding names in dictionaries, scopes and modules. Comparison and printing visit the variant and
 * recurse through arrays and dictionaries. A call's arguments form a small protocol: positional
 * ones are consumed through the cursor m_next, named ones are erased when taken, and finish,
 * called last, fails on whatever remains. Lookups return a pointer into the container, or null
 * when the name is absent, so the result is valid only until that container changes.
 */
#include "xmath/eval/value.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "xmath/eval/content_debug.h"

namespace xmath::eval {

namespace {
// Writes the shortest digits that read back as the same double. Whole numbers get ".0" so that a
// float never looks like an integer: 3 becomes "3.0". Text with an exponent, "inf" and "nan"
// contain one of the letters searched for and stay as they are.
std::string float_text(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}
}  // namespace

Value Value::array(Array items) { return Value(std::make_shared<const Array>(std::move(items))); }

// Indexed by the position of the held type in Value::Storage, so the names must follow the order
// of the variant's alternatives; inserting a type there means inserting its name here.
const char* Value::type_name() const {
  static constexpr const char* kNames[] {"none",   "auto",    "boolean", "integer",   "float",  "length",
                                         "angle",  "ratio",   "color",   "alignment", "string", "content",
                                         "array",  "dictionary", "arguments", "function", "module", "styles"};
  return kNames[v.index()];
}

const Value* Dict::find(std::string_view key) const {
  for (const auto& [name, value] : entries)
    if (name == key) return &value;
  return nullptr;
}

// Moves the value out but leaves its emptied slot in pos; only m_next tells which arguments are
// still to come.
std::optional<Value> Args::eat() {
  if (m_next >= pos.size()) return std::nullopt;
  return std::move(pos[m_next++]);
}

xstd::Result<Value> Args::expect(std::string_view what) {
  if (auto value = eat()) return std::move(*value);
  return xstd::error(fmt::format("missing argument: {}", what));
}

std::optional<Value> Args::take(std::string_view name) {
  for (auto it = named.begin(); it != named.end(); ++it)
    if (it->first == name) {
      // Moved out before the erase, which destroys the entry and invalidates the iterator.
      Value value = std::move(it->second);
      named.erase(it);
      return value;
    }
  return std::nullopt;
}

std::vector<Value> Args::rest() {
  std::vector<Value> out(std::make_move_iterator(pos.begin() + static_cast<std::ptrdiff_t>(m_next)),
                         std::make_move_iterator(pos.end()));
  // Marks the moved slots as consumed, so that a later finish succeeds and a second call returns
  // nothing.
  m_next = pos.size();
  return out;
}

// Named leftovers are reported first because they can be quoted by name.
xstd::Result<void> Args::finish() const {
  if (!named.empty()) return xstd::error(fmt::format("unexpected argument: {}", named.front().first));
  if (m_next < pos.size()) return xstd::error("unexpected argument");
  return {};
}

// Walks from this scope outward, so an inner variable hides an outer one of the same name.
const Value* Scope::find(std::string_view name) const {
  for (const Scope* scope = this; scope; scope = scope->parent)
    for (auto it = scope->vars.rbegin(); it != scope->vars.rend(); ++it)
      if (it->first == name) return &it->second;
  return nullptr;
}

// Looks only at this scope: a name already here is overwritten, while one in a parent is shadowed
// and keeps its value. The key is stored as a view, so its text must outlive the scope.
void Scope::define(std::string_view name, Value value) {
  for (auto& [key, slot] : vars)
    if (key == name) {
      slot = std::move(value);
      return;
    }
  vars.emplace_back(name, std::move(value));
}

// A binary search, so entries out of order could be missed.
const Value* Module::find(std::string_view name) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const auto& entry, std::string_view key) { return entry.first < key; });
  return it != entries.end() && it->first == name ? &it->second : nullptr;
}

bool values_equal(const Value& a, const Value& b) {
  // Integers and floats compare by number, so 1 equals 1.0. This has to precede the index test,
  // which makes values of different types unequal.
  if (const auto* x = a.get<std::int64_t>()) {
    if (const auto* y = b.get<double>()) return static_cast<double>(*x) == *y;
  }
  if (const auto* x = a.get<double>()) {
    if (const auto* y = b.get<std::int64_t>()) return *x == static_cast<double>(*y);
  }
  if (a.v.index() != b.v.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.v);
        if constexpr (std::is_same_v<T, std::shared_ptr<const Array>>) {
          if (x->size() != y->size()) return false;
          for (std::size_t i = 0; i < x->size(); ++i)
            if (!values_equal((*x)[i], (*y)[i])) return false;
          return true;
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const Dict>>) {
          if (x->entries.size() != y->entries.size()) return false;
          // The order of entries does not matter: (a: 1, b: 2) equals (b: 2, a: 1). With equal
          // sizes and unique keys, checking one direction is enough.
          for (const auto& [key, value] : x->entries) {
            const Value* other = y->find(key);
            if (!other || !values_equal(value, *other)) return false;
          }
          return true;
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const Args>> ||
                             std::is_same_v<T, std::shared_ptr<const Func>>) {
          // Compares the pointers: argument lists and functions are equal only when they are the
          // same object.
          return x == y;
        } else if constexpr (std::is_same_v<T, Styles>) {
          // Styles are unequal even to themselves.
          return false;
        } else {
          return x == y;
        }
      },
      a.v);
}

// Builds the text recursively, with floats always showing a fraction: the ratio 0.5 prints as
// "50.0%".
std::string repr(const Value& value) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, NoneValue>) return "none";
        else if constexpr (std::is_same_v<T, AutoValue>) return "auto";
        else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(x);
        else if constexpr (std::is_same_v<T, double>) return float_text(x);
        else if constexpr (std::is_same_v<T, Length>) return length_text(x);
        else if constexpr (std::is_same_v<T, Angle>) return float_text(x.deg) + "deg";
        else if constexpr (std::is_same_v<T, Ratio>) return float_text(x.value * 100) + "%";
        else if constexpr (std::is_same_v<T, Rgba8>) return "rgb(\"" + rgba_text(x) + "\")";
        else if constexpr (std::is_same_v<T, HAlign>) return x == HAlign::Left ? "left" : x == HAlign::Right ? "right" : "center";
        else if constexpr (std::is_same_v<T, std::string>) return quoted(x);
        else if constexpr (std::is_same_v<T, Content>) return debug_form(x);
        else if constexpr (std::is_same_v<T, std::shared_ptr<const Array>>) {
          std::string out = "(";
          for (std::size_t i = 0; i < x->size(); ++i) {
            if (i) out += ", ";
            out += repr((*x)[i]);
          }
          // The trailing comma sets a one-item array apart from a parenthesised value: "(1,)"
          // against "(1)".
          if (x->size() == 1) out += ",";
          return out + ")";
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const Dict>>) {
          // An empty dictionary needs its own form, since "()" is what an empty array prints.
          if (x->entries.empty()) return "(:)";
          std::string out = "(";
          for (std::size_t i = 0; i < x->entries.size(); ++i) {
            if (i) out += ", ";
            out += x->entries[i].first + ": " + repr(x->entries[i].second);
          }
          return out + ")";
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const Args>>) return "arguments(..)";
        else if constexpr (std::is_same_v<T, std::shared_ptr<const Func>>) return x->name.empty() ? "(..) => .." : std::string(x->name);
        else if constexpr (std::is_same_v<T, const Module*>) return "<module " + std::string(x->name) + ">";
        else return "styles";
      },
      value.v);
}

}  // namespace xmath::eval
