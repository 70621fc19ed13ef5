/*
 * Opens a face from bytes in memory in both FreeType and HarfBuzz and gathers the metadata that
 * faces are chosen by. Font::parse does all of this up front: the FreeType face first, then the
 * HarfBuzz face and font, then the info, which reads from both libraries. Afterwards glyph_of and
 * outline work through the FreeType face alone. Each Font holds a share of the FreeType library,
 * which therefore closes only after the last face is gone.
 */
#include "xmath/font/font.h"

#include <algorithm>
#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

namespace xmath::font {

namespace {

FT_Library library_of(const FreeType& freetype) { return static_cast<FT_Library>(freetype.handle()); }

std::uint16_t stretch_of(unsigned width_class) {
  static constexpr std::uint16_t kStretch[] {500, 625, 750, 875, 1000, 1125, 1250, 1500, 2000};
  // Classes run from 1 to 9 with 5 as normal: class 3 gives kStretch[2], which is 750. A class
  // outside that range counts as normal width.
  if (width_class < 1 || width_class > 9) return 1000;
  return kStretch[width_class - 1];
}

Coverage coverage_of(FT_Face face) {
  Coverage coverage;
  FT_UInt glyph = 0;
  FT_ULong c = FT_Get_First_Char(face, &glyph);
  // FreeType reports the end of the character map with glyph 0, which also covers a face that maps
  // nothing.
  while (glyph != 0) {
    char32_t code = static_cast<char32_t>(c);
    // Characters arrive in ascending order, so only the last range can grow: A, B, C, E become (A,
    // C) and (E, E). This leaves the ranges sorted and disjoint, as Coverage::contains needs.
    if (!coverage.ranges.empty() && coverage.ranges.back().second + 1 == code) {
      coverage.ranges.back().second = code;
    } else {
      coverage.ranges.emplace_back(code, code);
    }
    c = FT_Get_Next_Char(face, c, &glyph);
  }
  return coverage;
}

FontInfo info_of(FT_Face face, hb_face_t* hb_face) {
  FontInfo info;
  info.family = face->family_name ? face->family_name : "";
  std::string_view style_name = face->style_name ? face->style_name : "";
  // One FreeType flag stands for both slanted styles, so the style name has to tell Oblique from
  // Italic.
  if (face->style_flags & FT_STYLE_FLAG_ITALIC)
    info.variant.style = style_name.find("Oblique") != std::string_view::npos ? FontStyle::Oblique : FontStyle::Italic;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    // Kept within the range of FontVariant, so 950 becomes 900. The bold flag below counts only
    // for a face without an OS/2 table.
    info.variant.weight = static_cast<std::uint16_t>(std::clamp<unsigned>(os2->usWeightClass, 100, 900));
    info.variant.stretch = stretch_of(os2->usWidthClass);
  } else if (face->style_flags & FT_STYLE_FLAG_BOLD) {
    info.variant.weight = 700;
  }
  info.monospace = FT_IS_FIXED_WIDTH(face);
  info.math = hb_ot_math_has_data(hb_face);
  info.coverage = coverage_of(face);
  return info;
}

// FreeType's outline walk, with a close before each new contour and at the end.
struct Walk {
  OutlineSink& sink;
  bool open { false };
};
int walk_move(const FT_Vector* to, void* user) {
  auto* walk = static_cast<Walk*>(user);
  if (walk->open) walk->sink.close();
  walk->sink.move_to(static_cast<float>(to->x), static_cast<float>(to->y));
  walk->open = true;
  // Zero lets FT_Outline_Decompose go on; any other value from a callback would end the walk and
  // make outline return false.
  return 0;
}
int walk_line(const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->sink.line_to(static_cast<float>(to->x), static_cast<float>(to->y));
  return 0;
}
int walk_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->sink.quad_to(static_cast<float>(control->x), static_cast<float>(control->y),
                                         static_cast<float>(to->x), static_cast<float>(to->y));
  return 0;
}
int walk_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->sink.curve_to(static_cast<float>(c1->x), static_cast<float>(c1->y),
                                          static_cast<float>(c2->x), static_cast<float>(c2->y),
                                          static_cast<float>(to->x), static_cast<float>(to->y));
  return 0;
}

}  // namespace

bool Coverage::contains(char32_t c) const {
  // Finds the first range that starts after c, so the one before it is the only one that can hold
  // c. With (65, 90) and (97, 122), 95 steps back to the first range and fails 95 <= 90. An empty
  // list, or a c below every range, gives begin().
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t value, const auto& range) { return value < range.first; });
  return it != ranges.begin() && c <= std::prev(it)->second;
}

std::shared_ptr<FreeType> FreeType::create() {
  std::shared_ptr<FreeType> freetype(new FreeType());
  FT_Library library = nullptr;
  // On failure m_library is still null, so the destructor has nothing to close.
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  freetype->m_library = library;
  return freetype;
}

FreeType::~FreeType() {
  if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

std::shared_ptr<const Font> Font::parse(std::shared_ptr<FreeType> freetype, std::span<const std::uint8_t> data,
                                        unsigned index) {
  if (!freetype || data.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library_of(*freetype), data.data(), static_cast<FT_Long>(data.size()),
                         static_cast<FT_Long>(index), &face) != 0)
    return nullptr;
  std::shared_ptr<Font> font(new Font());
  font->m_freetype = std::move(freetype);
  // The font owns the face from here on, so the early return below frees it through ~Font.
  font->m_ft_face = face;
  if (face->num_glyphs <= 0 || face->units_per_EM == 0) return nullptr;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  font->m_hb_face = hb_face_create(blob, index);
  // The HarfBuzz face holds its own reference to the blob, so this gives up only ours.
  hb_blob_destroy(blob);
  font->m_hb_font = hb_font_create(font->m_hb_face);
  font->m_data = data;
  font->m_index = index;
  font->m_units_per_em = face->units_per_EM;
  font->m_info = info_of(face, font->m_hb_face);
  return font;
}

Font::~Font() {
  if (m_hb_font) hb_font_destroy(m_hb_font);
  if (m_hb_face) hb_face_destroy(m_hb_face);
  // Members are destroyed after this body, so m_freetype still keeps the library open while the
  // face is freed.
  if (m_ft_face) FT_Done_Face(m_ft_face);
}

std::uint32_t Font::glyph_of(char32_t c) const { return FT_Get_Char_Index(m_ft_face, c); }

bool Font::outline(std::uint32_t glyph, OutlineSink& sink) const {
  // Unscaled loading keeps the coordinates in font units and needs no size set beforehand. The
  // glyph goes into the face's one slot, so each call replaces the outline loaded by the call
  // before.
  if (FT_Load_Glyph(m_ft_face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = m_ft_face->glyph;
  // A space, for instance, loads without error but has no contours.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0) return false;
  FT_Outline_Funcs funcs {};
  funcs.move_to = walk_move;
  funcs.line_to = walk_line;
  funcs.conic_to = walk_conic;
  funcs.cubic_to = walk_cubic;
  Walk walk {sink};
  // The sink may already have received part of the outline when this fails.
  if (FT_Outline_Decompose(&slot->outline, &funcs, &walk) != 0) return false;
  if (walk.open) sink.close();
  return true;
}

}  // namespace xmath::font
