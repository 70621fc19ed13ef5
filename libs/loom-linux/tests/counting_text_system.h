/*
 * Each override passes its arguments to the inner text system and returns its answer unchanged;
 * four of them raise a counter first. Because the count goes up before the call is forwarded, a
 * call that fails is counted too. The counters are atomic, so calls from several threads lose no
 * counts, but two counters read one after the other are not one snapshot.
 */
#pragma once
// The real text system behind a wrapper that counts the calls the text front
// and the line cache make of it.

#include <atomic>
#include <memory>
#include <utility>

#include "loom/text/platform_text_system.h"

namespace loom_linux::text::test_fonts {

class CountingTextSystem : public loom::text::PlatformTextSystem {
 public:
  // The inner system must not be null: each method forwards to it without a check.
  explicit CountingTextSystem(std::shared_ptr<loom::text::PlatformTextSystem> inner) : m_inner(std::move(inner)) {}

  // Nothing in the class resets the counters, so a test compares values from before and after a
  // step, or stores zero itself.
  std::atomic<int> font_id_calls { 0 };
  std::atomic<int> font_metrics_calls { 0 };
  std::atomic<int> raster_bounds_calls { 0 };
  std::atomic<int> layout_line_calls { 0 };
  // Counts bytes, not characters: laying out "abc" and then "de" adds 5 here and 2 to
  // layout_line_calls.
  std::atomic<std::size_t> laid_out_bytes { 0 };  // the text handed to layout_line

  xstd::Result<void> add_fonts(std::vector<loom::text::FontData> fonts) override {
    return m_inner->add_fonts(std::move(fonts));
  }
  std::vector<std::string> all_font_names() override { return m_inner->all_font_names(); }
  xstd::Result<loom::text::FontId> font_id(const loom::text::Font& font) override {
    ++font_id_calls;
    return m_inner->font_id(font);
  }
  loom::text::FontMetrics font_metrics(loom::text::FontId id) override {
    ++font_metrics_calls;
    return m_inner->font_metrics(id);
  }
  xstd::Result<loom::geometry::Bounds<float>> typographic_bounds(loom::text::FontId id,
                                                                 loom::text::GlyphId glyph) override {
    return m_inner->typographic_bounds(id, glyph);
  }
  xstd::Result<loom::geometry::Size<float>> advance(loom::text::FontId id, loom::text::GlyphId glyph) override {
    return m_inner->advance(id, glyph);
  }
  std::optional<loom::text::GlyphId> glyph_for_char(loom::text::FontId id, char32_t c) override {
    return m_inner->glyph_for_char(id, c);
  }
  xstd::Result<loom::geometry::Bounds<loom::geometry::DevicePixels>> glyph_raster_bounds(
      const loom::text::RenderGlyphParams& params) override {
    ++raster_bounds_calls;
    return m_inner->glyph_raster_bounds(params);
  }
  // Forwarded uncounted, so raster_bounds_calls tells nothing about how many glyphs were
  // rasterised.
  xstd::Result<loom::text::RasterizedGlyph> rasterize_glyph(
      const loom::text::RenderGlyphParams& params,
      loom::geometry::Bounds<loom::geometry::DevicePixels> bounds) override {
    return m_inner->rasterize_glyph(params, bounds);
  }
  loom::text::TextRenderingMode rendering_mode(loom::text::FontId id, float size) override {
    return m_inner->rendering_mode(id, size);
  }
  loom::text::Line layout_line(std::string_view text, std::span<const loom::text::LineLayoutRun> runs) override {
    ++layout_line_calls;
    laid_out_bytes += text.size();
    return m_inner->layout_line(text, runs);
  }

 private:
  // Shared ownership keeps the inner system alive as long as the wrapper.
  std::shared_ptr<loom::text::PlatformTextSystem> m_inner;
};

}  // namespace loom_linux::text::test_fonts
