#pragma once
// TextSystem: the application's font front, shared by every window. It
// resolves fonts through the platform text system, caching every answer
// (failures too, so an unknown family costs one platform lookup), caches
// font metrics and glyph raster bounds, and falls back through a stack of
// families when a font does not resolve.
//
//   auto text_system = std::make_shared<TextSystem>(platform, TextSystem::default_fallbacks());
//   FontId id = text_system->font_id(font_of_style(style));
//
// Also turns styles and styled span runs into LineRun records for the shaper.

#include <cstddef>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/style/text_style.h"
#include "loom/text/font.h"
#include "loom/text/platform_text_system.h"
#include "xstd/result.h"

namespace loom::text {

// One run of text with one font, size, line height and decoration set.
struct LineRun {
  std::size_t len { 0 };
  FontId font_id {};
  geometry::Pixels font_size {};
  geometry::Pixels line_height {};  // whole pixels
  color::Hsla color { color::Hsla::black() };
  std::optional<color::Hsla> background_color {};
  std::optional<style::UnderlineStyle> underline {};
  std::optional<style::StrikethroughStyle> strikethrough {};
  friend bool operator==(const LineRun&, const LineRun&) = default;
};

// Overrides a span applies on top of its base style. `line_height` travels
// with the span but the base style's line height is the one used.
struct SpanStyle {
  std::optional<xstd::SharedString> font_family {};
  std::optional<geometry::AbsoluteLength> font_size {};
  std::optional<style::FontWeight> font_weight {};
  std::optional<style::FontStyle> font_style {};
  std::optional<geometry::DefiniteLength> line_height {};
  std::optional<color::Hsla> color {};
  std::optional<color::Hsla> background_color {};
  std::optional<style::UnderlineStyle> underline {};
  std::optional<style::StrikethroughStyle> strikethrough {};
  std::optional<float> fade_out {};  // 0 to 1
  friend bool operator==(const SpanStyle&, const SpanStyle&) = default;

  // The fields a refinement sets; `fade_out` never.
  static SpanStyle from_refinement(const style::TextStyleRefinement& refinement);
  // Every field but `fade_out` set.
  static SpanStyle from_text_style(const style::TextStyle& style);
};

struct SpanStyleRun {
  std::optional<SpanStyle> span_style {};  // none: the base style unchanged
  std::size_t len { 0 };                // UTF-8 bytes
};

// The resolution key of a style's font.
Font font_of_style(const style::TextStyle& style);

// `over` on `base`: alpha 1 or more replaces, 0 or less keeps the base, in
// between mixes RGB by that alpha and keeps the base alpha.
color::Hsla blend_color(const color::Hsla& base, const color::Hsla& over);

class TextSystem {
 public:
  TextSystem(std::shared_ptr<PlatformTextSystem> platform, std::vector<Font> fallback_stack);

  // The nine families the application falls back through, the bundled
  // monospace one first.
  static std::vector<Font> default_fallbacks();

  // The font, else the first fallback that resolves; stops the program when
  // nothing does.
  FontId font_id(const Font& font);
  // One cached platform lookup.
  xstd::Result<FontId> cached_font_id(const Font& font);
  FontMetrics font_metrics(FontId font_id);
  // Only successful answers are kept.
  xstd::Result<geometry::Bounds<geometry::DevicePixels>> raster_bounds(const RenderGlyphParams& params);

  const std::shared_ptr<PlatformTextSystem>& platform() const { return m_platform; }
  const std::vector<Font>& fallback_stack() const { return m_fallback_stack; }

 private:
  std::shared_ptr<PlatformTextSystem> m_platform;
  std::shared_mutex m_font_ids_lock;
  std::unordered_map<Font, xstd::Result<FontId>> m_font_ids;
  std::shared_mutex m_metrics_lock;
  std::unordered_map<FontId, FontMetrics> m_metrics;
  std::shared_mutex m_raster_bounds_lock;
  std::unordered_map<RenderGlyphParams, geometry::Bounds<geometry::DevicePixels>> m_raster_bounds;
  std::vector<Font> m_fallback_stack {};
};

// One run of `len` bytes in `style`.
LineRun resolve_text_run(TextSystem& text_system, const style::TextStyle& style, std::size_t len,
                         geometry::Pixels rem_size);

// Runs covering the whole `text_len` bytes: span runs past the text are cut
// or dropped, the rest after the last span takes the base style.
std::vector<LineRun> resolve_span_runs(TextSystem& text_system, const style::TextStyle& base,
                                       const std::vector<SpanStyleRun>& runs, std::size_t text_len,
                                       geometry::Pixels rem_size);

}  // namespace loom::text
