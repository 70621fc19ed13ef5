#pragma once
// The style of a layout node: the box properties that block, flex and grid
// layout read, as a plain value. Lengths are device pixels; percentages are
// fractions of 1 (0.5 is 50%). Sizes are border-box sizes (padding and
// border included), always.
//
//   layout::Style row;
//   row.display = layout::Display::Flex;
//   row.gap.width = layout::LengthPercentage::length(8);
//   row.padding = layout::Rect<layout::LengthPercentage>::all(layout::LengthPercentage::length(4));
//
// `validate_style` refuses NaN and clamps out-of-range values the way CSS
// clamps a calculated value (negative sizes become 0); the tree calls it for
// every style it is given.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/geometry.h"
#include "xstd/result.h"

namespace layout {
namespace detail {
struct PreparedStyle;
}

// Table: the children are rows and their children cells; the cells of a
// column share its width, sized from their content (detail/table.cpp).
enum class Display : uint8_t { Block, Flex, Grid, None, Table };
enum class Position : uint8_t { Relative, Absolute };
enum class Overflow : uint8_t { Visible, Clip, Hidden, Scroll };
enum class FlexDirection : uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : uint8_t { NoWrap, Wrap, WrapReverse };
enum class AlignItems : uint8_t { Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class AlignContent : uint8_t { Start, End, FlexStart, FlexEnd, Center, Stretch, SpaceBetween, SpaceEvenly, SpaceAround };

// A length or a percentage.
struct LengthPercentage {
  enum class Kind : uint8_t { Length, Percent };
  Kind kind { Kind::Length };
  float value { 0.0f };

  static constexpr LengthPercentage length(float px) { return { Kind::Length, px }; }
  static constexpr LengthPercentage percent(float fraction) { return { Kind::Percent, fraction }; }
  constexpr bool is_percent() const { return kind == Kind::Percent; }
  // The length against `basis`; a percentage of an unknown basis is unknown.
  constexpr std::optional<float> resolve(std::optional<float> basis) const {
    if (kind == Kind::Length) return value;
    if (basis) return value * *basis;
    return std::nullopt;
  }
  // As `resolve`, with an unknown percentage counting as 0 (padding, gaps).
  constexpr float resolve_or_zero(std::optional<float> basis) const { return resolve(basis).value_or(0.0f); }
  friend constexpr bool operator==(const LengthPercentage&, const LengthPercentage&) = default;
};

// A length, a percentage or auto. Used for sizes (auto; for max sizes auto
// means "none"), margins, insets and the flex basis.
struct Dimension {
  enum class Kind : uint8_t { Auto, Length, Percent };
  Kind kind { Kind::Auto };
  float value { 0.0f };

  static constexpr Dimension auto_() { return { Kind::Auto, 0.0f }; }
  static constexpr Dimension length(float px) { return { Kind::Length, px }; }
  static constexpr Dimension percent(float fraction) { return { Kind::Percent, fraction }; }
  constexpr bool is_auto() const { return kind == Kind::Auto; }
  constexpr bool is_percent() const { return kind == Kind::Percent; }
  // Auto, and a percentage of an unknown basis, are unknown.
  constexpr std::optional<float> resolve(std::optional<float> basis) const {
    if (kind == Kind::Length) return value;
    if (kind == Kind::Percent && basis) return value * *basis;
    return std::nullopt;
  }
  friend constexpr bool operator==(const Dimension&, const Dimension&) = default;
};

// ---- Grid ----

// The lower bound of a track: a length or percentage, or content-based.
struct MinTrackSizing {
  enum class Kind : uint8_t { Fixed, MinContent, MaxContent, Auto };
  Kind kind { Kind::Auto };
  LengthPercentage fixed {};

  static constexpr MinTrackSizing length(LengthPercentage v) { return { Kind::Fixed, v }; }
  static constexpr MinTrackSizing min_content() { return { Kind::MinContent, {} }; }
  static constexpr MinTrackSizing max_content() { return { Kind::MaxContent, {} }; }
  static constexpr MinTrackSizing auto_() { return { Kind::Auto, {} }; }
  friend constexpr bool operator==(const MinTrackSizing&, const MinTrackSizing&) = default;
};

// The upper bound of a track: a length or percentage, content-based, or a
// flexible fraction (`fr`) of the free space.
struct MaxTrackSizing {
  enum class Kind : uint8_t { Fixed, MinContent, MaxContent, Auto, Fraction };
  Kind kind { Kind::Auto };
  LengthPercentage fixed {};
  float fraction { 0.0f };

