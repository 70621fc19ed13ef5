#pragma once
// Focus handles: counted references to slots of one application-wide focus
// map. The window stores the FocusId of its focused element. Handles may be
// copied and dropped on any thread; slots whose count reached zero are
// freed (and windows focused on them blurred) by the next effect flush.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/util/rw_lock.h"

namespace loom::focus {

struct FocusId {
  std::uint32_t version { 0 };
  std::uint32_t index { 0 };
  friend constexpr bool operator==(const FocusId&, const FocusId&) = default;
  friend constexpr bool operator<(const FocusId& a, const FocusId& b) {
    return a.index != b.index ? a.index < b.index : a.version < b.version;
  }
  std::string debug() const;
};

struct FocusIdHash {
  std::size_t operator()(const FocusId& id) const noexcept {
    return static_cast<std::size_t>(((std::uint64_t(id.version) << 32) | id.index) * 0x9E3779B97F4A7C15ull);
  }
};

class FocusMap {
 public:
  FocusMap();
  FocusId create();
  // Raises the count unless it is already 0 or the slot is gone.
  bool try_retain(FocusId id, std::int64_t* tab_index, bool* tab_stop);
  void release(FocusId id);
  void set_tab(FocusId id, std::optional<std::int64_t> tab_index, std::optional<bool> tab_stop);
  // Frees every occupied slot whose count is 0; returns their ids.
  std::vector<FocusId> free_unreferenced();
  std::uint32_t occupied();
  std::uint64_t count(FocusId id);

 private:
  struct Slot {
    std::atomic<std::uint64_t> count { 0 };
    std::int64_t tab_index { 0 };
    bool tab_stop { false };
    std::uint32_t version { 0 };
    std::uint32_t next_free { 0 };
    Slot() = default;
    Slot(const Slot& o)
        : count(o.count.load()), tab_index(o.tab_index), tab_stop(o.tab_stop), version(o.version), next_free(o.next_free) {}
  };
  Slot* find(FocusId id);

  RwLock m_lock;
  std::vector<Slot> m_slots;
  std::uint32_t m_free_head { 0 };  // 0: none (slot 0 is never handed out)
  std::uint32_t m_occupied { 0 };
};

class FocusHandle {
 public:
  FocusHandle() = default;
  explicit FocusHandle(std::shared_ptr<FocusMap> map);
  static std::optional<FocusHandle> for_id(FocusId id, const std::shared_ptr<FocusMap>& map);
  static std::optional<FocusHandle> for_optional_id(std::optional<FocusId> id, const std::shared_ptr<FocusMap>& map);
  FocusHandle(const FocusHandle& other);
  FocusHandle& operator=(const FocusHandle& other);
  FocusHandle(FocusHandle&& other) noexcept;
  FocusHandle& operator=(FocusHandle&& other) noexcept;
  ~FocusHandle();

  FocusId id() const { return m_id; }
  bool empty() const { return !m_map; }
  std::int64_t tab_index() const { return m_tab_index; }
  bool tab_stop() const { return m_tab_stop; }
  FocusHandle& set_tab_index(std::int64_t index);
  FocusHandle& set_tab_stop(bool tab_stop);
  FocusHandle with_tab_index(std::int64_t index) && {
    set_tab_index(index);
    return std::move(*this);
  }
  friend bool operator==(const FocusHandle& a, const FocusHandle& b) { return a.m_id == b.m_id; }

 private:
  void release_slot();
  FocusId m_id {};
  std::shared_ptr<FocusMap> m_map;
  std::int64_t m_tab_index { 0 };
  bool m_tab_stop { false };
};

}  // namespace loom::focus

template <>
struct std::hash<loom::focus::FocusId> : loom::focus::FocusIdHash {};
