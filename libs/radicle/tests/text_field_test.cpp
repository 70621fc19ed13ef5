/*
 * Checks the text field's look at two levels. The painted test hands a FieldAppearance to
 * field_of, which chains the sizing, colour and base styles, and compares what the window draws
 * with an Expected row. The other tests call the style functions directly and read single values
 * from the refinements they return. Expected colours are looked up in the same theme the styles
 * receive, so the tests pin which scale and step is used, not a literal colour. The last test does
 * the same for the inline code and link styles.
 */
#include "radicle/components/text_field/text_field.h"

#include <gtest/gtest.h>

#include <string>

#include "headless/tests/kit_scene.h"
#include "radicle/components/text_area/text_area.h"
#include "radicle/typography/typography.h"

namespace radicle::components::text_field {
namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using loom::app::App;
using loom::style::StyleRefinement;
using loom::window::Window;

// Wraps the field's styles for a KitWindow. Both lambdas copy f, because they need a theme and so
// run after this function's own arguments are gone; focus stays an empty function unless the field
// is focusable.
KitWindow::Build field_of(FieldAppearance f, bool focusable) {
  kit_scene::Refine focus;
  if (focusable) focus = [f](const theme::Theme& t) { return radicle_text_field_focus_style({}, f, t); };
  return kit_scene::field_box(
      [f](const theme::Theme& t) {
        // The calls nest from the inside out: sizing starts from an empty refinement, and each
        // later step refines the result of the one before.
        return radicle_text_field_base_style(radicle_text_field_colors(radicle_text_field_sizing({}, f, t), f, t), f, t);
      },
      focus);
}

TEST(RadicleTextField, EachVariantPaintsItsColoursAndFocusAddsTheRing) {
  for (bool dark : { false, true }) {
    theme::Theme theme = theme::Theme::create(0, std::nullopt, std::nullopt);
    // The mode is switched before any scale is looked up, so the colours below are those of the
    // mode under test.
    theme.change_mode(dark);
    const auto& gray = theme::gray_scale(theme.scales);
    // The rows never set a role, so this is the scale a default FieldAppearance has to resolve to.
    const auto& accent = theme::scale_for_color(theme.scales, theme::ScaleColor::ByRole, theme::ColorRole::Muted);
    const Hsla surface = theme::page_surface(dark);
    const auto level1 = kit_scene::level(theme::Theme::overlay_shadows(theme.scales)[0]);
    struct Row {
      std::uint8_t variant;
      bool disabled;
      bool focused;
      Expected want;
    };
    // Disabled outranks the variant: 0 and 1 both fall back to a gray step 3 fill without a
    // shadow, and the focus outline turns from accent step 8 to gray step 8.
    const Row rows[] = {
        { 0, false, false, Expected { surface, 4, 0, level1 } },
        { 0, false, true, Expected { surface, 4, 0, level1, kit_scene::OutlineSpec { accent.alpha_step(8), 2, 0 } } },
        { 1, false, false, Expected { surface, 4, 0, { kit_scene::ring(gray.alpha_step(7)) } } },
        { 2, false, false, Expected { accent.alpha_step(3), 4 } },
        { 3, false, false, Expected {} },
        { 0, true, false, Expected { gray.alpha_step(3), 4 } },
        { 1, true, true, Expected { gray.alpha_step(3), 4, 0, {}, kit_scene::OutlineSpec { gray.alpha_step(8), 2, 0 } } },
    };
    for (const Row& row : rows) {
      FieldAppearance f;
      f.variant = row.variant;
      f.disabled = row.disabled;
      // row.focused decides both whether the field gets a focus style and whether focus is entered
      // below. The theme is passed as an lvalue because later rows still need it.
      KitWindow w(theme, field_of(f, row.focused));
      if (row.focused) w.enter(kit_scene::State::Focus, 0, 0);
      const std::string name = std::string(dark ? "dark " : "light ") + std::to_string(row.variant) + (row.disabled ? " disabled" : "") +
                               (row.focused ? " focused" : "");
      kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 200, 32), row.want, name);
    }
  }
}

