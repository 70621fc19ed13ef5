#pragma once
// A total order on floats, for comparisons that must stay consistent with
// NaN present (sorting, spatial trees, clamping):
// negative NaN < -inf < ... < -0 < +0 < ... < +inf < NaN.

#include <cstdint>
#include <cstring>

namespace xstd {

inline int total_cmp(float a, float b) {
  std::int32_t ia = 0;
  std::int32_t ib = 0;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  // Negative floats order backwards: flip their magnitude bits.
  ia ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(ia >> 31) >> 1);
  ib ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(ib >> 31) >> 1);
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}
inline bool total_less(float a, float b) { return total_cmp(a, b) < 0; }
inline float total_min(float a, float b) { return total_cmp(a, b) <= 0 ? a : b; }
inline float total_max(float a, float b) { return total_cmp(a, b) >= 0 ? a : b; }

}  // namespace xstd
