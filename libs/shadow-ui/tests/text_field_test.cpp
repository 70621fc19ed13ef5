/*
 * Checks the style functions of the text field, and of the text area, link and form typography
 * beside it, against fixed pixel values and theme colour steps. Each function takes a refinement
 * and returns it with its own part added, so most tests pass an empty one to see that part alone.
 * Only the variant test chains them and paints the result in a window, in both modes; the others
 * read the returned refinement. Reading an optional with `->` relies on the recipe having set it.
 */
#include "shadow-ui/components/text_field/text_field.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "headless/tests/kit_scene.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/form/form.h"
#include "shadow-ui/components/text_area/text_area.h"
#include "shadow-ui/typography/typography.h"

namespace shadow_ui::components::text_field {
namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using loom::app::App;
using loom::style::StyleRefinement;
using loom::window::Window;
using theme::ColorRole;
using theme::Theme;

// The recipe in the order the application's field takes it; the focus
// ring replaces what it covers while focused.
KitWindow::Build field_of(FieldAppearance f, bool focusable) {
  // Stays empty for a field that is not focusable, which gives `field_box` no focus refinement at
  // all.
  kit_scene::Refine focus;
  if (focusable) focus = [f](const Theme& t) { return button::shadow_ui_focus_ring({}, f.role, f.disabled, t); };
  return kit_scene::field_box(
      [f](const Theme& t) {
        // Works from the inside out: sizing first, then the variant's colours, then the base style
        // with font and text colour. A later function can override what an earlier one set.
        return shadow_ui_text_field_base_style(shadow_ui_text_field_colors(shadow_ui_text_field_sizing({}, f, t), f, t), f, t);
      },
      focus);
}

TEST(ShadowUITextField, EachVariantPaintsItsColoursAndTheFocusRingEmptiesTheShadows) {
  for (bool dark : { false, true }) {
    Theme theme = Theme::create(1, std::nullopt, std::nullopt);
    theme.change_mode(dark);
    const auto& s = theme.polychromy();
    const Hsla surface = theme::page_surface(dark);
    // The shadows are derived from the same scheme `s` as the colours, so they follow the mode;
    // variant 0 uses the first entry.
    const auto level1 = kit_scene::level(Theme::shadows_from_scale(s)[0]);
    struct Row {
      std::uint8_t variant;
      bool disabled;
      bool focused;
      Expected want;
    };
    // Disabled wins over the variant: variant 1 loses its ring and gets gray step 3. Focus empties
    // the shadows of variant 0 and adds an outline, which turns from muted to gray when the field
    // is also disabled. Variant 7, beyond the 0 to 2 of the other rows, expects a default
    // `Expected`, so it has no colours of its own.
    const Row rows[] = {
        { 0, false, false, Expected { surface, 8, 0.5f, level1 } },
        { 0, false, true, Expected { surface, 8, 0.5f, {}, kit_scene::OutlineSpec { s.muted_scale.alpha_step(8), 2, 0 } } },
        { 1, false, false, Expected { surface, 8, 0.5f, { kit_scene::ring(s.muted_scale.alpha_step(5)) } } },
        { 2, false, false, Expected { s.muted_scale.alpha_step(3), 8, 0.5f } },
        { 7, false, false, Expected {} },
        { 1, true, false, Expected { s.gray_scale.step(3), 8, 0.5f } },
        { 0, true, true, Expected { s.gray_scale.step(3), 8, 0.5f, {}, kit_scene::OutlineSpec { s.gray_scale.alpha_step(8), 2, 0 } } },
    };
    for (const Row& row : rows) {
      FieldAppearance f;
      f.variant = row.variant;
      f.disabled = row.disabled;
      KitWindow w(theme, field_of(f, row.focused));
      // Focus is entered on a window that already exists, so the outline comes from a state change
      // and not from the first build.
      if (row.focused) w.enter(kit_scene::State::Focus, 0, 0);
      const std::string name = std::string(dark ? "dark " : "light ") + std::to_string(row.variant) + (row.disabled ? " disabled" : "") +
                               (row.focused ? " focused" : "");
      // Size 2: 32 px high whatever the container gives.
      kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 200, 32), row.want, name);
    }
  }
}

