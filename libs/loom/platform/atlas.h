#pragma once
// PlatformAtlas: the window renderer's sprite atlas. Painters of glyphs,
// icons and images ask it for the tile of a key and hand it a callback that
// produces the pixels on the first request; sprite primitives then name the
// tile. Shared by counted reference; usable from any thread (one lock).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/scene/primitives.h"
#include "xstd/result.h"
#include "xstd/unique_function.h"

namespace loom::platform {

enum class AtlasTextureKind : std::uint32_t { Monochrome = 0, Polychrome = 1, Subpixel = 2 };

// The identity of one atlas entry: what kind of content, which texture kind
// holds it, and the content's render parameters as encoded by the painter
// (equal encodings mean equal pixels).
struct AtlasKey {
  enum class Kind : std::uint8_t { Glyph, Svg, Image };
  Kind kind { Kind::Glyph };
  AtlasTextureKind texture_kind { AtlasTextureKind::Monochrome };
  std::string params;
  friend bool operator==(const AtlasKey&, const AtlasKey&) = default;
};

struct AtlasKeyHash {
  std::size_t operator()(const AtlasKey& key) const noexcept {
    return std::hash<std::string>()(key.params) ^ (std::size_t(key.kind) << 8) ^ std::size_t(key.texture_kind);
  }
};

// What a build callback produces: the size and rows of pixels (width ×
// bytes per pixel each, top to bottom, no gaps).
struct AtlasPixels {
  geometry::Size<geometry::DevicePixels> size {};
  std::vector<std::uint8_t> bytes;
};

using AtlasBuild = xstd::UniqueFunction<xstd::Result<std::optional<AtlasPixels>>()>;

class PlatformAtlas {
 public:
  virtual ~PlatformAtlas() = default;
  // The key's tile, built by `build` on a miss. The callback's error comes
  // back unchanged; a callback that produces nothing gives nothing.
  virtual xstd::Result<std::optional<scene::AtlasTile>> get_or_insert_with(const AtlasKey& key, AtlasBuild build) = 0;
  virtual void remove(const AtlasKey& key) = 0;
  // Counts the times tiles were dropped (a removal, a lost device): a
  // painter that keeps tiles of its own forgets them when it changes.
  virtual std::uint64_t generation() const = 0;
};

}  // namespace loom::platform
