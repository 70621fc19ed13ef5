#include "xmath/layout/context.h"

#include <algorithm>
#include <cmath>

#include <hb-ot.h>
#include <hb.h>

#include "xmath/eval/world.h"
#include "xmath/font/builtin_fonts.h"
#include "xmath/font/font.h"
#include "xmath/font/font_book.h"
#include "xstd/string_utf.h"

namespace xmath::layout {

namespace {

using eval::MathSize;

MathSize smaller(MathSize size) {
  switch (size) {
    case MathSize::Display:
    case MathSize::Text: return MathSize::Script;
    default: return MathSize::ScriptScript;
  }
}

// The script alternates of a math font ("ssty"): 1 in scripts, 2 below.
unsigned script_level(MathSize size) {
  return size == MathSize::Script ? 1 : size == MathSize::ScriptScript ? 2 : 0;
}

struct Shaped {
  std::uint16_t id { 0 };
  double advance { 0 };  // font units
  double x_offset { 0 };
  double y_offset { 0 };
};

class Buffer {
 public:
  Buffer() : m_buffer(hb_buffer_create()) {}
  ~Buffer() { hb_buffer_destroy(m_buffer); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  std::vector<Shaped> shape(hb_font_t* font, std::string_view text, bool math, unsigned ssty) {
    hb_buffer_clear_contents(m_buffer);
    hb_buffer_add_utf8(m_buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(m_buffer);
    hb_buffer_set_direction(m_buffer, HB_DIRECTION_LTR);
    if (math) hb_buffer_set_script(m_buffer, HB_SCRIPT_MATH);
    hb_feature_t feature {HB_TAG('s', 's', 't', 'y'), ssty, 0, static_cast<unsigned>(-1)};
    hb_shape(font, m_buffer, &feature, ssty ? 1 : 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, &count);
    std::vector<Shaped> out;
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i)
      out.push_back({static_cast<std::uint16_t>(infos[i].codepoint), static_cast<double>(positions[i].x_advance),
                     static_cast<double>(positions[i].x_offset), static_cast<double>(positions[i].y_offset)});
    return out;
  }

 private:
  hb_buffer_t* m_buffer;
};

// NOTE: one buffer per thread, kept for the thread's life: shaping a
// glyph is the layout's commonest step, and a buffer is an allocation.
Buffer& shaping_buffer() {
  thread_local Buffer buffer;
  return buffer;
}

font::FontVariant variant_of(const Style& style) {
  font::FontVariant variant;
  if (style.bold) variant.weight = 700;
  if (style.italic.value_or(false)) variant.style = font::FontStyle::Italic;
  return variant;
}

double units(const font::Font& font, double size) { return size / static_cast<double>(font.units_per_em()); }

}  // namespace

Class class_of(eval::MathClass cls) {
  switch (cls) {
    case eval::MathClass::Ordinary: return Class::Ord;
    case eval::MathClass::Operator: return Class::Op;
    case eval::MathClass::Binary: return Class::Bin;
    case eval::MathClass::Relation: return Class::Rel;
    case eval::MathClass::Opening: return Class::Open;
    case eval::MathClass::Closing: return Class::Close;
    case eval::MathClass::Punctuation: return Class::Punct;
  }
  return Class::Ord;
}

Style Style::with_size(MathSize s) const {
  Style out = *this;
  out.size = s;
  return out;
}

Style Style::cramped_style() const {
  Style out = *this;
  out.cramped = true;
  return out;
}

Style Style::for_superscript() const { return with_size(smaller(size)); }

Style Style::for_subscript() const { return for_superscript().cramped_style(); }

Style Style::for_numerator() const {
  return with_size(size == MathSize::Display ? MathSize::Text : smaller(size));
}

Style Style::for_denominator() const { return for_numerator().cramped_style(); }

xstd::Result<Context> Context::make(const eval::World& world) {
  Context out;
  out.m_world = &world;
  const font::FontBook& book = world.book();
  std::optional<std::size_t> index = book.select(font::kMathFamily, font::FontVariant {});
  if (!index || !book.infos()[*index].math) {
    for (std::size_t i = 0; i < book.size() && !index; ++i)
      if (book.infos()[i].math) index = i;
  }
  if (index) out.m_math = world.font(*index);
  if (!out.m_math || !out.m_math->info().math) return xstd::error("no math font available");
  hb_font_t* hb = out.m_math->hb_font();
  out.m_script_scale = hb_ot_math_get_constant(hb, HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN) / 100.0;
  out.m_script_script_scale = hb_ot_math_get_constant(hb, HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN) / 100.0;
  if (!(out.m_script_scale > 0)) out.m_script_scale = 0.7;
  if (!(out.m_script_script_scale > 0)) out.m_script_script_scale = 0.5;
  return out;
}

double Context::font_size(const Style& style) const {
  switch (style.size) {
    case MathSize::Script: return style.text_size * m_script_scale;
    case MathSize::ScriptScript: return style.text_size * m_script_script_scale;
    default: return style.text_size;
  }
}

double Context::constant(Constant c, const Style& style) const {
  hb_position_t value = hb_ot_math_get_constant(m_math->hb_font(), static_cast<hb_ot_math_constant_t>(c));
  return value * units(*m_math, font_size(style));
}

double Context::raw_constant(Constant c) const {
  return hb_ot_math_get_constant(m_math->hb_font(), static_cast<hb_ot_math_constant_t>(c));
}

Fragment Context::glyph_by_id(const std::shared_ptr<const font::Font>& font, std::uint16_t id, double size,
                              const frame::Solid& fill, MathSize style_size) const {
  hb_font_t* hb = font->hb_font();
  const double scale = units(*font, size);
  hb_glyph_extents_t extents {};
  hb_font_get_glyph_extents(hb, id, &extents);
  Fragment out;
  out.kind = Fragment::Kind::Glyph;
  out.style = style_size;
  out.width = hb_font_get_glyph_h_advance(hb, id) * scale;
  out.ascent = extents.y_bearing * scale;
  out.descent = -(extents.y_bearing + extents.height) * scale;
  if (font->info().math) {
    out.italics = hb_ot_math_get_glyph_italics_correction(hb, id) * scale;
    out.accent_attach = hb_ot_math_get_glyph_top_accent_attachment(hb, id) * scale;
    out.text_like = true;
  } else {
    out.accent_attach = out.width / 2;
  }
  out.glyph = GlyphPiece {font, id, 0, size, fill};
  return out;
}

Fragment Context::glyph(char32_t c, const Style& style, Class cls) const {
  std::shared_ptr<const font::Font> font = m_math;
  if (!m_math->info().coverage.contains(c)) {
    if (auto index = m_world->book().select_fallback(c, variant_of(style)))
      if (auto found = m_world->font(*index)) font = std::move(found);
  }
  std::string utf8;
  xstd::string_utf::append_char(utf8, c);
  const bool math = font->info().math;
  std::vector<Shaped> shaped = shaping_buffer().shape(font->hb_font(), utf8, math, math ? script_level(style.size) : 0);
  std::uint16_t id = shaped.empty() ? 0 : shaped.front().id;
  Fragment out = glyph_by_id(font, id, font_size(style), style.fill, style.size);
  out.glyph->c = c;
  out.cls = cls;
  return out;
}

double Context::kern(const Fragment& fragment, Corner corner, double height) const {
  if (fragment.kind != Fragment::Kind::Glyph || !fragment.glyph || !fragment.glyph->font->info().math) return 0;
  const GlyphPiece& g = *fragment.glyph;
  const double scale = units(*g.font, g.size);
  if (!(scale > 0)) return 0;
  hb_position_t at = static_cast<hb_position_t>(std::lround(height / scale));
  return hb_ot_math_get_glyph_kerning(g.font->hb_font(), g.id, static_cast<hb_ot_math_kern_t>(corner), at) * scale;
}

Fragment Context::stretch(const Fragment& fragment, Axis axis, double target, double short_fall) const {
  if (fragment.kind != Fragment::Kind::Glyph || !fragment.glyph || !fragment.glyph->font->info().math) return fragment;
  const GlyphPiece& g = *fragment.glyph;
  hb_font_t* hb = g.font->hb_font();
  const double scale = units(*g.font, g.size);
  const double wanted = target - short_fall;
  const double have = axis == Axis::Vertical ? fragment.height() : fragment.width;
  if (!(have < wanted) || !(scale > 0)) return fragment;
  const hb_direction_t direction = axis == Axis::Vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR;

  auto from_variant = [&](std::uint16_t id) {
    Fragment out = glyph_by_id(g.font, id, g.size, g.fill, fragment.style);
    out.glyph->c = g.c;
    out.cls = fragment.cls;
    out.limits = fragment.limits;
    return out;
  };

  std::vector<hb_ot_math_glyph_variant_t> variants(hb_ot_math_get_glyph_variants(hb, g.id, direction, 0, nullptr, nullptr));
  unsigned count = static_cast<unsigned>(variants.size());
  if (count) hb_ot_math_get_glyph_variants(hb, g.id, direction, 0, &count, variants.data());
  for (unsigned i = 0; i < count; ++i)
    if (variants[i].advance * scale >= wanted) return from_variant(static_cast<std::uint16_t>(variants[i].glyph));

  std::vector<hb_ot_math_glyph_part_t> parts(hb_ot_math_get_glyph_assembly(hb, g.id, direction, 0, nullptr, nullptr, nullptr));
  unsigned part_count = static_cast<unsigned>(parts.size());
  hb_position_t assembly_italics = 0;
  if (part_count) hb_ot_math_get_glyph_assembly(hb, g.id, direction, 0, &part_count, parts.data(), &assembly_italics);
  if (part_count == 0) return count ? from_variant(static_cast<std::uint16_t>(variants[count - 1].glyph)) : fragment;

  // The OpenType assembly: every extender repeated the same number of
  // times, the fewest that reach the size with the least overlap; then
  // every joint overlaps by the same share of its slack.
  const double min_overlap = hb_ot_math_get_min_connector_overlap(hb, direction) * scale;
  const double goal = std::max(target, wanted);
  std::vector<const hb_ot_math_glyph_part_t*> selected;
  constexpr int kMaxRepeats = 1024;
  for (int repeats = 0; repeats <= kMaxRepeats; ++repeats) {
    selected.clear();
    bool has_extender = false;
    for (unsigned i = 0; i < part_count; ++i) {
      const bool extender = parts[i].flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER;
      has_extender |= extender;
      for (int r = 0; r < (extender ? repeats : 1); ++r) selected.push_back(&parts[i]);
    }
    double longest = 0;
    for (std::size_t i = 0; i < selected.size(); ++i) {
      longest += selected[i]->full_advance * scale;
      if (i) longest -= min_overlap;
    }
    if (longest >= goal || !has_extender) break;
  }
  double full = 0;
  double slack = 0;
  std::vector<double> max_overlaps;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    full += selected[i]->full_advance * scale;
    if (i == 0) continue;
    double joint = std::min(selected[i - 1]->end_connector_length, selected[i]->start_connector_length) * scale;
    joint = std::max(joint, min_overlap);
    max_overlaps.push_back(joint);
    slack += joint - min_overlap;
  }
  const double joints = selected.empty() ? 0 : static_cast<double>(selected.size() - 1);
  double share = slack > 0 ? (full - joints * min_overlap - goal) / slack : 0;
  share = std::clamp(share, 0.0, 1.0);

