/*
 * Checks that the styles written into a headless text input's config come out as intended. The
 * first tests open a window, draw a 200 px field and compare its box, glyph colours or selection
 * with colours from an equally built theme; clicks and actions change the state before the scene
 * is read again. The last two call the style functions on a bare config and fold a slot's steps
 * into one style, which needs no window.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "headless/actions.h"
#include "headless/components/kit_style.h"
#include "headless/components/text_field/text_field.h"
#include "headless/tests/kit_scene.h"
#include "headless/tests/rich_text_window.h"
#include "loom/app/app.h"
#include "radicle/components/text_area/text_area.h"
#include "radicle/components/text_field/text_field.h"

namespace radicle::components::text_field {
namespace {

using color::Hsla;
using kit_scene::Expected;
using loom::app::App;
using loom::window::Window;
using theme::Theme;
namespace hf = headless::components::text_field;
namespace hti = headless::components::text_input;

// The window and the expectations each call this with the same flag, so both sides work from equal
// but separate themes.
Theme radicle_theme(bool dark) {
  Theme t = Theme::create(0, std::nullopt, std::nullopt);
  t.change_mode(dark);
  return t;
}

// A headless text field dressed through its slots, in a 200 px column at
// the top-left corner of a window with real fonts.
struct FieldWindow {
  headless::tests::RichTextWindow w;
  FieldWindow(bool dark, FieldAppearance f, bool masked, std::string text = "abc") {
    // The theme has to be set as a global before the draw, since the builder reads it back from
    // the app.
    w.update([&](Window&, App& app) { app.set_global(radicle_theme(dark)); });
    // Captured by copy: the window outlives this constructor, so a later redraw must not reach for
    // its parameters.
    w.draw([=](Window&, App& app) {
      auto field = hf::TextField::make(loom::element::ElementId::name("field"));
      field.config.masked = masked;
      field.config.default_value = xstd::SharedString(text);
      field.config.placeholder = xstd::SharedString("Key");
      radicle_text_field_styles(field.config, f, app.global<Theme>());
      return headless::tests::column(200, std::move(field).into_element());
    });
  }
  const loom::scene::Scene& scene() { return w.platform_window().last_scene(); }
};

// The colours the field's glyphs were painted in.
std::set<std::tuple<float, float, float, float>> glyph_colors(const loom::scene::Scene& scene) {
  // A set folds repeats, so the three glyphs of "abc" in one colour leave one entry. Comparing it
  // with only(c) thus fails on a second colour, and also on a field that painted no glyphs. The
  // floats are compared exactly.
  std::set<std::tuple<float, float, float, float>> out;
  for (const auto& s : scene.monochrome_sprites()) out.insert({ s.color.h, s.color.s, s.color.l, s.color.a });
  return out;
}
std::set<std::tuple<float, float, float, float>> only(Hsla c) {
  const auto s = c;
  return { { s.h, s.s, s.l, s.a } };
}

TEST(RadicleTextFieldSlots, ADefaultFieldAtRestAndFocusedPaintsItsRecipeThroughTheSlots) {
  for (const bool dark : { false, true }) {
    const Theme t = radicle_theme(dark);
    const auto& gray = theme::gray_scale(t.scales);
    const auto& muted = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Muted);
    const float radius = t.radius(theme::RadiusKind::ThemeDefault, 0);
    // Size 2: space step 6 high.
    const auto at = kit_scene::bounds(0, 0, 200, t.space[5]);
    const std::vector<kit_scene::ShadowSpec> ring { kit_scene::ring(gray.alpha_step(7)) };
    FieldWindow w(dark, {}, false);
    const std::string name = dark ? "dark" : "light";
    kit_scene::expect_painted(w.scene(), at, Expected { theme::page_surface(dark), radius, 0, ring }, name + " rest");
    EXPECT_EQ(glyph_colors(w.scene()), only(gray.step(12))) << name << " rest";
    // The field focuses its own handle: click into it. The ring stays; the
    // outline comes on top.
    w.w.move_to(50, 10);
    w.w.click(50, 10);
    kit_scene::expect_painted(w.scene(), at,
                              Expected { theme::page_surface(dark), radius, 0, ring,
                                         kit_scene::OutlineSpec { muted.alpha_step(8), 2, 0 } },
                              name + " focused");
  }
}

TEST(RadicleTextFieldSlots, ASelectedRangePaintsInAccentA5) {
  for (const bool dark : { false, true }) {
    const Theme t = radicle_theme(dark);
    FieldAppearance danger;
    danger.role = theme::ColorRole::Danger;
    // Each row pairs an appearance with the role its selection should use: an untouched one takes
    // Muted, and Danger stays Danger.
    const struct {
      FieldAppearance field;
      theme::ColorRole accent;
    } cases[] = { { {}, theme::ColorRole::Muted }, { danger, theme::ColorRole::Danger } };
    for (const auto& c : cases) {
      const std::string name = std::string(dark ? "dark " : "light ") + std::to_string(int(c.accent));
      FieldWindow w(dark, c.field, false);
      // Focus the field first, so that the action dispatched next reaches it.
      w.w.click(50, 10);
      ASSERT_TRUE(w.w.dispatch(headless::text_input::SelectAll {})) << name;
      // Draw once more so that the scene read below includes the selection.
      w.w.frame();
      // The selection is expected to be the sole path in the scene, which lets the colour check
      // take element 0.
      ASSERT_EQ(w.scene().paths().size(), 1u) << name;
      const auto& accent = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, c.accent);
      EXPECT_EQ(w.scene().paths()[0].fill.color, accent.alpha_step(5)) << name;
    }
  }
}

// The muted look's background; its faint text colour only while nothing
// is typed (the placeholder here), so a value there never reads as empty.
TEST(RadicleTextFieldSlots, AMaskedFieldTakesTheMutedLookAndItsValueTheTextColour) {
  for (const bool dark : { false, true }) {
    const Theme t = radicle_theme(dark);
    const auto& gray = theme::gray_scale(t.scales);
    for (const std::string text : { "abc", "" }) {
      FieldWindow w(dark, {}, true, text);
      const std::string name = std::string(dark ? "dark" : "light") + " masked '" + text + "'";
      kit_scene::expect_painted(w.scene(), kit_scene::bounds(0, 0, 200, t.space[5]),
                                Expected { gray.alpha_step(3), t.radius(theme::RadiusKind::ThemeDefault, 0), 0,
                                           { kit_scene::ring(gray.alpha_step(7)) } },
                                name);
      // With "abc" the glyphs are in gray step 12; with "" they are those of the placeholder
      // "Key", in gray alpha step 9.
      EXPECT_EQ(glyph_colors(w.scene()), only(text.empty() ? gray.alpha_step(9) : gray.step(12))) << name;
    }
  }
}

TEST(RadicleTextFieldSlots, OneStepPerSlotAndThePlaceholderFadesTheTextColour) {
  const Theme t = radicle_theme(false);
  hti::TextInputConfig config;
  FieldAppearance soft;
  soft.variant = 2;
  soft.role = theme::ColorRole::Danger;
  radicle_text_field_styles(config, soft, t);
  // A slot is a list of style steps that fold_style_steps merges into one style. The counts pin
  // down that one call on a fresh config leaves a single step in each slot checked.
  EXPECT_EQ(config.text_style.size(), 1u);
  EXPECT_EQ(config.masked_text_style.size(), 1u);
  ASSERT_TRUE(config.focus_style);
  EXPECT_EQ(config.focus_style->size(), 1u);
  const auto& danger = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Danger);
  // Hue, saturation and lightness stay those of step 12 and only the alpha is replaced, so the
  // placeholder is the text colour at 60 percent.
  Hsla want = danger.step(12);
  want.a = 0.6f;
  EXPECT_EQ(hti::fold_style_steps(config.placeholder_text_style).text.color, want);
  EXPECT_EQ(hti::fold_style_steps(config.text_style).background->color, danger.alpha_step(3));
}

TEST(RadicleTextFieldSlots, AnAreaKeepsItsPaddingInsteadOfTheFieldsHeight) {
  const Theme t = radicle_theme(false);
  hti::TextInputConfig config;
  FieldAppearance f;
  f.size = 3;
  text_area::radicle_text_area_styles(config, f, t);
  const auto base = hti::fold_style_steps(config.text_style);
  // An unset maximum leaves the area's height uncapped by this slot. The padding checked below is
  // space step 2 at the top and step 3 at the left, elements 1 and 2 of the array.
  EXPECT_FALSE(base.max_size.height.has_value());
  EXPECT_EQ(base.padding.top, loom::geometry::DefiniteLength(kit_scene::px(t.space[1])));
  EXPECT_EQ(base.padding.left, loom::geometry::DefiniteLength(kit_scene::px(t.space[2])));
  EXPECT_EQ(base.text.font_size, headless::components::kit_style::px_absolute(t.font_sizes[3]));
}

}  // namespace
}  // namespace radicle::components::text_field