TEST(ShadowUITextField, TheDefaultFieldsSizeTextAndPlaceholder) {
  const Theme t = Theme::create(1, std::nullopt, std::nullopt);
  const auto& s = t.polychromy();
  const FieldAppearance f;
  const auto sizing = shadow_ui_text_field_sizing({}, f, t);
  // Minimum and maximum are both 32, which pins the height whatever the content or container asks
  // for.
  EXPECT_FLOAT_EQ(sizing.min_size.height->definite.value, 32);
  EXPECT_FLOAT_EQ(sizing.max_size.height->definite.value, 32);
  EXPECT_FLOAT_EQ(sizing.padding.left->value, 12);
  EXPECT_FLOAT_EQ(sizing.corner_radii.top_left->value, 8);
  // Starts from an empty refinement, so font, line height and text colour are shown to come from
  // the base style and not from sizing.
  const auto base = shadow_ui_text_field_base_style({}, f, t);
  EXPECT_FLOAT_EQ(base.text.font_size->value, 16);
  EXPECT_FLOAT_EQ(base.text.line_height->value, 26);
  EXPECT_EQ(base.text.color, s.muted_scale.step(12));
  // The same step 12 as the value's text, with its alpha set to 0.6: the placeholder differs in
  // opacity only.
  Hsla placeholder = s.muted_scale.step(12);
  placeholder.a = 0.6f;
  EXPECT_EQ(shadow_ui_text_field_placeholder_style({}, f.variant, f.role, t).color, placeholder);
  FieldAppearance disabled;
  disabled.disabled = true;
  // Disabled text uses gray alpha step 6, fainter than the alpha step 9 of the state style checked
  // below.
  EXPECT_EQ(shadow_ui_text_field_base_style({}, disabled, t).text.color, s.gray_scale.alpha_step(6));
  FieldAppearance soft;
  soft.variant = 2;
  soft.role = ColorRole::Danger;
  // The soft variant takes its text from the role's own scale, where the default appearance above
  // uses the muted one.
  EXPECT_EQ(shadow_ui_text_field_text_color(soft.variant, soft.role, t), s.danger_scale.step(12));
  const auto state = shadow_ui_text_field_state_style({}, t);
  EXPECT_EQ(state.background->color, s.gray_scale.step(3));
  EXPECT_EQ(state.text.color, s.gray_scale.alpha_step(9));
}

TEST(ShadowUITextField, SizesOfTheFieldAndTheArea) {
  const Theme t = Theme::create(1, std::nullopt, std::nullopt);
  struct Row {
    std::uint8_t size;
    float height, side, font, line, radius, area_vertical, area_side;
  };
  // Reading the row for size 2: 32 px high, 12 px at the sides, 16 px font on a 26 px line, radius
  // 8, and an area padding of 6 by 8. Sizes 0 and 1 share padding and radius and differ in height
  // and text. Size 6 repeats the numbers of size 3, so a larger size falls back to the largest
  // row.
  const Row rows[] = {
      { 0, 20, 8, 12, 20, 6, 4, 6 }, { 1, 24, 8, 14, 24, 6, 4, 6 }, { 2, 32, 12, 16, 26, 8, 6, 8 },
      { 3, 40, 12, 18, 28, 12, 8, 12 }, { 6, 40, 12, 18, 28, 12, 8, 12 },
  };
  for (const Row& row : rows) {
    FieldAppearance f;
    f.size = row.size;
    const auto sizing = shadow_ui_text_field_sizing({}, f, t);
    // The cast matters for the message: a `std::uint8_t` would be streamed as a character, not as
    // a number.
    EXPECT_FLOAT_EQ(sizing.min_size.height->definite.value, row.height) << int(row.size);
    EXPECT_FLOAT_EQ(sizing.padding.right->value, row.side) << int(row.size);
    EXPECT_FLOAT_EQ(sizing.corner_radii.bottom_left->value, row.radius) << int(row.size);
    const auto base = shadow_ui_text_field_base_style({}, f, t);
    EXPECT_FLOAT_EQ(base.text.font_size->value, row.font) << int(row.size);
    EXPECT_FLOAT_EQ(base.text.line_height->value, row.line) << int(row.size);
    const auto area = text_area::shadow_ui_text_area_sizing({}, f, t);
    EXPECT_FLOAT_EQ(area.padding.top->value, row.area_vertical) << int(row.size);
    EXPECT_FLOAT_EQ(area.padding.left->value, row.area_side) << int(row.size);
    // The area shares the field's radius but has padding of its own, and no minimum height.
    EXPECT_FLOAT_EQ(area.corner_radii.top_left->value, row.radius) << int(row.size);
    EXPECT_EQ(area.position, loom::style::Position::Relative);
    EXPECT_FALSE(area.min_size.height.has_value());
  }
  FieldAppearance full;
  full.radius = theme::RadiusKind::Full;
  // Full corners are the largest float, not half of the height, so the value does not depend on
  // the size; nothing is rounded on the way and exact equality holds.
  EXPECT_EQ(shadow_ui_text_field_sizing({}, full, t).corner_radii.top_left->value, std::numeric_limits<float>::max());
}

