/*
 * Answers questions about one unwrapped paragraph by walking its items in order, passing over
 * inline elements and reading the glyphs of each run. Index to x and x to index both scan from the
 * start, so their cost grows with the paragraph.
 */
#include "loom/text/line.h"

#include <fmt/format.h>

#include "xlog/xlog.h"

namespace loom::text {

std::string LineLayoutRun::debug() const {
  return fmt::format("LineLayoutRun {{ len: {}, font_id: FontId({}), font_size: {}, line_height: {} }}", len,
                     font_id.value, font_size, line_height);
}

std::vector<geometry::Point<geometry::Pixels>> Line::glyph_positions() const {
  std::vector<geometry::Point<geometry::Pixels>> positions;
  for (const auto& item : items) {
    if (const auto* run = std::get_if<GlyphRun>(&item)) {
      for (const auto& glyph : run->glyphs) positions.push_back(glyph.position);
    }
  }
  return positions;
}

geometry::Pixels Line::x_for_utf8_ix(std::size_t utf8_ix) const {
  XLOG_DEBUG("loom::line::line", "utf8_ix={}", utf8_ix);
  for (const auto& item : items) {
    if (const auto* run = std::get_if<GlyphRun>(&item)) {
      for (const auto& glyph : run->glyphs) {
        // Only an exact match counts, and the first wins when several glyphs share one cluster's
        // index.
        if (glyph.utf8_ix == utf8_ix) return glyph.position.x;
      }
    }
  }
  XLOG_DEBUG("loom::line::line", "size.width={}", size.width.value);
  return size.width;
}

std::optional<std::size_t> Line::utf8_ix_for_x(geometry::Pixels x) const {
  if (x.value < 0) return std::nullopt;
  if (x.value > size.width.value) return len;
  for (const auto& item : items) {
    const auto* run = std::get_if<GlyphRun>(&item);
    if (!run) continue;
    for (std::size_t g = 0; g < run->glyphs.size(); ++g) {
      // A glyph ends where the next of its run begins, and the run's last glyph at the run's right
      // edge. The test is strict: with glyphs at 0, 8 and 16, an x of 8 selects the second.
      float end = g + 1 < run->glyphs.size() ? run->glyphs[g + 1].position.x.value : (run->x + run->width).value;
      if (end > x.value) return run->glyphs[g].utf8_ix;
    }
  }
  return len;
}

std::string Line::debug() const {
  std::string text = fmt::format("Line {{ size: Size {{ {} × {} }}, glyph_positions: [", size.width.fmt_debug(),
                                 size.height.fmt_debug());
  bool first = true;
  for (const auto& position : glyph_positions()) {
    if (!first) text += ", ";
    first = false;
    text += fmt::format("({}, {})", position.x.fmt_debug(), position.y.fmt_debug());
  }
  return text + "] }";
}

}  // namespace loom::text
