#pragma once
// panic: the stop for broken invariants. Writes the fixed text with the
// caller's location to standard error (and to the installed hook, which the
// logging library sets up) and aborts. Never used for bad input.

#include <source_location>
#include <string_view>

namespace xstd {

[[noreturn]] void panic(std::string_view text, std::source_location where = std::source_location::current());

// Called with the text and location before the abort; at most one hook.
using PanicHook = void (*)(std::string_view text, const std::source_location& where);
void set_panic_hook(PanicHook hook);

}  // namespace xstd

// Debug-only invariant check that costs nothing in release builds.
#ifdef NDEBUG
#define XSTD_DEBUG_ASSERT(cond, text) ((void)0)
#else
#define XSTD_DEBUG_ASSERT(cond, text) \
  do {                                \
    if (!(cond)) ::xstd::panic(text); \
  } while (0)
#endif
