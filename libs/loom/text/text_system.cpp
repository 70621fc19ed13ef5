/*
 * Resolves styles to platform fonts and caches what the platform answers. A style becomes a Font
 * key, font_id turns the key into an id by way of cached_font_id and the fallback stack, and
 * resolve_text_run joins that id with the style's sizes and decorations into a LineRun.
 * resolve_span_runs does the same for spans, after laying their overrides on the base style. Font
 * ids, metrics and raster bounds each have their own map and shared_mutex, so a lookup in one does
 * not wait for a write to another.
 */
#include "loom/text/text_system.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::text {

namespace {

constexpr const char* kTextSystemTarget = "loom::text_system::text_system";

// A cached error is handed out as a fresh one carrying the same text.
xstd::Result<FontId> copy_result(const xstd::Result<FontId>& result) {
  if (result) return *result;
  return xstd::Error(result.error().display());
}

}  // namespace

Font font_of_style(const style::TextStyle& style) {
  Font font;
  font.family = style.font_family;
  // An empty feature list is treated like a missing one, so both kinds of style leave the features
  // at their default and give the same key.
  if (style.font_features.entries && !style.font_features.entries->empty())
    font.features = FontFeatures(*style.font_features.entries);
  if (style.font_fallbacks && style.font_fallbacks->families)
    font.fallbacks = FontFallbacks(*style.font_fallbacks->families);
  font.weight = FontWeight {style.font_weight.value};
  switch (style.font_style) {
    case style::FontStyle::Normal:
      font.style = FontStyle::Normal;
      break;
    case style::FontStyle::Italic:
      font.style = FontStyle::Italic;
      break;
    case style::FontStyle::Oblique:
      font.style = FontStyle::Oblique;
      break;
  }
  return font;
}

color::Hsla blend_color(const color::Hsla& base, const color::Hsla& over) {
  if (over.a >= 1) return over;
  if (over.a <= 0) return base;
  color::Rgba b = base.to_rgba();
  color::Rgba o = over.to_rgba();
  // With base red 0, over red 1 and an alpha of 0.25, red becomes 0 + (1 - 0) * 0.25 = 0.25.
  color::Rgba mixed {b.r + (o.r - b.r) * over.a, b.g + (o.g - b.g) * over.a, b.b + (o.b - b.b) * over.a, b.a};
  return mixed.to_hsla();
}

TextSystem::TextSystem(std::shared_ptr<PlatformTextSystem> platform, std::vector<Font> fallback_stack)
    : m_platform(std::move(platform)), m_fallback_stack(std::move(fallback_stack)) {}

std::vector<Font> TextSystem::default_fallbacks() {
  std::vector<Font> fonts;
  // The order is the priority, since font_id tries the stack from front to back and takes the
  // first that resolves.
  for (const char* family : {".QuorvelMono", "Helvetica", "Segoe UI", "Ubuntu", "Adwaita Sans", "Cantarell",
                             "Noto Sans", "DejaVu Sans", "Arial"}) {
    Font font;
    font.family = xstd::SharedString(std::string_view(family));
    fonts.push_back(std::move(font));
  }
  return fonts;
}

xstd::Result<FontId> TextSystem::cached_font_id(const Font& font) {
  {
    std::shared_lock lock(m_font_ids_lock);
    auto found = m_font_ids.find(font);
    if (found != m_font_ids.end()) return copy_result(found->second);
  }
  // No lock while the platform answers.
  xstd::Result<FontId> result = m_platform->font_id(font);
  std::unique_lock lock(m_font_ids_lock);
  // Two threads that miss together both ask the platform, and the later answer replaces the
  // earlier. The map stores a copy because result itself goes to the caller.
  m_font_ids.insert_or_assign(font, copy_result(result));
  return result;
}

FontId TextSystem::font_id(const Font& font) {
  if (auto id = cached_font_id(font)) return *id;
  // Fallbacks go through the same cache, so a font that failed once costs only map lookups on
  // later calls.
  for (const auto& fallback : m_fallback_stack) {
    if (auto id = cached_font_id(fallback)) return *id;
  }
  // Reached only when the font and the whole stack failed; the names are gathered just for the
  // message.
  std::string families;
  for (const auto& fallback : m_fallback_stack) {
    if (!families.empty()) families += ", ";
    families += std::string_view(fallback.family);
  }
  xstd::panic("failed to resolve font '" + std::string(std::string_view(font.family)) +
              "' or any of the fallbacks: " + families);
}

