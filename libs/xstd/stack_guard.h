#pragma once
// Keeps deep recursion (layout, element trees) from running off the
// thread's stack. When less than `kStackReserve` bytes remain, or the
// remainder cannot be determined, the work continues on a freshly mapped
// stack segment of `kStackSegment` bytes and returns to the thread's own
// stack when it is done.
//
//   xstd::with_enough_stack([&] { out = compute(node); });

#include <cstddef>
#include <memory>
#include <type_traits>

namespace xstd {

inline constexpr std::size_t kStackReserve = 128 * 1024;
inline constexpr std::size_t kStackSegment = 2 * 1024 * 1024;

// True when less than `reserve` bytes of the current stack remain, or when
// the remainder cannot be determined.
bool stack_is_low(std::size_t reserve = kStackReserve);

// Runs `call(context)` on a new stack segment. The call must not throw.
void run_on_new_stack(void (*call)(void*), void* context, std::size_t size = kStackSegment);

template <class F>
void run_on_new_stack(F& fn, std::size_t size = kStackSegment) {
  run_on_new_stack([](void* p) { (*static_cast<F*>(p))(); }, const_cast<void*>(static_cast<const void*>(std::addressof(fn))),
                   size);
}

// Runs `fn` here, or on a new segment when the stack is low.
template <class F>
void with_enough_stack(F&& fn) {
  if (stack_is_low()) {
    run_on_new_stack(fn);
  } else {
    fn();
  }
}

}  // namespace xstd