// Compares the link style with the same scheme steps the recipe uses, and checks that what a link
// does not decide stays unset.
TEST(ShadowUILink, TheUnderlineIsABlendOfMutedA6OverRoleA5) {
  const Theme t = Theme::create(1, std::nullopt, std::nullopt);
  const auto& s = t.polychromy();
  const auto r = shadow_ui::typography::shadow_ui_link({ "docs", ColorRole::Primary }, t);
  EXPECT_EQ(r.color, s.primary_scale.alpha_step(11));
  ASSERT_TRUE(r.underline.has_value());
  EXPECT_EQ(r.underline->thickness.value, 1);
  EXPECT_FALSE(r.underline->wavy);
  // The order of the arguments counts: the role's alpha step 5 is the bottom colour and muted
  // alpha step 6 lies on top.
  EXPECT_EQ(r.underline->color, Hsla::blend(s.primary_scale.alpha_step(5), s.muted_scale.alpha_step(6)));
  // Guards against an underline that merely repeats the text colour.
  EXPECT_NE(r.underline->color, r.color);
  EXPECT_FALSE(r.font_size.has_value());
  EXPECT_FALSE(r.background_color.has_value());
}

// Pins the spacing and text of each form part in turn, each built from an empty refinement.
TEST(ShadowUIForm, TypographyOfFormsDialogsAndDrawers) {
  const Theme t = Theme::create(1, std::nullopt, std::nullopt);
  const auto text = t.polychromy().muted_scale.step(12);
  const auto name = form::shadow_ui_form_field_name({}, t);
  EXPECT_FLOAT_EQ(name.padding.bottom->value, 8);
  EXPECT_FLOAT_EQ(name.text.font_size->value, 16);
  EXPECT_FLOAT_EQ(name.text.line_height->value, 24);
  EXPECT_EQ(name.text.font_weight->value, 500);
  EXPECT_EQ(name.text.color, text);
  const auto title = form::shadow_ui_dialog_title({}, t);
  // Margins are read through `definite`, unlike the paddings above, because their length type
  // wraps the definite value.
  EXPECT_FLOAT_EQ(title.margin.bottom->definite.value, 12);
  EXPECT_FLOAT_EQ(title.text.font_size->value, 20);
  EXPECT_EQ(title.text.font_weight->value, 700);
  const auto section = form::shadow_ui_dialog_section({}, t);
  EXPECT_FLOAT_EQ(section.margin.bottom->definite.value, 16);
  EXPECT_FLOAT_EQ(section.text.line_height->value, 20);
  // The weight stays unset, so a section keeps that of the text around it, unlike the title's 700.
  EXPECT_FALSE(section.text.font_weight.has_value());
  EXPECT_FLOAT_EQ(form::shadow_ui_drawer_title({}, t).text.line_height->value, 28);
  const auto actions = form::form_actions_section({}, t);
  // Actions gather at the end of the row, 8 px apart, inside the padding checked below.
  EXPECT_EQ(actions.justify_content, loom::style::AlignContent::End);
  EXPECT_FLOAT_EQ(actions.padding.left->value, 32);
  EXPECT_FLOAT_EQ(actions.padding.bottom->value, 24);
  EXPECT_FLOAT_EQ(actions.gap.width->value, 8);
}

}  // namespace
}  // namespace shadow_ui::components::text_field
