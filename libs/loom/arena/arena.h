#pragma once
// Arena: a bump allocator over 1 MiB chunks for the values of one frame (or
// one effect cycle). Values are never freed singly: clear() runs every
// destructor in allocation order and starts a new generation, keeping the
// chunks. Every handle shares the generation's liveness flag, so a handle
// kept past a clear stops the program on its next use instead of reading
// freed memory.
//
//   loom::arena::Arena arena(1 << 20);
//   auto box = arena.alloc(Thing {});
//   box->use();
//   arena.clear();
//   box->use();   // stops: "attempted to dereference an ArenaRef after its Arena was cleared"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "loom/util/type_id.h"

namespace loom::arena {

namespace detail {
// The liveness flag of one generation: a plain counted cell (main thread only).
struct ValidFlag {
  std::uint32_t refs { 1 };
  bool valid { true };
};
inline void retain(ValidFlag* flag) { ++flag->refs; }
inline void release(ValidFlag* flag) {
  if (--flag->refs == 0) delete flag;
}
// Prints the backtrace and stops the program.
[[noreturn]] void invalid_access(const ValidFlag* flag);
inline void check(const ValidFlag* flag) {
  if (!flag || !flag->valid) invalid_access(flag);
}
}  // namespace detail

// A share of a generation's flag plus a pointer; dropping it destroys nothing.
template <class T>
class ArenaBox {
 public:
  ArenaBox() = default;
  ArenaBox(detail::ValidFlag* flag, T* value) : m_flag(flag), m_value(value) { detail::retain(flag); }
  // A handle taking over a share of the flag already counted.
  struct Adopt {};
  static constexpr Adopt adopt {};
  ArenaBox(Adopt, detail::ValidFlag* flag, T* value) : m_flag(flag), m_value(value) {}
  ArenaBox(const ArenaBox& other) : m_flag(other.m_flag), m_value(other.m_value) {
    if (m_flag) detail::retain(m_flag);
  }
  ArenaBox(ArenaBox&& other) noexcept
      : m_flag(std::exchange(other.m_flag, nullptr)), m_value(std::exchange(other.m_value, nullptr)) {}
  ArenaBox& operator=(ArenaBox other) noexcept {
    std::swap(m_flag, other.m_flag);
    std::swap(m_value, other.m_value);
    return *this;
  }
  ~ArenaBox() {
    if (m_flag) detail::release(m_flag);
  }

  T* get() const {
    detail::check(m_flag);
    return m_value;
  }
  T* operator->() const { return get(); }
  std::add_lvalue_reference_t<T> operator*() const { return *get(); }
  bool empty() const { return m_flag == nullptr; }
  // True while the generation of the allocation lasts.
  bool is_valid() const { return m_flag && m_flag->valid; }
  // The same handle without its type.
  ArenaBox<void> erase() const& { return m_flag ? ArenaBox<void>(m_flag, m_value) : ArenaBox<void>(); }
  // The same, taking this handle's share of the flag over.
  ArenaBox<void> erase() && {
    return ArenaBox<void>(ArenaBox<void>::adopt, std::exchange(m_flag, nullptr), std::exchange(m_value, nullptr));
  }

 private:
  detail::ValidFlag* m_flag { nullptr };
  T* m_value { nullptr };
};

// A type-erased box: the value's address and type id.
class AnyArenaBox {
 public:
  AnyArenaBox() = default;
  template <class T>
  explicit AnyArenaBox(const ArenaBox<T>& box) : m_box(box.erase()), m_type(type_id<T>()) {}

  TypeId type() const { return m_type; }
  // The checked address.
  void* get() const { return m_box.get(); }
  template <class T>
  T* downcast() const {
    void* raw = m_box.get();
    return m_type == type_id<T>() ? static_cast<T*>(raw) : nullptr;
  }
  bool is_valid() const { return m_box.is_valid(); }

 private:
  ArenaBox<void> m_box;
  TypeId m_type {};
};

class Arena {
 public:
  static constexpr std::size_t kDefaultChunkSize = 1u << 20;

  explicit Arena(std::size_t chunk_size = kDefaultChunkSize);
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  template <class T>
  ArenaBox<std::remove_cvref_t<T>> alloc(T&& value) {
    return emplace<std::remove_cvref_t<T>>(std::forward<T>(value));
  }
  // A V made in place from `args` (no move of a finished value).
  template <class V, class... A>
  ArenaBox<V> emplace(A&&... args) {
    void* place = allocate(sizeof(V), alignof(V));
    V* typed = ::new (place) V(std::forward<A>(args)...);
    m_elements.push_back({[](void* p) { static_cast<V*>(p)->~V(); }, typed});
    return ArenaBox<V>(m_valid, typed);
  }

  // Destroys every value (first allocated first) and starts a new generation.
  void clear();
  std::size_t capacity() const { return m_chunks.size() * m_chunk_size; }
  std::size_t chunk_count() const { return m_chunks.size(); }
  std::size_t len() const { return m_elements.size(); }
  std::size_t current_chunk_index() const { return m_current_chunk_index; }

 private:
  struct Chunk {
    unsigned char* start;
    unsigned char* end;
    unsigned char* offset;
  };
  struct Element {
    void (*drop)(void*);
    void* value;
  };
  void* allocate(std::size_t size, std::size_t align);

  std::vector<Chunk> m_chunks;
  std::vector<Element> m_elements;
  // The list dropped by the last clear(), kept for its storage.
  std::vector<Element> m_spare;
  detail::ValidFlag* m_valid { nullptr };
  std::size_t m_chunk_size;
  std::size_t m_current_chunk_index { 0 };
};

// The element arena of the moment: the application's during a window draw,
// else this thread's fallback arena.
Arena& current_element_arena();
// Makes `arena` current for the lifetime of the guard (a draw).
class ElementArenaScope {
 public:
  explicit ElementArenaScope(Arena& arena);
  ~ElementArenaScope();
  ElementArenaScope(const ElementArenaScope&) = delete;
  ElementArenaScope& operator=(const ElementArenaScope&) = delete;

 private:
  Arena* m_saved;
};
// The thread's fallback element arena, made on first use.
Arena& element_arena_local();

}  // namespace loom::arena
