/*
 * Declares the values that make up a text style, in two parallel structs with the same field
 * names: one holds a usable value or an explicit none for each field, the other records only what
 * was asked for. Refinements can be merged with each other or applied to a full style, and the
 * full style then answers for its line height once the caller supplies the rem size. Font features
 * and fallbacks sit behind shared pointers to const lists, so copying a style does not copy those
 * lists. Equality compares contents, with a pointer check first for the shared lists.
 */
#pragma once
// TextStyle: the resolved style of text, and TextStyleRefinement, its
// all-optional form. Text styles cascade: painting an element pushes its
// refinement on the window's stack, and text uses the default style refined
// by the whole stack, bottom up.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/geometry/units.h"
#include "color/color.h"
#include "xstd/shared_string.h"

namespace loom::style {

using geometry::AbsoluteLength;
using geometry::DefiniteLength;
using geometry::Pixels;

// Defaults to 400, the regular weight on the usual 100 to 900 scale.
struct FontWeight {
  float value { 400.0f };
  friend bool operator==(const FontWeight&, const FontWeight&) = default;
};

enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };
enum class WhiteSpace : std::uint8_t { Normal, Nowrap };
// The debug text looks up names by the numeric value of this enum and of OverflowWrap, so
// reordering or adding enumerators means changing the name arrays in text_style.cpp.
enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class OverflowWrap : std::uint8_t { WrapNormal, WrapAnywhere, WrapBreakWord };

// Shared list of (OpenType tag, value); copies share it.
struct FontFeatures {
  // Not null after construction, and both equality and debug rely on that. Moving from an object
  // leaves this null, so assign to it again before comparing or printing it.
  std::shared_ptr<const std::vector<std::pair<std::string, std::uint32_t>>> entries;
  FontFeatures();
  // Order counts: the same pairs listed in a different order compare unequal.
  friend bool operator==(const FontFeatures& a, const FontFeatures& b) {
    return a.entries == b.entries || *a.entries == *b.entries;
  }
};

// Unlike FontFeatures, the list may be null here, and is by default. Null equals null but not an
// empty list.
struct FontFallbacks {
  std::shared_ptr<const std::vector<xstd::SharedString>> families;
  friend bool operator==(const FontFallbacks& a, const FontFallbacks& b) {
    return a.families == b.families || (a.families && b.families && *a.families == *b.families);
  }
};

// Refined as one value: a refinement that sets an underline replaces thickness, color and wavy
// together, not one by one.
struct UnderlineStyle {
  Pixels thickness {};
  std::optional<color::Hsla> color;
  bool wavy { false };
  friend bool operator==(const UnderlineStyle&, const UnderlineStyle&) = default;
};

struct StrikethroughStyle {
  Pixels thickness {};
  std::optional<color::Hsla> color;
  friend bool operator==(const StrikethroughStyle&, const StrikethroughStyle&) = default;
};

struct TextOverflow {
  enum class Kind : std::uint8_t { Truncate, TruncateStart };
  Kind kind { Kind::Truncate };
  xstd::SharedString ellipsis;
  friend bool operator==(const TextOverflow&, const TextOverflow&) = default;
};

// Declared ahead because TextStyle names it in its signatures, by reference and inside a vector
// reference, before the full definition.
struct TextStyleRefinement;

struct TextStyle {
  color::Hsla color { color::Hsla::black() };
  xstd::SharedString font_family { ".SystemUIFont" };
  FontFeatures font_features {};
  std::optional<FontFallbacks> font_fallbacks;
  AbsoluteLength font_size { AbsoluteLength::rems(1.0f) };
  // Relative to the font size, so it follows a refinement that changes only font_size: at 20 px it
  // gives 32.36, resolved to 32 px.
  DefiniteLength line_height { DefiniteLength::fraction(1.618034f) };
  FontWeight font_weight {};
  FontStyle font_style { FontStyle::Normal };
  std::optional<color::Hsla> background_color;
  std::optional<UnderlineStyle> underline;
  std::optional<StrikethroughStyle> strikethrough;
  WhiteSpace white_space { WhiteSpace::Normal };
  TextAlign text_align { TextAlign::Left };
  std::optional<TextOverflow> text_overflow;
  std::optional<std::size_t> line_clamp;
  std::optional<OverflowWrap> overflow_wrap;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
  void refine(const TextStyleRefinement& refinement);
  static TextStyle from_refinements(const std::vector<TextStyleRefinement>& stack);
  // The line height in whole pixels, rounded half away from zero.
  Pixels resolved_line_height(Pixels rem_size) const;
};

// An unset field means "leave as it is", not "clear". The fields mirror those of TextStyle,
// including the ones that are optional there.
struct TextStyleRefinement {
  std::optional<color::Hsla> color;
  std::optional<xstd::SharedString> font_family;
  std::optional<FontFeatures> font_features;
  std::optional<FontFallbacks> font_fallbacks;
  std::optional<AbsoluteLength> font_size;
  std::optional<DefiniteLength> line_height;
  std::optional<FontWeight> font_weight;
  std::optional<FontStyle> font_style;
  std::optional<color::Hsla> background_color;
  std::optional<UnderlineStyle> underline;
  std::optional<StrikethroughStyle> strikethrough;
  std::optional<WhiteSpace> white_space;
  std::optional<TextAlign> text_align;
  std::optional<TextOverflow> text_overflow;
  std::optional<std::size_t> line_clamp;
  std::optional<OverflowWrap> overflow_wrap;

  friend bool operator==(const TextStyleRefinement&, const TextStyleRefinement&) = default;
  // Fields set in `other` overwrite these.
  void refine(const TextStyleRefinement& other);
  bool is_set() const;
  // "TextStyleRefinement { color: Some(...), ... }" naming only the set fields.
  std::string debug() const;
};

// Both present: RGB interpolation; only `from`: `from`; no `from`: none.
std::optional<color::Hsla> lerp_optional_color(const std::optional<color::Hsla>& from, const std::optional<color::Hsla>& to, float t);

std::string debug(const UnderlineStyle& u);
std::string debug(const StrikethroughStyle& s);
std::string debug(const FontFeatures& f);
std::string debug(const FontFallbacks& f);

}  // namespace loom::style
