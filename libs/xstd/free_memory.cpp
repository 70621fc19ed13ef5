/*
 * Tunes and trims the glibc heap; under another C library both functions have empty bodies.
 */
#include "xstd/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace xstd {

void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void map_large_blocks_apart() {
#if defined(__GLIBC__)
  constexpr int kLargeBlock = 4 << 20;
  // Setting this also stops glibc from raising the threshold by itself.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

}  // namespace xstd