  std::vector<Fragment> pieces;
  std::vector<double> advances;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    pieces.push_back(glyph_by_id(g.font, static_cast<std::uint16_t>(selected[i]->glyph), g.size, g.fill, fragment.style));
    double advance = selected[i]->full_advance * scale;
    if (i + 1 < selected.size()) advance -= min_overlap + (max_overlaps[i] - min_overlap) * share;
    advances.push_back(advance);
  }
  double size = 0;
  for (double a : advances) size += a;
  // The last piece ends the assembly at its full advance.

  frame::Frame assembled;
  Fragment out;
  out.kind = Fragment::Kind::Frame;
  out.cls = fragment.cls;
  out.style = fragment.style;
  out.limits = fragment.limits;
  out.italics = assembly_italics * scale;
  if (axis == Axis::Vertical) {
    double width = 0;
    for (const Fragment& piece : pieces) width = std::max(width, piece.width);
    // Parts run from the bottom up; the assembly keeps the base glyph's
    // baseline at its vertical centre, and callers place it.
    double offset = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const double top = size - offset - pieces[i].height();
      assembled.push_frame({0, top}, to_frame(pieces[i]));
      offset += advances[i];
    }
    out.width = width;
    out.ascent = size / 2;
    out.descent = size / 2;
    assembled.set_size({width, size});
    assembled.set_baseline(size / 2);
  } else {
    double ascent = 0;
    double descent = 0;
    for (const Fragment& piece : pieces) {
      ascent = std::max(ascent, piece.ascent);
      descent = std::max(descent, piece.descent);
    }
    double offset = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      assembled.push_frame({offset, ascent - pieces[i].ascent}, to_frame(pieces[i]));
      offset += advances[i];
    }
    out.width = size;
    out.ascent = ascent;
    out.descent = descent;
    assembled.set_size({size, ascent + descent});
    assembled.set_baseline(ascent);
  }
  out.accent_attach = out.width / 2;
  out.frame = std::move(assembled);
  return out;
}

