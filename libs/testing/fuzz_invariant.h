#pragma once
// For libFuzzer targets: a broken invariant ends the run with its text, so
// that the fuzzer keeps the input as a crash. Header-only: a target includes
// it without linking the test servers.
//
//   if (link.end > text.size()) testing_support::fuzz_fail("link outside the text");

#include <cstdio>
#include <cstdlib>

namespace testing_support {

[[noreturn]] inline void fuzz_fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace testing_support
