#pragma once
// The allocator's free memory handed back to the system. A long reply
// leaves hundreds of megabytes freed at once (its working copies, its
// saves), which the allocator would keep mapped for reuse: a program at
// rest would stay at its peak.
//
//   xstd::map_large_blocks_apart();   // once, first thing in main
//   xstd::release_free_memory();      // once a burst of work has settled

namespace xstd {

// Blocks of 4 MiB and more are mapped on their own, so that freeing one
// gives its pages back at once. (The allocator's own bound climbs to the
// largest block freed, up to 32 MiB, and the free room it keeps to twice
// that.)
void map_large_blocks_apart();

// The free pages of every arena handed back. Not per frame: it walks them
// all. Thread-safe; a no-op where the allocator has no such call.
void release_free_memory();

}  // namespace xstd
