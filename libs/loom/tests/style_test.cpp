/*
 * Checks how styles are put together and handed to layout. Refinements merge into a Style,
 * modifier lists fold into one refinement, text refinements cascade into a TextStyle, and the
 * layout engine receives the result in device pixels and reports back in logical ones. The order
 * of precedence differs by mechanism: in a modifier list the earlier entry wins, while in a text
 * cascade or in repeated calls of refine the later one does. Tests that need a window run inside
 * ElementWindow's frame callback.
 */
#include <gtest/gtest.h>

#include "element_fixture.h"
#include "loom/style/style.h"
#include "loom/style/style_modifiers.h"
#include "loom/style/text_style.h"

namespace loom::tests {

using geometry::px;
using style::Style;
using style::StyleRefinement;
using style::TextStyle;
using style::TextStyleRefinement;

TEST(Styles, RefiningMergesMemberByMemberAndReplacesShadowLists) {
  Style s;
  // An empty refinement must leave the defaults as they are: block display and a shrink factor of
  // 1.
  s.refine(StyleRefinement {});
  EXPECT_EQ(s.display, style::Display::Block);
  EXPECT_EQ(s.flex_shrink, 1.0f);
  StyleRefinement left;
  left.padding.left = geometry::DefiniteLength(px(4));
  // The style has only the top edge set and the refinement only the left one. Both survive,
  // because padding merges edge by edge and is not replaced as a whole.
  s.padding.top = geometry::DefiniteLength(px(9));
  s.refine(left);
  EXPECT_EQ(s.padding.top, geometry::DefiniteLength(px(9)));
  EXPECT_EQ(s.padding.left, geometry::DefiniteLength(px(4)));
  StyleRefinement a;
  // Two shadows followed by one leave one, not three: a list is taken over whole and nothing is
  // appended.
  a.box_shadow = std::vector<style::BoxShadow>(2);
  StyleRefinement b;
  b.box_shadow = std::vector<style::BoxShadow>(1);
  s.refine(a);
  s.refine(b);
  EXPECT_EQ(s.box_shadow.size(), 1u);
}

// Three entries compete for fields. Opacity is 0.5 from the first entry, not 0.8 from kept;
// flex_grow is 2 from kept, not 3 from the last. Fields that a single entry sets, such as
// visibility and flex_shrink, come through whatever its place in the list.
TEST(Styles, AFoldLetsTheEarlierModifierWinWhetherItRefinesInPlaceOrNot) {
  StyleRefinement kept;
  kept.opacity = 0.8f;
  kept.visibility = style::Visibility::Hidden;
  kept.flex_grow = 2.0f;
  style::StyleModifiers list;
  style::push_modifier(list, style::modifier([](StyleRefinement r) {
                         r.opacity = 0.5f;
                         r.display = style::Display::Flex;
                         return r;
                       }));
  // RefineWith is given the address of kept, so kept is declared before the list and has to
  // outlive the fold.
  style::push_modifier(list, std::make_shared<const std::function<StyleRefinement(StyleRefinement)>>(style::RefineWith {&kept}));
  style::push_modifier(list, style::modifier([](StyleRefinement r) {
                         r.flex_grow = 3.0f;
                         r.flex_shrink = 0.0f;
                         return r;
                       }));
  const StyleRefinement folded = style::fold_style_modifiers(list);
  EXPECT_EQ(folded.opacity, 0.5f);
  EXPECT_EQ(folded.display, style::Display::Flex);
  EXPECT_EQ(folded.visibility, style::Visibility::Hidden);
  EXPECT_EQ(folded.flex_grow, 2.0f);
  EXPECT_EQ(folded.flex_shrink, 0.0f);
  // No list at all folds to a refinement with nothing set.
  EXPECT_FALSE(style::fold_style_modifiers(std::nullopt).opacity);
}

// Compares two routes to one result: folding the list and then refining the target with it, and
// refine_with_fold, which works on the target directly.
TEST(Styles, RefiningWithAFoldInPlaceEqualsRefiningWithTheFoldedRefinement) {
  // Overlapping fields, a compound one set in part by each, text fields and
  // a shadow list: the earlier modifier wins field by field either way.
  StyleRefinement first;
  first.opacity = 0.8f;
  first.padding.left = geometry::DefiniteLength(px(4));
  first.text.color = color::Hsla {0.1f, 1, 0.5f, 1};
  StyleRefinement second;
  second.opacity = 0.3f;
  second.padding.top = geometry::DefiniteLength(px(7));
  second.text.color = color::Hsla {0.6f, 1, 0.5f, 1};
  second.text.font_size = geometry::AbsoluteLength(px(13));
  second.box_shadow = std::vector<style::BoxShadow>(2);
  // The entry holds the address of its argument, so first and second must stay alive and unchanged
  // until the last fold below.
  auto kept = [](const StyleRefinement& r) {
    return std::make_shared<const std::function<StyleRefinement(StyleRefinement)>>(style::RefineWith {&r});
  };
  // The target starts with an opacity that the kept entries override, a right padding that must
  // survive beside their left and top, and a display that no list touches.
  StyleRefinement start;
  start.opacity = 1.0f;
  start.padding.right = geometry::DefiniteLength(px(2));
  start.display = style::Display::Flex;

  const std::vector<style::StyleModifiers> lists {
      std::nullopt,
      style::StyleModifiers {{kept(first), kept(second)}},
      style::StyleModifiers {{kept(second), kept(first)}},
      // A function entry among them: the fold itself refines the target.
      style::StyleModifiers {{kept(first), style::modifier([](StyleRefinement r) {
                                // This entry reads a field as well as writing one, so its effect
                                // depends on the refinement it is handed. Given one where second
                                // has already set opacity to 0.3, it leaves visibility alone;
                                // handed an empty one, it would hide the element.
                                if (!r.opacity) r.visibility = style::Visibility::Hidden;
                                return r;
                              }),
                              kept(second)}},
  };
  // Both routes begin from their own copy of start, so neither sees the other's changes. The index
  // in the message tells which list failed.
  for (std::size_t i = 0; i < lists.size(); ++i) {
    StyleRefinement expected = start;
    expected.refine(style::fold_style_modifiers(lists[i]));
    StyleRefinement in_place = start;
    style::refine_with_fold(in_place, lists[i]);
    EXPECT_EQ(in_place.opacity, expected.opacity) << i;
    EXPECT_EQ(in_place.visibility, expected.visibility) << i;
    EXPECT_EQ(in_place.display, expected.display) << i;
    EXPECT_EQ(in_place.padding, expected.padding) << i;
    EXPECT_EQ(in_place.text.color, expected.text.color) << i;
    EXPECT_EQ(in_place.text.font_size, expected.text.font_size) << i;
    // Only the presence of the shadow list is compared here, not its contents.
    EXPECT_EQ(in_place.box_shadow.has_value(), expected.box_shadow.has_value()) << i;
  }
  // The loop shows only that the two routes agree. This fixes the actual winner: lists[1] is first
  // then second, so 0.8 beats both the 0.3 of second and the 1.0 the target started with.
  StyleRefinement first_wins = start;
  style::refine_with_fold(first_wins, lists[1]);
  EXPECT_EQ(first_wins.opacity, 0.8f);
  EXPECT_EQ(first_wins.text.color, first.text.color);
}

TEST(TextStyles, TheDefaultCascadeAndLineHeightRounding) {
  // With no refinements the cascade gives the plain defaults, which the next lines pin.
  TextStyle d = TextStyle::from_refinements({});
  EXPECT_EQ(d.font_family.view(), ".SystemUIFont");
  EXPECT_EQ(d.font_weight.value, 400.0f);
  EXPECT_EQ(d.color, color::Hsla::black());
  EXPECT_EQ(d.resolved_line_height(px(16)), px(26));  // 16 × 1.618034 = 25.89
  TextStyleRefinement red;
  red.color = color::Hsla {0, 1, 0.5f, 1};
  TextStyleRefinement blue;
  blue.color = color::Hsla {0.66f, 1, 0.5f, 1};
  blue.line_height = geometry::DefiniteLength(px(12.5f));
  // Here the later refinement wins: blue is stacked on red and its colour replaces red's, while
  // its line height is added since red has none.
  TextStyle stacked = TextStyle::from_refinements({red, blue});
  EXPECT_EQ(stacked.color, *blue.color);
  EXPECT_EQ(stacked.resolved_line_height(px(16)), px(13)) << "halves away from zero";
  TextStyleRefinement rems;
  // The rem line height is resolved against the font size passed in: 1.5 × 10 = 15.
  rems.line_height = geometry::DefiniteLength(geometry::DefiniteLength::rems(1.5f));
  EXPECT_EQ(TextStyle::from_refinements({rems}).resolved_line_height(px(10)), px(15));
  EXPECT_FALSE(TextStyleRefinement {}.is_set());
  EXPECT_TRUE(red.is_set());
  // Only set fields are listed, and an empty refinement prints bare braces.
  EXPECT_EQ(red.debug(), "TextStyleRefinement { color: Some(Hsla { h: 0, s: 1, l: 0.5, a: 1 }) }");
  EXPECT_EQ(TextStyleRefinement {}.debug(), "TextStyleRefinement {}");
}

TEST(TextStyles, AWindowPushesOnlyRefinementsThatSetSomething) {
  ElementWindow t;
  t.frame([](window::Window& w, app::App&) {
    Style plain;
    // A style with no text fields must not grow the stack, so the callback still runs but finds it
    // empty.
    w.with_text_style(plain.text_style_if_set(), [&] { EXPECT_TRUE(w.text_style_stack().empty()); });
    Style colored;
    colored.text.color = color::Hsla::white();
    // One entry is pushed for the length of the callback. The line height stays at the default 26,
    // since only the colour was refined.
    w.with_text_style(colored.text_style_if_set(), [&] {
      EXPECT_EQ(w.text_style_stack().size(), 1u);
      EXPECT_EQ(w.text_style().color, color::Hsla::white());
      EXPECT_EQ(w.line_height(), px(26));
    });
  });
}

TEST(LayoutAdapter, RemsAndScaleGoInAndComeBackInLogicalPixels) {
  xtaffy::LayoutEngine engine;
  Style s;
  s.size.width = geometry::Length(geometry::FixedLength::rems(10));
  // Rems become logical pixels and then device pixels: 10 rem × 16 × 2 = 320.
  auto engine_style = xtaffy::LayoutEngine::to_engine_style(s, px(16), 2.0f);
  EXPECT_EQ(engine_style.size.width, layout::Dimension::length(320));
  Style half;
  half.size.width = geometry::Length(geometry::DefiniteLength::fraction(0.5f));
  // A fraction is relative to the parent, so neither the rem size nor the scale of 3 changes it.
  EXPECT_EQ(xtaffy::LayoutEngine::to_engine_style(half, px(16), 3.0f).size.width, layout::Dimension::percent(0.5f));

  ElementWindow t;
  t.frame([](window::Window& w, app::App& app) {
    Style leaf;
    leaf.size = {geometry::Length(geometry::FixedLength::rems(10)), geometry::Length(px(5))};
    // Children are requested before their parent, because the parent's request takes their ids;
    // {&child, 1} passes a single id as a list.
    auto child = w.request_layout(leaf, {}, app);
    Style parent;
    parent.padding.left = geometry::DefiniteLength(px(7));
    auto root = w.request_layout(parent, {&child, 1}, app);
    w.compute_layout(root, {def(500), def(500)}, app);
    auto bounds = w.layout_bounds(child);
    // 10 rem comes back as 160 logical pixels, and the parent's left padding moves the child to x
    // = 7.
    EXPECT_EQ(bounds.size.width, px(160));
    EXPECT_EQ(bounds.origin.x, px(7));
    // The current element offset is added.
    w.with_element_offset({px(100), px(0)}, [&] { EXPECT_EQ(w.layout_bounds(child).origin.x, px(107)); });
  });
}

TEST(LayoutAdapter, MeasureFunctionsSeeLogicalValuesAndASecondComputationWins) {
  ElementWindow t;
  // At a scale of 1.5 the 200 logical pixels offered below are 300 in the engine, so a measure
  // function given raw engine values would see 300.
  t.update_scale = 1.5f;
  t.frame([](window::Window& w, app::App& app) {
    std::vector<float> seen;
    // The callback holds a reference to seen, which is declared first and lives through both
    // computations.
    auto leaf = w.request_measured_layout(Style {}, [&seen](geometry::Size<std::optional<geometry::Pixels>>,
                                                             geometry::Size<xtaffy::AvailableSpace> space,
                                                             window::Window&, app::App&) {
      // Only definite widths are recorded, so that seen.front() is a real pixel width and not some
      // other kind of available space.
      if (space.width.kind == xtaffy::AvailableSpace::Kind::Definite) seen.push_back(space.width.value);
      return geometry::Size<geometry::Pixels> {px(10), px(10)};
    });
    auto root = w.request_layout(Style {}, {&leaf, 1}, app);
    w.compute_layout(root, {def(200), def(100)}, app);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.front(), 200.0f) << "the engine had 300 device pixels";
    // The measured width of 10 does not decide the leaf's final width: it takes the whole 200 on
    // offer.
    EXPECT_EQ(w.layout_bounds(leaf).size.width, px(200));
    auto first = w.layout_bounds(leaf).size.width;
    // The same root is computed again with half the width. The leaf's bounds must follow the new
    // result and not keep those of the first pass.
    w.compute_layout(root, {def(100), def(100)}, app);
    EXPECT_NE(w.layout_bounds(leaf).size.width, first);
  });
}

}  // namespace loom::tests
