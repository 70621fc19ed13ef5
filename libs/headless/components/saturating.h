#pragma once
// Float-to-index conversion that saturates: negative and NaN give 0,
// values beyond the range give the largest index.

#include <cmath>
#include <cstddef>
#include <limits>

namespace headless::components {

inline std::size_t saturating_index(float value) {
  if (!(value > 0.0f)) return 0;
  // NOTE: the largest float below 2^64 converts exactly; anything at or
  // above it saturates.
  if (value >= 18446744073709551616.0f) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(value);
}

inline std::size_t saturating_sub(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }

// A length from outside (a measured size, a padding, an offset) that takes
// part in sums: NaN and infinities would poison every later position.
inline float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace headless::components
