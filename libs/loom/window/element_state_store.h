#pragma once
// ElementStateStore: the states elements keep from frame to frame, under
// (global id, state type). One store serves both frames: each entry carries
// the number of the last draw that touched it, and a finished draw drops the
// entries it did not touch. So a state that lives on is neither moved nor
// looked up twice, and a frame's list of touched states holds small
// references instead of keys.
//
//   if (auto hit = store.touch<S>(id, draw)) use(*hit->state);  // stamped with `draw`
//   else ref = store.insert<S>(id, S {...}, draw);
//   store.finish_draw(draw);                                   // drops what `draw` did not touch

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "loom/element/element_id.h"
#include "loom/util/type_id.h"

namespace loom::window {

// An entry of the store; stays valid while the entry lives (a draw never
// drops one before it finishes), and a stale one matches nothing.
struct ElementStateRef {
  std::uint32_t index { 0 };
  std::uint32_t generation { 0 };
  friend bool operator==(const ElementStateRef&, const ElementStateRef&) = default;
};

class ElementStateStore {
 public:
  template <class T>
  struct Touched {
    T* state;
    ElementStateRef ref;
  };

  ElementStateStore() = default;
  ElementStateStore(const ElementStateStore&) = delete;
  ElementStateStore& operator=(const ElementStateStore&) = delete;
  ~ElementStateStore();

  // The state of type T under `id`, stamped as touched by `draw`; none when
  // absent. A state stays at its address for as long as it lives. A stored
  // state of another type stops the program, naming `Requested`.
  template <class T, class Requested = T>
  std::optional<Touched<T>> touch(const element::GlobalElementId& id, std::uint64_t draw);
  // Stamps the entry `ref` names as touched by `draw`; false when it is gone.
  bool touch(ElementStateRef ref, std::uint64_t draw);
  // Stores `value` as the state of type T under `id`, touched by `draw`; the
  // key is absent.
  template <class T>
  Touched<T> insert(const element::GlobalElementId& id, T value, std::uint64_t draw);
  // Drops every entry not touched by `draw`.
  void finish_draw(std::uint64_t draw);

  std::size_t size() const { return m_live; }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  static constexpr std::size_t kInlineSize = 32;
  struct Ops {
    void (*destroy)(void*, bool inline_state);
    TypeId type;
  };
  template <class T>
  static constexpr bool kInline = sizeof(T) <= kInlineSize && alignof(T) <= alignof(std::max_align_t);
  template <class T>
  static constexpr Ops ops_for = {[](void* p, bool inline_state) {
                                    if (inline_state) {
                                      static_cast<T*>(p)->~T();
                                    } else {
                                      delete static_cast<T*>(p);
                                    }
                                  },
                                  type_id<T>()};
  // NOTE: a small state sits inside its entry, next to the key a look-up
  // has just read; entries live in fixed blocks, so neither moves. What a
  // reference's touch reads comes first, in one cache line.
  struct Entry {
    std::uint64_t stamp { 0 };
    std::uint64_t hash { 0 };
    // Bumped when the entry is dropped, so older references match nothing.
    std::uint32_t generation { 0 };
    std::uint32_t next_free { kNone };
    std::optional<element::ElementStateKey> key;
    const Ops* ops { nullptr };
    void* state { nullptr };
    alignas(std::max_align_t) std::byte inline_state[kInlineSize];
  };
  static constexpr std::size_t kBlockShift = 8;
  struct Block {
    Entry entries[std::size_t {1} << kBlockShift];
  };
  // Open addressing by hash, at most half full; a slot keeps part of the
  // hash so that a probe reads an entry only when that part matches.
  struct Slot {
    std::uint32_t entry { kNone };
    std::uint32_t tag { 0 };
  };

  Entry& entry(std::uint32_t index) const {
    return m_blocks[index >> kBlockShift]->entries[index & ((std::size_t {1} << kBlockShift) - 1)];
  }
  static std::uint64_t hash_of(const element::GlobalElementId& id, TypeId type);
  // The touched entry under (id, type), or none.
  std::optional<std::uint32_t> find(const element::GlobalElementId& id, TypeId type, std::uint64_t draw);
  // A free entry holding the key, touched by `draw`, placed in the index;
  // the caller puts the state in.
  std::uint32_t add(const element::GlobalElementId& id, TypeId type, std::uint64_t draw);
  std::size_t probe(const element::GlobalElementId& id, TypeId type, std::uint64_t hash) const;
  void place_in_index(std::uint32_t index);
  void erase_from_index(std::uint32_t index);
  void rebuild_index(std::size_t slot_count);
  void mark(Entry& entry, std::uint64_t draw);
  static void destroy_state(Entry& entry);
  [[noreturn]] static void panic_type(std::string_view requested);

  std::vector<std::unique_ptr<Block>> m_blocks;
  std::uint32_t m_entry_count { 0 };
  std::uint32_t m_free_head { kNone };
  std::vector<Slot> m_slots;
  std::size_t m_live { 0 };
  // Live entries stamped by `m_marked_draw`.
  std::uint64_t m_marked_draw { 0 };
  std::size_t m_marked { 0 };
};

template <class T, class Requested>
std::optional<ElementStateStore::Touched<T>> ElementStateStore::touch(const element::GlobalElementId& id,
                                                                      std::uint64_t draw) {
  auto index = find(id, type_id<T>(), draw);
  if (!index) return std::nullopt;
  Entry& e = entry(*index);
  if (e.ops != &ops_for<T>) [[unlikely]] panic_type(type_name<Requested>());
  return Touched<T> {static_cast<T*>(e.state), {*index, e.generation}};
}

template <class T>
ElementStateStore::Touched<T> ElementStateStore::insert(const element::GlobalElementId& id, T value,
                                                        std::uint64_t draw) {
  const std::uint32_t index = add(id, type_id<T>(), draw);
  Entry& e = entry(index);
  if constexpr (kInline<T>) {
    e.state = new (e.inline_state) T(std::move(value));
  } else {
    e.state = new T(std::move(value));
  }
  e.ops = &ops_for<T>;
  return {static_cast<T*>(e.state), {index, e.generation}};
}

}  // namespace loom::window
