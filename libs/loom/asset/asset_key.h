#pragma once
// AssetKey: the key of one asset load in the app's table of load tasks: the
// kind of asset and the hash of its source. The table keeps one shared
// background task per key for the life of the app, failures included.

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "loom/util/any_box.h"
#include "loom/util/type_id.h"

namespace loom::asset {

struct AssetKey {
  TypeId kind;
  std::uint64_t source_hash { 0 };
  friend bool operator==(const AssetKey&, const AssetKey&) = default;
};

struct AssetKeyHash {
  std::size_t operator()(const AssetKey& key) const noexcept {
    return TypeIdHash()(key.kind) ^ static_cast<std::size_t>(key.source_hash * 0x9E3779B97F4A7C15ull);
  }
};

// AssetKey -> a boxed SharedTask of the kind's output.
using AssetTasks = std::unordered_map<AssetKey, AnyBox, AssetKeyHash>;

// The id of in-memory bytes: the Fx hash started from the byte length.
std::uint64_t fx_hash_bytes(std::span<const std::uint8_t> bytes);

}  // namespace loom::asset
