#pragma once
// AssetSource: how the framework reads the application's embedded files
// (icons, fonts) by path. The application installs one on its context;
// image and SVG loading read through it, from any thread.
//
//   auto bytes = TRY(source.load("lucide-icons/chevron-down.svg"));
//   if (!bytes) ...  // the source has no such asset

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace loom::asset {

// An asset's bytes: borrowed for the life of the program (no owner), or
// owned and kept alive by `owner`.
struct AssetBytes {
  std::span<const std::uint8_t> bytes;
  std::shared_ptr<const void> owner;
};

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The bytes at `path`, none when the source has no asset there, or an error.
  virtual xstd::Result<std::optional<AssetBytes>> load(std::string_view path) const = 0;
  // The paths that begin with `prefix`.
  virtual xstd::Result<std::vector<xstd::SharedString>> list(std::string_view prefix) const = 0;
};

}  // namespace loom::asset
