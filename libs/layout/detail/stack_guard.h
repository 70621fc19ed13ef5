#pragma once
// Internal: keeps deep recursion from running off the thread's stack. When
// less than `kStackReserve` bytes remain, the work continues on a freshly
// mapped stack segment of `kStackSegment` bytes, and returns to the thread's
// own stack when it is done.

#include <cstddef>

#include "layout/function_ref.h"

namespace layout::detail {

inline constexpr size_t kStackReserve = 128 * 1024;
inline constexpr size_t kStackSegment = 2 * 1024 * 1024;

// True when less than `reserve` bytes of the current stack remain, or when
// the remainder cannot be determined.
bool stack_is_low(size_t reserve = kStackReserve);

// Runs `fn` on a new stack segment. `fn` must not throw.
void run_on_new_stack(FunctionRef<void()> fn, size_t size = kStackSegment);

// Runs `fn` here, or on a new segment when the stack is low.
inline void with_enough_stack(FunctionRef<void()> fn) {
  if (stack_is_low()) {
    run_on_new_stack(fn);
  } else {
    fn();
  }
}

}  // namespace layout::detail
