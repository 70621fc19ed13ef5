#include "loom/text/line.h"

#include <fmt/format.h>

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
