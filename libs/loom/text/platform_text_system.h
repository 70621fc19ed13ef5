#pragma once
// PlatformTextSystem: how the framework's text stack reaches the operating
// system's fonts. One object per application, called from any thread: it
// loads font data, resolves fonts to ids, answers metric and glyph
// questions, lays out single lines and rasterises glyphs for the atlas.
//
//   auto id = TRY(text_system.font_id(Font {.family = "IBM Plex Sans"}));
//   LineLayoutRun run {.len = text.size(), .font_id = id, .font_size = 14, .line_height = 20};
//   Line line = text_system.layout_line(text, {&run, 1});
//
// A FontId the text system did not hand out is a broken invariant of the
// caller.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/text/font.h"
#include "loom/text/line.h"
#include "xstd/result.h"

namespace loom::text {

// The identity of one rasterised glyph; floats compare exactly.
struct RenderGlyphParams {
  FontId font_id {};
  GlyphId glyph_id {};
  float font_size { 0 };  // logical pixels
  float scale_factor { 1 };
  std::uint8_t subpixel_variant_x { 0 };  // quarters of a device pixel, 0 to 3
  std::uint8_t subpixel_variant_y { 0 };
  bool is_emoji { false };
  bool subpixel_rendering { false };
  friend bool operator==(const RenderGlyphParams&, const RenderGlyphParams&) = default;
};

// Grayscale glyphs: one coverage byte a pixel. Subpixel glyphs: four bytes a
// pixel, three coverage bytes then 0. Emoji: B, G, R, A with straight alpha.
struct RasterizedGlyph {
  geometry::Size<geometry::DevicePixels> size {};
  std::vector<std::uint8_t> bytes;
};

// The codes of the rendering mode query.
enum class TextRenderingMode : std::uint8_t { PlatformDefault = 0, Subpixel = 1, Grayscale = 2 };

class PlatformTextSystem {
 public:
  virtual ~PlatformTextSystem() = default;

  // The first data that fails to load ends the call with its error.
  virtual xstd::Result<void> add_fonts(std::vector<FontData> fonts) = 0;
  virtual std::vector<std::string> all_font_names() = 0;
  virtual xstd::Result<FontId> font_id(const Font& font) = 0;
  virtual FontMetrics font_metrics(FontId font_id) = 0;
  // In design units, y up.
  virtual xstd::Result<geometry::Bounds<float>> typographic_bounds(FontId font_id, GlyphId glyph_id) = 0;
  virtual xstd::Result<geometry::Size<float>> advance(FontId font_id, GlyphId glyph_id) = 0;
  // Glyph 0 (the missing glyph) for a character the font lacks.
  virtual std::optional<GlyphId> glyph_for_char(FontId font_id, char32_t character) = 0;
  virtual xstd::Result<geometry::Bounds<geometry::DevicePixels>> glyph_raster_bounds(const RenderGlyphParams& params) = 0;
  virtual xstd::Result<RasterizedGlyph> rasterize_glyph(const RenderGlyphParams& params,
                                                        geometry::Bounds<geometry::DevicePixels> raster_bounds) = 0;
  virtual TextRenderingMode rendering_mode(FontId font_id, float font_size) = 0;
  // One paragraph, unwrapped; never fails (an error gives the empty line).
  virtual Line layout_line(std::string_view text, std::span<const LineLayoutRun> runs) = 0;
};

std::size_t hash_render_glyph_params(const RenderGlyphParams& params);

}  // namespace loom::text

template <>
struct std::hash<loom::text::RenderGlyphParams> {
  std::size_t operator()(const loom::text::RenderGlyphParams& params) const noexcept {
    return loom::text::hash_render_glyph_params(params);
  }
};
