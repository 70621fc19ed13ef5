#pragma once
// Mixing the hashes of a record's fields into one seed, for the hash of the
// record as a whole.
//
//   std::size_t seed = std::hash<std::string> {}(font.family);
//   xstd::hash_combine(seed, std::hash<float> {}(font.weight));

#include <cstddef>

namespace xstd {

inline void hash_combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace xstd
