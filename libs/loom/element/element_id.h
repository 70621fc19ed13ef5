#pragma once
// ElementId: the identifier an element may carry; GlobalElementId: the ids
// of all enclosing elements that carry one, ending with the element's own,
// which finds the element's state again in the next frame.
//
//   ElementId::name("send-button"), ElementId::integer(row), ElementId::view(entity_id)

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "loom/entity/entity_id.h"
#include "loom/focus/focus_handle.h"
#include "loom/util/type_id.h"
#include "xstd/shared_string.h"

namespace loom::element {

// The Fx hash: h = (h + w) × K per 64-bit word, rotated left by 26 at the end.
class FxHasher {
 public:
  static constexpr std::uint64_t kSeed = 0xf1357aea2e62a9c5ull;
  void write(std::uint64_t word) { m_hash = (m_hash + word) * kSeed; }
  void write_bytes(std::span<const std::uint8_t> bytes);
  void write_text(std::string_view text);
  std::uint64_t finish() const { return (m_hash << 26) | (m_hash >> 38); }

 private:
  std::uint64_t m_hash { 0 };
};

class ElementId {
 public:
  enum class Kind : std::uint8_t {
    View,
    Integer,
    Name,
    Uuid,
    FocusHandle,
    NamedInteger,
    Path,
    CodeLocation,
    NamedChild,
    OpaqueId
  };

  static ElementId view(entity::EntityId id);
  static ElementId integer(std::uint64_t value);
  static ElementId name(xstd::SharedString name);
  static ElementId uuid(const std::array<std::uint8_t, 16>& bytes);
  static ElementId focus_handle(focus::FocusId id);
  static ElementId named_integer(xstd::SharedString name, std::uint64_t value);
  static ElementId path(std::shared_ptr<const std::filesystem::path> path);
  static ElementId code_location(std::source_location where = std::source_location::current());
  static ElementId named_child(const ElementId& parent, xstd::SharedString name);
  static ElementId opaque(const std::array<std::uint8_t, 20>& bytes);

  Kind kind() const { return static_cast<Kind>(m_value.index()); }
  // Views and integers, the ids of most elements, compare and hash inline.
  friend bool operator==(const ElementId& a, const ElementId& b) {
    if (a.m_value.index() != b.m_value.index()) return false;
    if (const auto* x = std::get_if<0>(&a.m_value)) return *x == *std::get_if<0>(&b.m_value);
    if (const auto* x = std::get_if<1>(&a.m_value)) return *x == *std::get_if<1>(&b.m_value);
    return same_other(a, b);
  }
  void hash_into(FxHasher& hasher) const {
    hasher.write(m_value.index());
    if (const auto* x = std::get_if<0>(&m_value)) {
      hasher.write(x->as_u64());
    } else if (const auto* y = std::get_if<1>(&m_value)) {
      hasher.write(*y);
    } else {
      hash_other_into(hasher);
    }
  }
  // "Name(\"send-button\")", "Integer(3)", ...
  std::string debug() const;

 private:
  struct NamedInt {
    xstd::SharedString name;
    std::uint64_t value;
  };
  struct Location {
    std::string_view file;
    std::uint32_t line;
    std::uint32_t column;
  };
  struct Child {
    std::shared_ptr<const ElementId> parent;
    xstd::SharedString name;
  };
  using Value = std::variant<entity::EntityId, std::uint64_t, xstd::SharedString, std::array<std::uint8_t, 16>,
                             focus::FocusId, NamedInt, std::shared_ptr<const std::filesystem::path>, Location, Child,
                             std::array<std::uint8_t, 20>>;
  explicit ElementId(Value value) : m_value(std::move(value)) {}
  // The kinds past Integer, of equal kind.
  static bool same_other(const ElementId& a, const ElementId& b);
  void hash_other_into(FxHasher& hasher) const;
  Value m_value;
};

// A shared, immutable path of ids; equal when of equal length with equal
// ids at every position.
class GlobalElementId {
 public:
  explicit GlobalElementId(std::vector<ElementId> ids);
  // The hash a global id of this path has: the ids folded in one by one, so
  // that a child's hash follows from its parent's alone.
  static std::uint64_t hash_of(std::span<const ElementId> ids);
  static std::uint64_t child_hash(std::uint64_t parent_hash, const ElementId& child);
  static constexpr std::uint64_t kRootHash = 0;
  std::span<const ElementId> ids() const { return m_path->ids; }
  std::size_t size() const { return m_path->ids.size(); }
  const ElementId& last() const { return m_path->ids.back(); }
  // The same shared path (the common case: interned ids) is decided inline.
  friend bool operator==(const GlobalElementId& a, const GlobalElementId& b) {
    return a.m_path == b.m_path || (a.m_hash == b.m_hash && same_ids(a, b));
  }
  void hash_into(FxHasher& hasher) const;
  // The Fx hash of the path, computed once: state lookups hash every
  // element's path several times a frame.
  std::uint64_t hash() const { return m_hash; }
  // "UniqueElementId([Name(\"a\"), Integer(1)])"
  std::string debug() const;

 private:
  friend class GlobalElementIdInterner;
  static bool same_ids(const GlobalElementId& a, const GlobalElementId& b);
  // The shared ids, with the interner generation that last asked for them
  // (kept with them, as an interner checks it with the ids at hand).
  // An interned path also holds the interned path it extends, which its
  // interner matches by address.
  struct Path {
    std::vector<ElementId> ids;
    mutable std::uint64_t asked { 0 };
    std::shared_ptr<const Path> parent;
  };
  GlobalElementId(std::vector<ElementId> ids, std::uint64_t hash, std::shared_ptr<const Path> parent)
      : m_path(std::make_shared<const Path>(Path {std::move(ids), 0, std::move(parent)})), m_hash(hash) {}
  std::shared_ptr<const Path> m_path;
  std::uint64_t m_hash { 0 };
};

// The element-state key: (global id, state type).
struct ElementStateKey {
  GlobalElementId id;
  TypeId type;
  friend bool operator==(const ElementStateKey&, const ElementStateKey&) = default;
};

}  // namespace loom::element
