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
// Kept blocks are poisoned under the address sanitizer, so a use after
// free is still caught.

#include <cstddef>
#include <new>

#include "xstd/sanitizers.h"

#if XSTD_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace xstd {

template <std::size_t Size, std::size_t Kept>
class KeptBlocks {
  static_assert(Size >= sizeof(void*));

 public:
  // A block of `size` bytes: a kept one when the size is Size.
  static void* allocate(std::size_t size) {
    if (size == Size) {
      if (void* block = local().take()) return block;
    }
    return ::operator new(size);
  }
  // Keeps the block when its size is Size and fewer than Kept are kept.
  static void free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == Size && local().keep(block)) return;
    ::operator delete(block);
  }

  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;
  ~KeptBlocks() {
    while (void* block = take()) ::operator delete(block);
  }

 private:
  // A singly linked list through the kept blocks themselves.
  struct Link {
    Link* next;
  };

  KeptBlocks() = default;
  static KeptBlocks& local() {
    thread_local KeptBlocks blocks;
    return blocks;
  }

  void* take() {
    if (!m_head) return nullptr;
    Link* link = m_head;
#if XSTD_ASAN
    ASAN_UNPOISON_MEMORY_REGION(link, Size);
#endif
    m_head = link->next;
    --m_count;
    return link;
  }
  bool keep(void* block) {
    if (m_count == Kept) return false;
    m_head = ::new (block) Link {m_head};
    ++m_count;
#if XSTD_ASAN
    ASAN_POISON_MEMORY_REGION(block, Size);
#endif
    return true;
  }

  Link* m_head { nullptr };
  std::size_t m_count { 0 };
};

}  // namespace xstd