FontMetrics TextSystem::font_metrics(FontId font_id) {
  {
    std::shared_lock lock(m_metrics_lock);
    auto found = m_metrics.find(font_id);
    if (found != m_metrics.end()) return found->second;
  }
  // Asked under the write lock, so one platform call per id.
  std::unique_lock lock(m_metrics_lock);
  // Looked up again because another thread may have added the id between the release of the shared
  // lock and the taking of this one.
  auto found = m_metrics.find(font_id);
  if (found != m_metrics.end()) return found->second;
  // The lock is not recursive, so the platform's answer must not depend on a call back into
  // font_metrics.
  FontMetrics metrics = m_platform->font_metrics(font_id);
  m_metrics.emplace(font_id, metrics);
  return metrics;
}

xstd::Result<geometry::Bounds<geometry::DevicePixels>> TextSystem::raster_bounds(const RenderGlyphParams& params) {
  {
    std::shared_lock lock(m_raster_bounds_lock);
    auto found = m_raster_bounds.find(params);
    if (found != m_raster_bounds.end()) return found->second;
  }
  auto bounds = m_platform->glyph_raster_bounds(params);
  // A failure goes straight back to the caller, and the next request for the same glyph asks the
  // platform again.
  if (!bounds) return bounds;
  std::unique_lock lock(m_raster_bounds_lock);
  m_raster_bounds.insert_or_assign(params, *bounds);
  return bounds;
}

LineRun resolve_text_run(TextSystem& text_system, const style::TextStyle& style, std::size_t len,
                         geometry::Pixels rem_size) {
  Font font = font_of_style(style);
  XLOG_DEBUG(kTextSystemTarget, "font={}", font.debug());
  LineRun run;
  run.len = len;
  // Ends the program if neither this font nor a fallback resolves, so the run always carries a
  // resolved id.
  run.font_id = text_system.font_id(font);
  run.font_size = style.font_size.to_pixels(rem_size);
  run.line_height = style.resolved_line_height(rem_size);
  run.color = style.color;
  run.background_color = style.background_color;
  run.underline = style.underline;
  run.strikethrough = style.strikethrough;
  return run;
}

std::vector<LineRun> resolve_span_runs(TextSystem& text_system, const style::TextStyle& base,
                                       const std::vector<SpanStyleRun>& runs, std::size_t text_len,
                                       geometry::Pixels rem_size) {
  std::vector<LineRun> result;
  result.reserve(runs.size());
  std::size_t remaining = text_len;
  for (const auto& run : runs) {
    // Empty text returns here or falls through the loop with no runs at all, a case the shaper
    // accepts.
    if (remaining == 0) return result;
    // Starts from a fresh copy of the base, so one span's overrides do not leak into the next.
    style::TextStyle run_style = base;
    if (run.span_style) {
      const SpanStyle& span = *run.span_style;
      if (span.font_weight) run_style.font_weight = *span.font_weight;
      if (span.font_style) run_style.font_style = *span.font_style;
      if (span.font_family) run_style.font_family = *span.font_family;
      if (span.font_size) run_style.font_size = *span.font_size;
      // Blended before the fade: an opaque span colour replaces the whole colour, alpha included,
      // and would undo a fade applied earlier.
      if (span.color) run_style.color = blend_color(run_style.color, *span.color);
      // A fade of 0.25 on alpha 0.8 leaves 0.8 * 0.75 = 0.6; values outside 0 to 1 are clamped, so
      // alpha cannot turn negative or grow.
      if (span.fade_out) run_style.color.a *= 1 - std::clamp(*span.fade_out, 0.0f, 1.0f);
      if (span.background_color) run_style.background_color = span.background_color;
      if (span.underline) run_style.underline = span.underline;
      if (span.strikethrough) run_style.strikethrough = span.strikethrough;
    }
    // For 10 bytes of text, spans of 4 and 8 become runs of 4 and 6, while a single span of 4
    // leaves 6 for the base run after the loop.
    std::size_t len = std::min(run.len, remaining);
    result.push_back(resolve_text_run(text_system, run_style, len, rem_size));
    remaining -= len;
  }
  if (remaining > 0) result.push_back(resolve_text_run(text_system, base, remaining, rem_size));
  return result;
}

}  // namespace loom::text
