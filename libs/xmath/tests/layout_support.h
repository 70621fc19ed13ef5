#pragma once
// Reading typeset formulas back in the layout tests: every glyph and shape
// of a formula's page with its place, and the math font's own tables read
// straight from HarfBuzz, so that the tests check the layout against the
// font rather than against the layout's own reading of it.

#include <hb-ot.h>
#include <hb.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/color.h"
#include "xmath/compute_paged_document.h"
#include "xmath/font/builtin_fonts.h"
#include "xmath/font/font.h"
#include "xmath/frame/frame.h"
#include "xmath/tests/shared_manager.h"

namespace xmath::tests {

struct PlacedGlyph {
  const font::Font* font { nullptr };
  std::uint16_t id { 0 };
  double size { 0 };
  // The glyph's origin on its baseline, points from the page's top-left.
  double x { 0 };
  double y { 0 };
  // The glyph's own advance (a run's glyph may carry the space after it).
  double advance { 0 };
};

struct PlacedShape {
  frame::Point at;
  frame::ShapeItem shape;
};

struct Typeset {
  std::shared_ptr<const frame::PagedDocument> document;
  std::vector<PlacedGlyph> glyphs;
  std::vector<PlacedShape> shapes;

  const frame::Frame& page() const { return document->pages.front().frame; }
  double baseline() const { return page().baseline(); }
  std::vector<PlacedGlyph> of_size(double size) const {
    std::vector<PlacedGlyph> out;
    for (const PlacedGlyph& g : glyphs)
      if (std::abs(g.size - size) < 1e-9) out.push_back(g);
    return out;
  }
  std::vector<PlacedGlyph> with_id(std::uint16_t id) const {
    std::vector<PlacedGlyph> out;
    for (const PlacedGlyph& g : glyphs)
      if (g.id == id) out.push_back(g);
    return out;
  }
};

inline void collect(const frame::Frame& frame, double ox, double oy, Typeset& out) {
  for (const auto& [position, item] : frame.items()) {
    const double x = ox + position.x;
    const double y = oy + position.y;
    if (const auto* group = std::get_if<frame::GroupItem>(&item)) {
      collect(*group->frame, x + group->transform.tx, y + group->transform.ty, out);
    } else if (const auto* text = std::get_if<frame::TextItem>(&item)) {
      double pen = x;
      for (const frame::Glyph& g : text->glyphs) {
        const double natural = hb_font_get_glyph_h_advance(text->font->hb_font(), g.id) * text->size /
                               text->font->units_per_em();
        out.glyphs.push_back(
            {text->font.get(), g.id, text->size, pen + g.x_offset * text->size, y - g.y_offset * text->size, natural});
        pen += g.x_advance * text->size;
      }
    } else if (const auto* shape = std::get_if<frame::ShapeItem>(&item)) {
      out.shapes.push_back({{x, y}, *shape});
    }
  }
}

// The formula typeset at `size` in black.
inline Typeset typeset(std::string_view latex, float size = 10) {
  auto document = compute_paged_document(shared_manager(), latex, size, color::Hsla::black());
  Typeset out;
  if (!document) {
    ADD_FAILURE() << latex << ": " << document.error().message();
    return out;
  }
  out.document = *document;
  collect(out.page(), 0, 0, out);
  return out;
}

// The math font as the layout's fonts hold it.
inline const font::Font& math_font() { return *shared_manager().fonts->font(6); }

// A MATH constant at `size`, points (percentages as the table has them).
inline double constant(hb_ot_math_constant_t c, double size = 10) {
  const double value = hb_ot_math_get_constant(math_font().hb_font(), c);
  if (c <= HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN ||
      c == HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT)
    return value;
  return value * size / math_font().units_per_em();
}

inline std::uint16_t glyph_of(char32_t c) {
  hb_codepoint_t glyph = 0;
  hb_font_get_nominal_glyph(math_font().hb_font(), c, &glyph);
  return static_cast<std::uint16_t>(glyph);
}

inline std::vector<std::uint16_t> variants(char32_t c, hb_direction_t direction = HB_DIRECTION_BTT) {
  hb_ot_math_glyph_variant_t found[64];
  unsigned count = 64;
  hb_ot_math_get_glyph_variants(math_font().hb_font(), glyph_of(c), direction, 0, &count, found);
  std::vector<std::uint16_t> out;
  for (unsigned i = 0; i < count; ++i) out.push_back(static_cast<std::uint16_t>(found[i].glyph));
  return out;
}

inline std::vector<std::uint16_t> assembly(char32_t c, hb_direction_t direction = HB_DIRECTION_BTT) {
  hb_ot_math_glyph_part_t parts[16];
  unsigned count = 16;
  hb_ot_math_get_glyph_assembly(math_font().hb_font(), glyph_of(c), direction, 0, &count, parts, nullptr);
  std::vector<std::uint16_t> out;
  for (unsigned i = 0; i < count; ++i) out.push_back(static_cast<std::uint16_t>(parts[i].glyph));
  return out;
}

// A glyph's ink, points at `size`: (ascent above the baseline, descent below).
inline std::pair<double, double> ink(std::uint16_t glyph, double size = 10) {
  hb_glyph_extents_t e {};
  hb_font_get_glyph_extents(math_font().hb_font(), glyph, &e);
  const double scale = size / math_font().units_per_em();
  return {e.y_bearing * scale, -(e.y_bearing + e.height) * scale};
}

}  // namespace xmath::tests