  static constexpr MaxTrackSizing length(LengthPercentage v) { return { Kind::Fixed, v, 0.0f }; }
  static constexpr MaxTrackSizing min_content() { return { Kind::MinContent, {}, 0.0f }; }
  static constexpr MaxTrackSizing max_content() { return { Kind::MaxContent, {}, 0.0f }; }
  static constexpr MaxTrackSizing auto_() { return { Kind::Auto, {}, 0.0f }; }
  static constexpr MaxTrackSizing fr(float f) { return { Kind::Fraction, {}, f }; }
  friend constexpr bool operator==(const MaxTrackSizing&, const MaxTrackSizing&) = default;
};

// minmax(min, max). The default is `auto`, the size of implicit tracks.
struct TrackSizing {
  MinTrackSizing min {};
  MaxTrackSizing max {};
  friend constexpr bool operator==(const TrackSizing&, const TrackSizing&) = default;
};

// repeat(count, track): `count` equal tracks.
struct TrackRepetition {
  uint16_t count { 1 };
  TrackSizing track {};
  friend constexpr bool operator==(const TrackRepetition&, const TrackRepetition&) = default;
};

using TrackList = std::vector<TrackRepetition>;

// The three track lists the window's styles produce, `repeat(count, ...)` of:
// minmax(0, 1fr), minmax(min-content, 1fr) and minmax(0, max-content).
enum class GridTrackMinSize : uint8_t { Zero, MinContent, MaxContent };
TrackList repeat_tracks(uint16_t count, GridTrackMinSize min_size);

// One end of an item's placement on an axis: a line number (negative counts
// from the end of the explicit grid; 0 is invalid and acts as auto), a span
// of tracks, or auto.
struct GridPlacement {
  enum class Kind : uint8_t { Auto, Line, Span };
  Kind kind { Kind::Auto };
  int16_t line { 0 };
  uint16_t span { 1 };

  static constexpr GridPlacement auto_() { return { Kind::Auto, 0, 1 }; }
  static constexpr GridPlacement at_line(int16_t n) { return { Kind::Line, n, 1 }; }
  static constexpr GridPlacement span_of(uint16_t n) { return { Kind::Span, 0, n }; }
  friend constexpr bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

struct GridLine {
  GridPlacement start {};
  GridPlacement end {};
  friend constexpr bool operator==(const GridLine&, const GridLine&) = default;
};

// ---- The style ----

struct Style {
  Display display { Display::Block };
  Position position { Position::Relative };
  // Per axis: x is horizontal overflow, y vertical.
  Point<Overflow> overflow { Overflow::Visible, Overflow::Visible };
  // Width of the scrollbar gutter reserved on each scrolling axis.
  float scrollbar_width { 0.0f };
  Rect<Dimension> inset { Dimension::auto_(), Dimension::auto_(), Dimension::auto_(), Dimension::auto_() };
  Size<Dimension> size { Dimension::auto_(), Dimension::auto_() };
  Size<Dimension> min_size { Dimension::auto_(), Dimension::auto_() };
  Size<Dimension> max_size { Dimension::auto_(), Dimension::auto_() };
  // width / height.
  std::optional<float> aspect_ratio {};
  Rect<Dimension> margin { Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0) };
  Rect<LengthPercentage> padding {};
  Rect<LengthPercentage> border {};
  std::optional<AlignItems> align_items {};
  std::optional<AlignItems> align_self {};
  std::optional<AlignContent> align_content {};
  std::optional<AlignContent> justify_content {};
  // width: the gap between columns; height: the gap between rows.
  Size<LengthPercentage> gap {};
  FlexDirection flex_direction { FlexDirection::Row };
  FlexWrap flex_wrap { FlexWrap::NoWrap };
  Dimension flex_basis { Dimension::auto_() };
  float flex_grow { 0.0f };
  float flex_shrink { 1.0f };
  TrackList grid_template_rows {};
  TrackList grid_template_columns {};
  GridLine grid_row {};
  GridLine grid_column {};
  friend bool operator==(const Style&, const Style&) = default;
};

// Checks a style: any NaN is refused with an error naming the property;
// infinite lengths are clamped to a large finite length, negative values of
// properties that cannot be negative (sizes, padding, border, gaps, flex
// factors, scrollbar width, track lengths) to 0, a non-positive or infinite
// aspect ratio is dropped, and span 0 becomes span 1.
xstd::Result<Style> validate_style(Style style);

// A style that has passed `validate_style`, for callers that add the same
// style to many trees (a cached box made again every frame): the tree takes
// it without checking it again.
class CheckedStyle {
 public:
  static xstd::Result<CheckedStyle> check(Style style);
  const Style& style() const { return m_style; }
  // What the tree works out from the style, worked out here once; empty in
  // a moved-from value. Shared by copies, so the tree can tell a box made
  // again from the same checked style.
  const std::shared_ptr<const detail::PreparedStyle>& prepared() const { return m_prepared; }

 private:
  explicit CheckedStyle(Style style);
  // First: a leaf made again from a kept checked style reads only this.
  std::shared_ptr<const detail::PreparedStyle> m_prepared;
  Style m_style;
};

}  // namespace layout
