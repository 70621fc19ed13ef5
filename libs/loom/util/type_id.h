#pragma once
// TypeId: a 128-bit id of a C++ type (two 64-bit words), and the type's
// full path as text, both known at compile time. Globals, entities, actions
// and events are keyed by it.

#include <array>
#include <cstddef>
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
// What the compiler calls T or C, cut out of the function's own name:
// "... [with T = X; ...]" (gcc) or "... [T = X]" (clang).
constexpr std::string_view argument_text(std::string_view function, std::string_view argument) {
  auto start = function.find(argument) + argument.size();
  auto end = function.find_first_of(";]", start);
  return function.substr(start, end - start);
}

template <class T>
constexpr std::string_view raw_type_name() {
  return argument_text(__PRETTY_FUNCTION__, "T = ");
}

template <template <class...> class C>
constexpr std::string_view raw_template_name() {
  return argument_text(__PRETTY_FUNCTION__, "C = ");
}

// The type's name with every template argument spelled out, defaults
// included. gcc leaves out default arguments in some translation units and
// not in others (it depends on whether the type was first named through an
// alias template), even between a constant and the emitted text in one
// unit: a name taken whole would give one type two ids. A specialisation
// whose arguments are all types is therefore named from its template and
// its arguments; any other type as the compiler names it.
template <class T>
struct CanonicalName {
  static constexpr std::string_view text = raw_type_name<T>();
};

template <template <class...> class C, class... A>
struct CanonicalName<C<A...>> {
  static constexpr std::string_view separator = ", ";
  static constexpr std::size_t size = [] {
    std::size_t n = raw_template_name<C>().size() + 2 + (CanonicalName<A>::text.size() + ... + 0);
    if constexpr (sizeof...(A) > 1) n += separator.size() * (sizeof...(A) - 1);
    return n;
  }();
  static constexpr std::array<char, size> chars = [] {
    std::array<char, size> out {};
    std::size_t at = 0;
    auto put = [&](std::string_view part) {
      for (char c : part) out[at++] = c;
    };
    put(raw_template_name<C>());
    put("<");
    bool first = true;
    ((put(first ? std::string_view() : separator), first = false, put(CanonicalName<A>::text)), ...);
    put(">");
    return out;
  }();
  static constexpr std::string_view text {chars.data(), size};
};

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
  return detail::CanonicalName<T>::text;
}

template <class T>
constexpr TypeId type_id() {
  constexpr auto name = type_name<T>();
  return {detail::fnv1a(name, 0xcbf29ce484222325ull), detail::fnv1a(name, 0x84222325cbf29ce4ull)};
}

}  // namespace loom
