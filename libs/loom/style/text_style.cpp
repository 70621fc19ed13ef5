/*
 * Merges partial text styles into a full one, resolves line heights to pixels and prints styles
 * for logs. Both refine methods go field by field through the helpers of refine.h, and
 * from_refinements runs the full-style one over a stack, so an entry's place in the stack decides
 * what wins. Lengths stay in their own units through the merge; resolved_line_height converts them
 * only when asked, from the final font size. The field lists in the two refine methods, is_set and
 * the refinement's debug are written by hand, so a new field has to be added to each.
 */
#include "loom/style/text_style.h"

#include <cmath>

#include "loom/geometry/units.h"
#include "loom/style/background.h"
#include "loom/style/refine.h"

namespace loom::style {

namespace {
// One list shared by default-constructed FontFeatures, so that making one costs a reference count
// instead of an allocation, and two defaults compare equal by pointer alone.
const std::shared_ptr<const std::vector<std::pair<std::string, std::uint32_t>>>& empty_features() {
  static const auto empty = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>();
  return empty;
}


std::string fmt_fixed(AbsoluteLength l) { return l.fmt(); }
std::string fmt_definite(DefiniteLength l) { return l.fmt(); }

const char* font_style_name(FontStyle s) {
  switch (s) {
    case FontStyle::Normal:
      return "Normal";
    case FontStyle::Italic:
      return "Italic";
    case FontStyle::Oblique:
      return "Oblique";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

std::string color_opt(const std::optional<color::Hsla>& c) { return c ? "Some(" + style::debug(*c) + ")" : "None"; }
}  // namespace

FontFeatures::FontFeatures() : entries(empty_features()) {}

// take_value serves the fields that are plain in TextStyle, take_opt those that are optional there
// too. A field that changes between the two kinds in the header needs its helper changed here.
void TextStyle::refine(const TextStyleRefinement& r) {
  take_value(color, r.color);
  take_value(font_family, r.font_family);
  take_value(font_features, r.font_features);
  take_opt(font_fallbacks, r.font_fallbacks);
  take_value(font_size, r.font_size);
  take_value(line_height, r.line_height);
  take_value(font_weight, r.font_weight);
  take_value(font_style, r.font_style);
  take_opt(background_color, r.background_color);
  take_opt(underline, r.underline);
  take_opt(strikethrough, r.strikethrough);
  take_value(white_space, r.white_space);
  take_value(text_align, r.text_align);
  take_opt(text_overflow, r.text_overflow);
  take_opt(line_clamp, r.line_clamp);
  take_opt(overflow_wrap, r.overflow_wrap);
}

// Later entries win: with font sizes of 14 px and then 12 px on the stack, the result has 12 px.
// An empty stack gives the default style.
TextStyle TextStyle::from_refinements(const std::vector<TextStyleRefinement>& stack) {
  TextStyle style;
  for (const auto& r : stack) style.refine(r);
  return style;
}

Pixels TextStyle::resolved_line_height(Pixels rem_size) const {
  using Kind = DefiniteLength::Kind;
  // Stays 0 if the kind matches no case below.
  float value = 0;
  switch (line_height.kind) {
    case Kind::Pixels:
      value = line_height.value;
      break;
    case Kind::Rems:
      value = line_height.value * rem_size.value;
      break;
    case Kind::Fraction:
      // A fraction is taken of the font size, which may itself be in rems. With the defaults and a
      // rem of 16 px, the font size is 16 px and 16 * 1.618034 is about 25.89, which rounds to 26.
      value = line_height.value * font_size.to_pixels(rem_size).value;
      break;
  }
  // NOTE: std::round rounds halves away from zero; NaN stays NaN and is
  // handled by the layout and paint steps that read it.
  return Pixels(std::round(value));
}

// Here the target is all-optional as well, so take_opt serves for each field and the result can
// still be partial.
void TextStyleRefinement::refine(const TextStyleRefinement& o) {
  take_opt(color, o.color);
  take_opt(font_family, o.font_family);
  take_opt(font_features, o.font_features);
  take_opt(font_fallbacks, o.font_fallbacks);
  take_opt(font_size, o.font_size);
  take_opt(line_height, o.line_height);
  take_opt(font_weight, o.font_weight);
  take_opt(font_style, o.font_style);
  take_opt(background_color, o.background_color);
  take_opt(underline, o.underline);
  take_opt(strikethrough, o.strikethrough);
  take_opt(white_space, o.white_space);
  take_opt(text_align, o.text_align);
  take_opt(text_overflow, o.text_overflow);
  take_opt(line_clamp, o.line_clamp);
  take_opt(overflow_wrap, o.overflow_wrap);
}

// Tests presence, not value: a line_clamp of 0 or a color equal to the default counts as set.
bool TextStyleRefinement::is_set() const {
  return color || font_family || font_features || font_fallbacks || font_size || line_height || font_weight ||
         font_style || background_color || underline || strikethrough || white_space || text_align ||
         text_overflow || line_clamp || overflow_wrap;
}

std::string debug(const UnderlineStyle& u) {
  return "UnderlineStyle { thickness: " + u.thickness.fmt_debug() + ", color: " + color_opt(u.color) +
         ", wavy: " + (u.wavy ? "true" : "false") + " }";
}

std::string debug(const StrikethroughStyle& s) {
  return "StrikethroughStyle { thickness: " + s.thickness.fmt_debug() + ", color: " + color_opt(s.color) + " }";
}

// Dereferences the list without a null check, relying on the constructor to have filled it. Pairs
// print in list order, such as FontFeatures { "liga": 0 }, and an empty list gives "FontFeatures {
// }".
std::string debug(const FontFeatures& f) {
  std::string out = "FontFeatures { ";
  bool first = true;
  for (const auto& [tag, value] : *f.entries) {
    if (!first) out += ", ";
    first = false;
    out += "\"" + tag + "\": " + std::to_string(value);
  }
  return out + (first ? "}" : " }");
}

std::string debug(const FontFallbacks& f) {
  std::string out = "FontFallbacks([";
  // A null list and an empty one both print as FontFallbacks([]), although they compare unequal.
  if (f.families) {
    bool first = true;
    for (const auto& family : *f.families) {
      if (!first) out += ", ";
      first = false;
      out += "\"" + std::string(family.view()) + "\"";
    }
  }
  return out + "])";
}

std::string TextStyleRefinement::debug() const {
  std::string out = "TextStyleRefinement {";
  bool any = false;
  // Puts the separator before the field: a space for the first, a comma after that. The opening
  // brace therefore carries no space of its own, and a refinement with nothing set prints as
  // "TextStyleRefinement {}".
  auto field = [&](const char* name, const std::string& value) {
    out += any ? ", " : " ";
    any = true;
    out += name;
    out += ": Some(" + value + ")";
  };
  // The style:: prefix is needed: inside this member, a bare debug would find the member itself,
  // which takes no argument.
  if (color) field("color", style::debug(*color));
  if (font_family) field("font_family", "\"" + std::string(font_family->view()) + "\"");
  if (font_features) field("font_features", style::debug(*font_features));
  if (font_fallbacks) field("font_fallbacks", style::debug(*font_fallbacks));
  if (font_size) field("font_size", fmt_fixed(*font_size));
  if (line_height) field("line_height", fmt_definite(*line_height));
  if (font_weight) field("font_weight", "FontWeight(" + geometry::shortest_decimal(font_weight->value) + ")");
  if (font_style) field("font_style", font_style_name(*font_style));
  if (background_color) field("background_color", style::debug(*background_color));
  if (underline) field("underline", style::debug(*underline));
  if (strikethrough) field("strikethrough", style::debug(*strikethrough));
  if (white_space) field("white_space", *white_space == WhiteSpace::Normal ? "Normal" : "Nowrap");
  if (text_align) {
    const char* names[] = {"Left", "Center", "Right"};
    // The names must keep the order of the enumerators. The remainder keeps the index inside the
    // array for a value out of range, so 3 would print as Left.
    field("text_align", names[static_cast<int>(*text_align) % 3]);
  }
  if (text_overflow) {
    field("text_overflow", std::string(text_overflow->kind == TextOverflow::Kind::Truncate ? "Truncate" : "TruncateStart") +
                               "(\"" + std::string(text_overflow->ellipsis.view()) + "\")");
  }
  if (line_clamp) field("line_clamp", std::to_string(*line_clamp));
  if (overflow_wrap) {
    const char* names[] = {"WrapNormal", "WrapAnywhere", "WrapBreakWord"};
    field("overflow_wrap", names[static_cast<int>(*overflow_wrap) % 3]);
  }
  return out + (any ? " }" : "}");
}

// A missing end is not treated as transparent: with no `from` the result is none even at t = 1,
// and with no `to` it stays `from` for any t. The factor is passed on without clamping.
std::optional<color::Hsla> lerp_optional_color(const std::optional<color::Hsla>& from, const std::optional<color::Hsla>& to, float t) {
  if (!from) return std::nullopt;
  if (!to) return from;
  return color::Hsla::lerp_rgb(*from, *to, t);
}

}  // namespace loom::style
