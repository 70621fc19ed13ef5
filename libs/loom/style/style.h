/*
 * Holds the plain values that describe how an element is laid out and painted, in two parallel
 * forms. Style has a usable value or a visible "unset" for each property, and StyleRefinement
 * wraps the same properties so that "not mentioned" can be told from "set to the default". The two
 * are tied together by field name in the `refine` functions, and the debug text lists the
 * refinement's fields once more, so a property added here has to be carried through those places
 * as well.
 */
#pragma once
// Style: an element's resolved box description (layout, look, clip,
// transform, glass), and StyleRefinement, its all-optional form that
// builders fill. An element starts from the default style and refines it
// with its base refinement, then with each active state refinement.
//
//   StyleRefinement r;
//   r.display = Display::Flex;
//   r.padding.left = DefiniteLength(px(4));
//   Style s;
//   s.refine(r);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/geometry/units.h"
#include "loom/style/background.h"
#include "color/color.h"
#include "loom/style/text_style.h"

namespace loom::style {

using geometry::Corners;
using geometry::CornersRefinement;
using geometry::Edges;
using geometry::EdgesRefinement;
using geometry::Length;
using geometry::Point;
using geometry::PointRefinement;
using geometry::Size;
using geometry::SizeRefinement;

// Table: the children are rows and their children cells; the cells of a
// column share its width, sized from their content.
enum class Display : std::uint8_t { Block, Flex, Grid, None, Table };
enum class Visibility : std::uint8_t { Visible, Hidden };
// The debug text looks names up by number, so the order here and in the table of names must agree;
// the same goes for the alignment, flex and cursor enums below.
enum class Overflow : std::uint8_t { Visible, Clip, Hidden, Scroll };
enum class Position : std::uint8_t { Relative, Absolute };
// Serves both `align_items` and `align_self`.
enum class AlignItems : std::uint8_t { Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
// Serves both `align_content` and `justify_content`. It has the three spacing modes that
// AlignItems lacks, and no Baseline.
enum class AlignContent : std::uint8_t {
  Start,
  End,
  FlexStart,
  FlexEnd,
  Center,
  Stretch,
  SpaceBetween,
  SpaceEvenly,
  SpaceAround
};
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
enum class BorderStyle : std::uint32_t { Solid = 0, Dashed = 1 };
enum class GlassType : std::uint32_t { Liquid = 0, Frosted = 1 };
// None is an enumerator of its own and differs from an unset `mouse_cursor`, which asks for
// nothing.
enum class CursorStyle : std::uint8_t {
  Arrow,
  IBeam,
  Crosshair,
  ClosedHand,
  OpenHand,
  PointingHand,
  ResizeLeft,
  ResizeRight,
  ResizeLeftRight,
  ResizeUp,
  ResizeDown,
  ResizeUpDown,
  ResizeUpLeftDownRight,
  ResizeUpRightDownLeft,
  ResizeColumn,
  ResizeRow,
  IBeamCursorForVerticalLayout,
  OperationNotAllowed,
  DragLink,
  DragCopy,
  ContextualMenu,
  None
};

// A type of its own, so a bare float cannot be taken for an angle without naming the unit.
struct Radians {
  float value { 0 };
  friend bool operator==(const Radians&, const Radians&) = default;
};

// The default is a shadow with no blur, spread or offset in a fully zero colour, so a useful one
// needs at least its colour set.
struct BoxShadow {
  Pixels blur_radius {};
  color::Hsla color {};
  bool inset { false };
  Point<Pixels> offset {};
  Pixels spread_radius {};
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// The multipliers start at 1, which leaves the multiplied value as it is. A refinement replaces
// this struct whole, so one that changes a single factor brings these defaults for all the others.
struct LiquidGlassStyle {
  float blur_multiplier { 1.0f };
  float saturation_multiplier { 1.0f };
  float bright_multiplier { 1.0f };
  float tint_opacity { 0.08f };
  float thickness_multiplier { 1.0f };
  float refractive_index { 1.2f };
  float light_intensity { 0.7f };
  float outline_intensity { 1.3f };
  float ambient_strength { 0.08f };
  float white_overlay { 0.0f };
  float chromatic_aberration { 0.01f };
  friend bool operator==(const LiquidGlassStyle&, const LiquidGlassStyle&) = default;
};

enum class GridTrackMinSize : std::uint8_t { Zero, MinContent, MaxContent };

struct GridTemplate {
  // Starts at one track; a `grid_cols` of 3 is written as repeat 3.
  std::uint16_t repeat { 1 };
  GridTrackMinSize min_size { GridTrackMinSize::Zero };
  friend bool operator==(const GridTemplate&, const GridTemplate&) = default;
};

// `kind` tells which number counts: `line` for Line, `span` for Span, neither for Auto. The
// comparison still looks at both numbers, so two Auto placements with different leftovers are
// unequal.
struct GridPlacement {
  enum class Kind : std::uint8_t { Line, Span, Auto };
  Kind kind { Kind::Auto };
  // Signed, so negative line numbers can be held; `span` is a count and is not.
  std::int16_t line { 0 };
  std::uint16_t span { 1 };
  friend bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

// Start and end are separate on each axis, and all four begin as Auto. The struct is refined as
// one value, so setting the column also sets the row.
struct GridLocation {
  GridPlacement row_start {};
  GridPlacement row_end {};
  GridPlacement column_start {};
  GridPlacement column_end {};
  friend bool operator==(const GridLocation&, const GridLocation&) = default;
};

// Declared early because `Style::refine` takes it by reference before its definition.
struct StyleRefinement;

// The member initialisers are the default style that refinements build on, so changing one changes
// each element that does not set that property.
struct Style {
  Display display { Display::Block };
  Visibility visibility { Visibility::Visible };
  Point<Overflow> overflow { Overflow::Visible, Overflow::Visible };
  AbsoluteLength scrollbar_width {};
  bool allow_concurrent_scroll { false };
  bool restrict_scroll_to_axis { false };
  Position position { Position::Relative };
  Edges<Length> inset {};
  Size<Length> size {};
  Size<Length> min_size {};
  Size<Length> max_size {};
  // The optional fields have no default to fall back on; a reader can see that they were not set
  // and decide for itself.
  std::optional<float> aspect_ratio;
  // Margins start at an explicit 0 px and so do not depend on what a default Length is, as `inset`
  // and the sizes do.
  Edges<Length> margin { Edges<Length>::all(Length(Pixels(0))) };
  Edges<DefiniteLength> padding {};
  Edges<AbsoluteLength> border_widths {};
  std::optional<AbsoluteLength> outline_width;
  std::optional<AbsoluteLength> outline_offset;
  std::optional<AlignItems> align_items;
  std::optional<AlignItems> align_self;
  std::optional<AlignContent> align_content;
  std::optional<AlignContent> justify_content;
  Size<DefiniteLength> gap {};
  FlexDirection flex_direction { FlexDirection::Row };
  FlexWrap flex_wrap { FlexWrap::NoWrap };
  Length flex_basis {};
  float flex_grow { 0.0f };
  float flex_shrink { 1.0f };
  std::optional<Background> background;
  std::optional<color::Hsla> border_color;
  BorderStyle border_style { BorderStyle::Solid };
  std::optional<color::Hsla> outline_color;
  Corners<AbsoluteLength> corner_radii {};
  // Not optional, since an empty list already says "no shadow"; the refinement needs the optional
  // to tell "none" from "not mentioned".
  std::vector<BoxShadow> box_shadow;
  // Kept in refinement form even in a resolved style, so unset text properties stay recognisable;
  // `text_style_if_set` gives null when there are none.
  TextStyleRefinement text {};
  std::optional<CursorStyle> mouse_cursor;
  std::optional<float> opacity;
  std::optional<Radians> rotation;
  std::optional<Size<float>> scale;
  std::optional<Point<Pixels>> translate;
  std::optional<Point<DefiniteLength>> transform_origin;
  std::optional<GridTemplate> grid_cols;
  std::optional<GridTemplate> grid_rows;
  std::optional<GridLocation> grid_location;
  std::optional<float> corner_superellipse;
  std::optional<GlassType> glass_type;
  std::optional<color::Hsla> glass_tint;
  std::optional<LiquidGlassStyle> glass_liquid_style;
  std::optional<float> glass_background_zoom;

