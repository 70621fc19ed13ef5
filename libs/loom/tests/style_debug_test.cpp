/*
 * Pins the exact text that debug() gives for a StyleRefinement and for a few of the value types it
 * holds. The first test runs a table: each row's setter changes an empty refinement and the
 * printed result is compared with a literal string. The second test calls debug() on single
 * values. As whole strings are compared, a change in field order, number format or punctuation
 * fails here.
 */
#include "loom/style/style_debug.h"

#include <gtest/gtest.h>

#include <functional>

namespace loom::style {
namespace {

using geometry::DefiniteLength;
using geometry::Length;
using geometry::px;

TEST(StyleRefinementDebug, PrintsOnlyTheSetFieldsInDeclarationOrder) {
  struct Case {
    const char* name;
    std::function<void(StyleRefinement&)> set;
    const char* text;
  };
  // A closing ".." says that some fields of that record are unset, so it is printed for the outer
  // record and again for a nested one that is only partly set. The text record differs: it lists
  // its set fields and closes without dots, even with one field set.
  const Case cases[] = {
      {"nothing set", [](StyleRefinement&) {}, "StyleRefinement { .. }"},
      {"one field", [](StyleRefinement& r) { r.display = Display::Flex; },
       "StyleRefinement { display: Some(Flex), .. }"},
      {"declaration order, whatever the order of setting",
       [](StyleRefinement& r) {
         // Set in the reverse of the printed order: mouse_cursor first and position last, yet
         // position comes out first.
         r.mouse_cursor = CursorStyle::PointingHand;
         r.justify_content = AlignContent::SpaceBetween;
         r.position = Position::Absolute;
       },
       "StyleRefinement { position: Some(Absolute), justify_content: Some(SpaceBetween), "
       "mouse_cursor: Some(PointingHand), .. }"},
      {"one edge of the padding", [](StyleRefinement& r) { r.padding.top = DefiniteLength(px(4)); },
       "StyleRefinement { padding: EdgesRefinement { top: Some(4px), .. }, .. }"},
      {"both dimensions: the nested record closes without dots",
       [](StyleRefinement& r) {
         // A fraction prints as a percentage, so fraction(1) becomes 100%.
         r.size.width = Length(DefiniteLength::fraction(1));
         r.size.height = Length::auto_();
       },
       "StyleRefinement { size: SizeRefinement { width: Some(100%), height: Some(auto) }, .. }"},
      {"bottom_right before bottom_left",
       [](StyleRefinement& r) {
         // The left corner is set first and still prints second. The two units also check that
         // rems and pixels keep their own suffix.
         r.corner_radii.bottom_left = geometry::AbsoluteLength::pixels(3);
         r.corner_radii.bottom_right = geometry::AbsoluteLength::rems(0.5f);
       },
       "StyleRefinement { corner_radii: CornersRefinement { bottom_right: Some(0.5rem), bottom_left: Some(3px), .. }, .. }"},
      {"overflow per axis", [](StyleRefinement& r) { r.overflow.y = Overflow::Scroll; },
       "StyleRefinement { overflow: PointRefinement { y: Some(Scroll), .. }, .. }"},
      {"background and opacity",
       [](StyleRefinement& r) {
         r.background = Background::solid({0, 0, 1, 1});
         r.opacity = 0.5f;
       },
       "StyleRefinement { background: Some(Solid(Hsla { h: 0, s: 0, l: 1, a: 1 })), opacity: Some(0.5), .. }"},
      {"rotation, scale and translate",
       [](StyleRefinement& r) {
         r.rotation = Radians {1.5f};
         r.scale = geometry::Size<float> {2, 0.5f};
         r.translate = geometry::Point<geometry::Pixels> {px(1), px(-2)};
       },
       "StyleRefinement { rotation: Some(Radians(1.5)), scale: Some(Size { 2 × 0.5 }), "
       "translate: Some(Point { x: 1 px, y: -2 px }), .. }"},
      {"a shadow list",
       [](StyleRefinement& r) {
         // The initialiser follows the member order of BoxShadow (blur, colour, inset, offset,
         // spread), while the text puts colour and offset first and inset last.
         r.box_shadow = std::vector<BoxShadow> {{px(2), {0, 0, 0, 0.25f}, true, {px(0), px(1)}, px(0)}};
       },
       "StyleRefinement { box_shadow: Some([BoxShadow { color: Hsla { h: 0, s: 0, l: 0, a: 0.25 }, offset: Point { x: "
       "0 px, y: 1 px }, blur_radius: 2 px, spread_radius: 0 px, inset: true }]), .. }"},
      {"grid placement",
       [](StyleRefinement& r) {
         GridLocation at;
         // Line prints its line number and Span its count, so {Span, 0, 2} gives Span(2) and the 0
         // is not shown. The column is left alone and prints as Auto..Auto.
         at.row_start = {GridPlacement::Kind::Line, 1, 1};
         at.row_end = {GridPlacement::Kind::Span, 0, 2};
         r.grid_location = at;
       },
       "StyleRefinement { grid_location: Some(GridLocation { row: Line(1)..Span(2), column: Auto..Auto }), .. }"},
      {"the text part as its own record",
       [](StyleRefinement& r) { r.text.white_space = WhiteSpace::Nowrap; },
       "StyleRefinement { text: TextStyleRefinement { white_space: Some(Nowrap) }, .. }"},
      {"glass", [](StyleRefinement& r) { r.glass_type = GlassType::Frosted; },
       "StyleRefinement { glass_type: Some(Frosted), .. }"},
  };
  // Each row gets a fresh refinement, so no field leaks from one case into the next; the row's
  // name is added to a failure message.
  for (const auto& c : cases) {
    StyleRefinement r;
    c.set(r);
    EXPECT_EQ(debug(r), c.text) << c.name;
  }
}

TEST(StyleRefinementDebug, ValueFormsOfTheNestedTypes) {
  EXPECT_EQ(debug(CursorStyle::None), "None");
  EXPECT_EQ(debug(CursorStyle::ResizeRow), "ResizeRow");
  EXPECT_EQ(debug(GridTemplate {3, GridTrackMinSize::MinContent}), "GridTemplate { repeat: 3, min_size: MinContent }");
  // A default-constructed value is printed, so this also pins the defaults: changing one of them
  // means changing this string.
  EXPECT_EQ(debug(LiquidGlassStyle {}),
            "LiquidGlassStyle { blur_multiplier: 1, saturation_multiplier: 1, bright_multiplier: 1, tint_opacity: 0.08, "
            "thickness_multiplier: 1, refractive_index: 1.2, light_intensity: 0.7, outline_intensity: 1.3, "
            "ambient_strength: 0.08, white_overlay: 0, chromatic_aberration: 0.01 }");
}

}  // namespace
}  // namespace loom::style
