/*
 * Runs the bytes through the element module's FxHasher in one write and returns its result.
 */
#include "loom/asset/asset_key.h"

#include "loom/element/element_id.h"

namespace loom::asset {

std::uint64_t fx_hash_bytes(std::span<const std::uint8_t> bytes) {
  element::FxHasher hasher;
  hasher.write_bytes(bytes);
  return hasher.finish();
}

}  // namespace loom::asset
