#pragma once
// The engine's memo of tessellated glyphs: the filled path of a glyph of a
// face at a size, built once from its outline with its origin at (0, 0),
// its vertices shared (`Path::share`), and painted wherever the glyph
// stands without copying them; a frame's paths keep an evicted glyph's
// vertices alive until the frame goes. Bounded by a count of glyphs and by
// their vertices' bytes; the least recently used goes first. Thread-safe.
//
//   auto entry = cache.get(font, glyph, 16, [&] { return build_glyph_path(font, glyph, 16); });
//   if (entry->path) window.paint_path(*entry->path, colour, origin);

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/scene/primitives.h"
#include "xmath/lru_map.h"
#include "xstd/unique_function.h"

namespace xmath::font {
class Font;
}

namespace xmath {

struct GlyphPath {
  // Kept alive with its paths, so that its address names it.
  std::shared_ptr<const font::Font> font;
  // False for a glyph without an outline (empty or bitmap-only).
  bool outline { false };
  std::optional<loom::scene::Path> path;
  // Why a glyph with an outline has no path.
  std::string error;
};

class GlyphPathCache {
 public:
  static constexpr std::size_t kDefaultEntries = 16384;
  static constexpr std::size_t kDefaultBytes = 64 << 20;

  explicit GlyphPathCache(std::size_t max_entries = kDefaultEntries, std::size_t max_bytes = kDefaultBytes)
      : m_memo(max_entries, max_bytes) {}
  GlyphPathCache(const GlyphPathCache&) = delete;
  GlyphPathCache& operator=(const GlyphPathCache&) = delete;

  // The glyph's path at `size`, built by `build` on a miss.
  std::shared_ptr<const GlyphPath> get(const std::shared_ptr<const font::Font>& font, std::uint16_t glyph, float size,
                                       xstd::UniqueFunction<GlyphPath()> build);
  MemoStats stats() const;

 private:
  struct Key {
    const font::Font* font;
    std::uint16_t glyph;
    std::uint32_t size_bits;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  LockedMemo<Key, std::shared_ptr<const GlyphPath>, KeyHash> m_memo;
};

}  // namespace xmath
