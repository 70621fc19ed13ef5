#pragma once
// Rasterising one glyph of an FtFace: its device-pixel bounds and its
// pixels as grayscale coverage, subpixel (LCD) coverage or colour. The
// face's FreeType state is taken under its raster mutex for each call.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/text/platform_text_system.h"
#include "xstd/result.h"

namespace loom_linux::text {

class FtFace;

xstd::Result<loom::geometry::Bounds<loom::geometry::DevicePixels>> glyph_raster_bounds(
    const FtFace& face, const loom::text::RenderGlyphParams& params);
xstd::Result<loom::text::RasterizedGlyph> rasterize_glyph(const FtFace& face, const loom::text::RenderGlyphParams& params,
                                                          loom::geometry::Bounds<loom::geometry::DevicePixels> bounds);

// Spreads `pixels` pixels of three bytes at the start of `buffer` (at least
// four bytes a pixel) to four bytes each, the fourth 0; works backwards, in
// place.
void spread_subpixel_coverage(std::span<std::uint8_t> buffer, std::size_t pixels);
// Premultiplied B, G, R, A to straight alpha: each colour byte becomes
// min(255, c × 255 / a), cut to an integer; pixels with alpha 0 stay.
void unpremultiply_bgra(std::span<std::uint8_t> pixels);

}  // namespace loom_linux::text
