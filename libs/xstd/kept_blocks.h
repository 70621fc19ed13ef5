#pragma once
// KeptBlocks<Size, Kept>: freed blocks of one size kept per thread for
// reuse, up to `Kept` of them. For types built and dropped by the hundred
// in every frame whose size is above what glibc caches per thread (1 KiB):
// each of those would take the allocator's slow path, which also merges
// its small free chunks first. Used by a type's own operator new/delete:
//
//   static void* operator new(std::size_t n) { return xstd::KeptBlocks<sizeof(T), 64>::allocate(n); }
//   static void operator delete(void* p, std::size_t n) noexcept { xstd::KeptBlocks<sizeof(T), 64>::free(p, n); }
//
// Under the address sanitizer nothing is kept: its quarantine of freed
// blocks is what catches a use after free.

#include <cstddef>
#include <new>

#include "xstd/sanitizers.h"

namespace xstd {

template <std::size_t Size, std::size_t Kept>
class KeptBlocks {
  static_assert(Size >= sizeof(void*));

 public:
  KeptBlocks() = delete;

  // A block of `size` bytes: a kept one when the size is Size.
  static void* allocate(std::size_t size) {
    if (size == Size) {
      if (void* block = take(state())) return block;
    }
    return ::operator new(size);
  }
  // Keeps the block when its size is Size and fewer than Kept are kept.
  static void free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == Size && keep(block)) return;
    ::operator delete(block);
  }

 private:
  // A singly linked list through the kept blocks themselves.
  struct Link {
    Link* next;
  };
  // Trivially destructible, so it stays readable while other thread-local
  // objects are destroyed; `closed` then sends their blocks to the heap.
  struct State {
    Link* head;
    std::size_t count;
    bool closed;
  };
  // Made with the first kept block; hands the kept ones back as its thread
  // ends, and keeps no more after.
  struct Closer {
    Closer() = default;
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer() {
      State& s = state();
      s.closed = true;
      while (void* block = take(s)) ::operator delete(block);
    }
  };

  static State& state() {
    thread_local constinit State s {nullptr, 0, false};
    return s;
  }

  static void* take(State& s) {
    if (!s.head) return nullptr;
    Link* link = s.head;
    s.head = link->next;
    --s.count;
    return link;
  }
  static bool keep(void* block) {
#if XSTD_ASAN
    (void)block;
    return false;
#else
    State& s = state();
    if (s.closed || s.count == Kept) return false;
    thread_local Closer closer;
    (void)closer;
    s.head = ::new (block) Link {s.head};
    ++s.count;
    return true;
#endif
  }
};

}  // namespace xstd