  // Every field set in the refinement overwrites this style's; compound
  // fields member by member; `text` merges.
  void refine(const StyleRefinement& refinement);
  // The text refinement when any field of it is set.
  const TextStyleRefinement* text_style_if_set() const { return text.is_set() ? &text : nullptr; }
  // The transform origin in logical pixels: the centre by default, a
  // fraction of the size per axis when given as one.
  Point<Pixels> resolve_transform_origin(const geometry::Bounds<Pixels>& bounds) const;
  // Asks whether a transform is set, not whether it moves anything: a rotation of 0 counts. A
  // `transform_origin` alone does not.
  bool has_transform() const { return rotation || scale || translate; }
};

// A default-built refinement has its optional fields unset. Wrapping a new field in std::optional
// is what keeps it from overwriting a style when nobody set it.
struct StyleRefinement {
  std::optional<Display> display;
  std::optional<Visibility> visibility;
  // Compound fields are not optional themselves; their components are, so one axis or side can be
  // set without the others.
  PointRefinement<Overflow> overflow;
  std::optional<AbsoluteLength> scrollbar_width;
  std::optional<bool> allow_concurrent_scroll;
  std::optional<bool> restrict_scroll_to_axis;
  std::optional<Position> position;
  EdgesRefinement<Length> inset;
  SizeRefinement<Length> size;
  SizeRefinement<Length> min_size;
  SizeRefinement<Length> max_size;
  std::optional<float> aspect_ratio;
  EdgesRefinement<Length> margin;
  EdgesRefinement<DefiniteLength> padding;
  EdgesRefinement<AbsoluteLength> border_widths;
  std::optional<AbsoluteLength> outline_width;
  std::optional<AbsoluteLength> outline_offset;
  std::optional<AlignItems> align_items;
  std::optional<AlignItems> align_self;
  std::optional<AlignContent> align_content;
  std::optional<AlignContent> justify_content;
  SizeRefinement<DefiniteLength> gap;
  std::optional<FlexDirection> flex_direction;
  std::optional<FlexWrap> flex_wrap;
  std::optional<Length> flex_basis;
  std::optional<float> flex_grow;
  std::optional<float> flex_shrink;
  std::optional<Background> background;
  std::optional<color::Hsla> border_color;
  std::optional<BorderStyle> border_style;
  std::optional<color::Hsla> outline_color;
  CornersRefinement<AbsoluteLength> corner_radii;
  // Three cases: unset keeps the style's shadows, an empty list removes them, and a filled list
  // replaces them.
  std::optional<std::vector<BoxShadow>> box_shadow;
  TextStyleRefinement text;
  std::optional<CursorStyle> mouse_cursor;
  std::optional<float> opacity;
  std::optional<Radians> rotation;
  std::optional<Size<float>> scale;
  std::optional<Point<Pixels>> translate;
  std::optional<Point<DefiniteLength>> transform_origin;
  std::optional<GridTemplate> grid_cols;
  std::optional<GridTemplate> grid_rows;
  std::optional<GridLocation> grid_location;
  std::optional<float> corner_superellipse;
  std::optional<GlassType> glass_type;
  std::optional<color::Hsla> glass_tint;
  std::optional<LiquidGlassStyle> glass_liquid_style;
  std::optional<float> glass_background_zoom;

  // Fields set in `other` overwrite these (the merge of two refinements).
  void refine(const StyleRefinement& other);

  // Refinements on the heap come and go by the hundred in every frame.
  static void* operator new(std::size_t size);
  // The sized form, because the block store is handed the byte count along with the pointer.
  static void operator delete(void* block, std::size_t size) noexcept;
};

}  // namespace loom::style