Fragment Context::text(std::string_view text, const Style& style, std::string_view family) const {
  const font::FontBook& book = m_world->book();
  const font::FontVariant variant = variant_of(style);
  std::shared_ptr<const font::Font> primary;
  if (auto index = book.select(family.empty() ? font::kMathTextFamily : family, variant)) primary = m_world->font(*index);
  if (!primary) primary = m_math;
  const double size = font_size(style);

  // Runs of the characters one face covers, shaped each on its own.
  struct Run {
    std::shared_ptr<const font::Font> font;
    std::size_t start;
    std::size_t end;
  };
  std::vector<Run> runs;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    std::size_t n = xstd::string_utf::decode_char(text, at, c);
    if (n == 0) n = 1;
    std::shared_ptr<const font::Font> face = primary;
    if (!primary->info().coverage.contains(c) && c != U' ') {
      if (auto index = book.select_fallback(c, variant))
        if (auto found = m_world->font(*index)) face = std::move(found);
    }
    if (!runs.empty() && runs.back().font == face) {
      runs.back().end = at + n;
    } else {
      runs.push_back({std::move(face), at, at + n});
    }
    at += n;
  }

  frame::Frame out_frame;
  double x = 0;
  double ascent = 0;
  double descent = 0;
  std::vector<std::pair<double, frame::TextItem>> items;
  for (const Run& run : runs) {
    const bool math = run.font->info().math;
    std::vector<Shaped> shaped = shaping_buffer().shape(run.font->hb_font(), text.substr(run.start, run.end - run.start),
                                                        math, math ? script_level(style.size) : 0);
    const double upem = static_cast<double>(run.font->units_per_em());
    const double scale = units(*run.font, size);
    frame::TextItem item {run.font, size, style.fill, {}, std::nullopt};
    double width = 0;
    for (const Shaped& s : shaped) {
      item.glyphs.push_back({s.id, s.advance / upem, s.x_offset / upem, 0, s.y_offset / upem});
      hb_glyph_extents_t extents {};
      if (hb_font_get_glyph_extents(run.font->hb_font(), s.id, &extents) && extents.height != 0) {
        ascent = std::max(ascent, (extents.y_bearing + s.y_offset) * scale);
        descent = std::max(descent, -(extents.y_bearing + extents.height + s.y_offset) * scale);
      }
      width += s.advance * scale;
    }
    items.emplace_back(x, std::move(item));
    x += width;
  }
  for (auto& [left, item] : items) out_frame.push({left, ascent}, std::move(item));
  out_frame.set_size({x, ascent + descent});
  out_frame.set_baseline(ascent);
  Fragment out = frame_fragment(std::move(out_frame), Class::Ord, style.size);
  out.accent_attach = out.width / 2;
  return out;
}

}  // namespace xmath::layout
