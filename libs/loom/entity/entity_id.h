#pragma once
// EntityId: {version, index}. The index names a slot of the entity count
// table; the id is valid while that slot has the same version. Occupied
// slots have odd versions.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace loom::entity {

struct EntityId {
  std::uint32_t version { 0 };
  std::uint32_t index { 0xffffffffu };

  static constexpr EntityId null() { return {}; }
  constexpr bool is_null() const { return index == 0xffffffffu; }
  constexpr std::uint64_t as_u64() const { return (std::uint64_t(version) << 32) | index; }
  static constexpr EntityId from_u64(std::uint64_t v) {
    return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)};
  }
  // "EntityId(7v3)", or "EntityId(null)".
  std::string debug() const;

  friend constexpr bool operator==(const EntityId&, const EntityId&) = default;
  // Ordered by index, then by version.
  friend constexpr bool operator<(const EntityId& a, const EntityId& b) {
    return a.index != b.index ? a.index < b.index : a.version < b.version;
  }
};

// The fast multiplicative hash of the 64-bit form.
struct EntityIdHash {
  std::size_t operator()(const EntityId& id) const noexcept {
    return static_cast<std::size_t>(id.as_u64() * 0x9E3779B97F4A7C15ull);
  }
};

}  // namespace loom::entity

template <>
struct std::hash<loom::entity::EntityId> : loom::entity::EntityIdHash {};
