#pragma once
// The values the markup computes with: none, auto, booleans, integers,
// floats, lengths, angles, ratios, colours, alignments, strings, content,
// arrays, dictionaries, argument lists, functions, modules and the styles of
// a set rule. Values are immutable; arrays and the like are shared.
//
//   Value v = Value(std::int64_t {3});
//   v.type_name();  // "integer"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xmath/eval/content.h"
#include "xstd/result.h"

namespace xmath::syntax {
struct Node;
}

namespace xmath::eval {

class Evaluator;
struct Value;
struct Scope;
struct Module;

struct NoneValue {
  friend bool operator==(NoneValue, NoneValue) { return true; }
};
struct AutoValue {
  friend bool operator==(AutoValue, AutoValue) { return true; }
};
struct Angle {
  double deg { 0 };
  friend bool operator==(const Angle&, const Angle&) = default;
};
// 50% is 0.5.
struct Ratio {
  double value { 0 };
  friend bool operator==(const Ratio&, const Ratio&) = default;
};
// The text properties of a `set text(...)` rule, applied to what follows it.
struct Styles {
  std::optional<Length> size;
  std::optional<Rgba8> fill;
};

using Array = std::vector<Value>;
struct Dict;
struct Args;
struct Func;

struct Value {
  using Storage = std::variant<NoneValue, AutoValue, bool, std::int64_t, double, Length, Angle, Ratio, Rgba8, HAlign,
                               std::string, Content, std::shared_ptr<const Array>, std::shared_ptr<const Dict>,
                               std::shared_ptr<const Args>, std::shared_ptr<const Func>, const Module*, Styles>;
  Storage v;

  Value() : v(NoneValue {}) {}
  template <class T>
    requires std::is_constructible_v<Storage, T&&>
  Value(T&& value) : v(std::forward<T>(value)) {}  // NOLINT: values convert implicitly
  Value(const char*) = delete;

  static Value array(Array items);

  template <class T>
  const T* get() const {
    return std::get_if<T>(&v);
  }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  bool is_none() const { return is<NoneValue>(); }

  // "none", "integer", "content", ... as the error texts name types.
  const char* type_name() const;
};

struct Dict {
  std::vector<std::pair<std::string, Value>> entries;
  const Value* find(std::string_view key) const;
};

// A call's arguments: positional in order, named by name. The library's
// functions take them out one by one; what is left over is an error.
struct Args {
  std::vector<Value> pos;
  std::vector<std::pair<std::string, Value>> named;

  // The next positional argument, if any.
  std::optional<Value> eat();
  // The next positional argument, or the error "missing argument: `what`".
  xstd::Result<Value> expect(std::string_view what);
  // The named argument, taken out.
  std::optional<Value> take(std::string_view name);
  // Every positional argument not taken yet.
  std::vector<Value> rest();
  // Fails on anything not taken.
  xstd::Result<void> finish() const;

  std::size_t m_next { 0 };
};

using NativeFn = xstd::Result<Value> (*)(Evaluator& ev, Args& args);

// A built-in function, or a closure over the scope it was made in.
struct Func {
  std::string_view name;
  NativeFn native { nullptr };
  const syntax::Node* closure { nullptr };
  // Owned by the evaluation, which outlives every value it makes.
  Scope* captured { nullptr };
};

// Variables of one block, a closure call or the file; lookups go outward.
struct Scope {
  Scope* parent { nullptr };
  std::vector<std::pair<std::string_view, Value>> vars;

  const Value* find(std::string_view name) const;
  void define(std::string_view name, Value value);
};

// A named set of definitions of the library ("math", "sym").
struct Module {
  std::string_view name;
  // Sorted by name.
  std::vector<std::pair<std::string_view, Value>> entries;
  const Value* find(std::string_view name) const;
};

// Value equality as the markup's "==" sees it.
bool values_equal(const Value& a, const Value& b);

// The text a value shows as in an error ("1.5em", "\"a\"", ...).
std::string repr(const Value& value);

}  // namespace xmath::eval
