#pragma once
// TypeId: a 128-bit id of a C++ type (two 64-bit words), and the type's
// full path as text, both known at compile time. Globals, entities, actions
// and events are keyed by it.

#include <cstdint>
#include <string_view>

namespace loom {

struct TypeId {
  std::uint64_t high { 0 };
  std::uint64_t low { 0 };

  friend constexpr bool operator==(const TypeId&, const TypeId&) = default;
  // Ordered maps compare the first word, then the second, unsigned.
  friend constexpr bool operator<(const TypeId& a, const TypeId& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

// Hash of a type id: the second word, multiplied (the same fast hash as
// entity ids).
struct TypeIdHash {
  std::size_t operator()(const TypeId& id) const noexcept {
    return static_cast<std::size_t>(id.low * 0x9E3779B97F4A7C15ull);
  }
};

namespace detail {
template <class T>
constexpr std::string_view raw_type_name() {
  // "constexpr std::string_view loom::detail::raw_type_name() [with T = X; ...]"
  std::string_view text = __PRETTY_FUNCTION__;
  auto start = text.find("T = ") + 4;
  auto end = text.find_first_of(";]", start);
  return text.substr(start, end - start);
}

constexpr std::uint64_t fnv1a(std::string_view text, std::uint64_t seed) {
  std::uint64_t hash = seed;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}
}  // namespace detail

// The type's full path, such as "loom::tests::Counter".
template <class T>
constexpr std::string_view type_name() {
  return detail::raw_type_name<T>();
}

template <class T>
constexpr TypeId type_id() {
  constexpr auto name = detail::raw_type_name<T>();
  return {detail::fnv1a(name, 0xcbf29ce484222325ull), detail::fnv1a(name, 0x84222325cbf29ce4ull)};
}

}  // namespace loom