// An untouched FieldAppearance has size 2. Equal minimum and maximum heights hold the field at 32
// px, while the top padding stays unset.
TEST(RadicleTextField, ASize2FieldIs32PxHighWith12PxSidesAnd16PxTextOnA26PxLine) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const auto& gray = theme::gray_scale(t.scales);
  FieldAppearance f;
  const auto sizing = radicle_text_field_sizing({}, f, t);
  EXPECT_FLOAT_EQ(sizing.min_size.height->definite.value, 32);
  EXPECT_FLOAT_EQ(sizing.max_size.height->definite.value, 32);
  EXPECT_FLOAT_EQ(sizing.padding.left->value, 12);
  EXPECT_FLOAT_EQ(sizing.padding.right->value, 12);
  EXPECT_FALSE(sizing.padding.top.has_value());
  const auto base = radicle_text_field_base_style({}, f, t);
  EXPECT_FLOAT_EQ(base.text.font_size->value, 16);
  EXPECT_FLOAT_EQ(base.text.line_height->value, 26);
  EXPECT_EQ(base.text.color, gray.step(12));
  Hsla placeholder = gray.step(12);
  // The placeholder shares the text's gray step 12; only its alpha is set apart.
  placeholder.a = 0.6f;
  EXPECT_EQ(radicle_text_field_placeholder_style({}, f, t).color, placeholder);

  // Size 8 lies past the last step and has to give the same numbers as size 3, such as a height of
  // 40 and a font of 18.
  const std::tuple<std::uint8_t, float, float, float, float, float> rows[] = {
      // size, height, side padding, area top and bottom, area sides, font
      { 0, 16, 8, 4, 6, 12 }, { 1, 24, 8, 4, 6, 14 }, { 2, 32, 12, 6, 8, 16 }, { 3, 40, 12, 8, 12, 18 }, { 8, 40, 12, 8, 12, 18 },
  };
  for (auto [size, height, side, top, sides, font] : rows) {
    f.size = size;
    // The size is cast to int because a std::uint8_t would be streamed as a character in the
    // failure message.
    EXPECT_FLOAT_EQ(radicle_text_field_sizing({}, f, t).min_size.height->definite.value, height) << int(size);
    EXPECT_FLOAT_EQ(radicle_text_field_sizing({}, f, t).padding.left->value, side) << int(size);
    // The text area takes the same FieldAppearance but has its own paddings: at size 2 its sides
    // are 8 px where the field has 12.
    const auto area = text_area::radicle_text_area_sizing({}, f, t);
    EXPECT_FLOAT_EQ(area.padding.top->value, top) << int(size);
    EXPECT_FLOAT_EQ(area.padding.right->value, sides) << int(size);
    EXPECT_FLOAT_EQ(radicle_text_field_base_style({}, f, t).text.font_size->value, font) << int(size);
  }
}

TEST(RadicleTextField, SoftTextSelectionDisabledAndMutedColours) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const auto& gray = theme::gray_scale(t.scales);
  FieldAppearance f;
  f.variant = 2;
  f.role = theme::ColorRole::Primary;
  const auto& accent = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary);
  EXPECT_EQ(radicle_text_field_text_color(f, t), accent.step(12));
  EXPECT_EQ(radicle_text_field_selection_color(f, t), accent.alpha_step(5));
  // Disabling drops the accent: the same soft Primary field now takes its text colour from gray.
  f.disabled = true;
  EXPECT_EQ(radicle_text_field_text_color(f, t), gray.alpha_step(6));
  const auto muted = radicle_text_field_muted_style({}, t);
  EXPECT_EQ(muted.background->color, gray.alpha_step(3));
  EXPECT_EQ(muted.text.color, gray.alpha_step(9));
}

TEST(RadicleTypography, CodeByVariantAndTheLinksBlendedUnderline) {
  using radicle::typography::CodeVariant;
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const auto& accent = theme::scale_for_color(t.scales, theme::ScaleColor::Ruby, theme::ColorRole::Primary);
  const auto code = [&](CodeVariant v) {
    return radicle::typography::radicle_code_style(v, theme::ColorRole::Primary, theme::ScaleColor::Ruby, t);
  };
  EXPECT_EQ(code(CodeVariant::Solid).color, accent.contrast);
  EXPECT_EQ(code(CodeVariant::Solid).background_color, accent.alpha_step(9));
  EXPECT_EQ(code(CodeVariant::Soft).background_color, accent.alpha_step(3));
  EXPECT_EQ(code(CodeVariant::Outline).color, accent.alpha_step(11));
  EXPECT_FALSE(code(CodeVariant::Outline).background_color.has_value());
  EXPECT_FALSE(code(CodeVariant::Ghost).is_set());
  // 200 has no enumerator but is a valid value of an enum based on std::uint8_t, so it reaches the
  // switch's default and leaves the style unset, as Ghost does.
  EXPECT_FALSE(code(CodeVariant { 200 }).is_set());

  const auto& blue = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Link);
  const auto link = radicle::typography::radicle_link_style({}, t);
  EXPECT_EQ(link.color, blue.alpha_step(11));
  // The argument order matters: the gray lies over the accent, and swapping them would generally
  // give another colour.
  EXPECT_EQ(link.underline->color,
            Hsla::blend(blue.alpha_step(5), theme::gray_scale(t.scales).alpha_step(6)));
  EXPECT_EQ(link.underline->thickness.value, 1);
}

}  // namespace
}  // namespace radicle::components::text_field
