#pragma once
// WindowId: a slot-map key {index, version}; live versions are odd and a
// released slot's version grows, so a stale id never matches a new window.
// AnyWindowHandle adds the root view's type id; version 0 means "no window".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "loom/util/rw_lock.h"
#include "loom/util/type_id.h"

namespace loom::window {

struct WindowId {
  std::uint32_t index { 0 };
  std::uint32_t version { 0 };
  friend constexpr bool operator==(const WindowId&, const WindowId&) = default;
  friend constexpr bool operator<(const WindowId& a, const WindowId& b) {
    return a.index != b.index ? a.index < b.index : a.version < b.version;
  }
  std::uint64_t as_u64() const { return (std::uint64_t(version) << 32) | index; }
  std::string debug() const;
};

struct WindowIdHash {
  std::size_t operator()(const WindowId& id) const noexcept {
    return static_cast<std::size_t>(id.as_u64() * 0x9E3779B97F4A7C15ull);
  }
};

struct AnyWindowHandle {
  WindowId id {};
  TypeId root_view_type {};
  bool is_none() const { return id.version == 0; }
  friend constexpr bool operator==(const AnyWindowHandle&, const AnyWindowHandle&) = default;
};

// The shared allocator of window ids; every operation takes the write lock
// (queries the read lock).
class WindowIdAllocator {
 public:
  WindowId allocate();
  // Frees the id when its slot still has the id's version.
  bool release(WindowId id);
  // Frees every live id (quit).
  void release_all();
  std::uint32_t live_count();
  bool is_live(WindowId id);

 private:
  struct Slot {
    std::uint32_t version { 0 };
    std::uint32_t next_free { 0 };
  };
  RwLock m_lock;
  std::vector<Slot> m_slots;
  std::vector<std::uint32_t> m_free;  // most recently freed last
  std::uint32_t m_live { 0 };
};

}  // namespace loom::window

template <>
struct std::hash<loom::window::WindowId> : loom::window::WindowIdHash {};
