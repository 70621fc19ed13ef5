/*
 * Draws headless text fields that get their look through style slots, then reads the painted
 * scene. `dressed_field` builds the shared fixture: a field holding "abc", styled from the app's
 * global Theme, so the Theme has to be in place before a window draws. KitWindow serves the checks
 * on boxes and focus, RichTextWindow the ones that need a selection or real glyphs. The last
 * checks skip the window and inspect the filled config directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless/actions.h"
#include "headless/components/text_field/text_field.h"
#include "headless/tests/kit_scene.h"
#include "headless/tests/rich_text_window.h"
#include "loom/app/app.h"
#include "shadow-ui/components/text_area/text_area.h"
#include "shadow-ui/components/text_field/text_field.h"

namespace shadow_ui::components::text_field {
namespace {

using kit_scene::Expected;
using kit_scene::KitWindow;
using loom::app::App;
using loom::window::Window;
using theme::Theme;
namespace hf = headless::components::text_field;

// The first argument stays 1 and both optional ones stay empty, so two calls with the same `dark`
// give equal themes: one can go to the window and another supply the expected colours.
Theme shadow_theme(bool dark) {
  Theme t = Theme::create(1, std::nullopt, std::nullopt);
  t.change_mode(dark);
  return t;
}

// A headless text field dressed through its slots, in a 200 px column.
KitWindow::Build dressed_field(FieldAppearance f, bool masked) {
  // Captures by value, since the builder runs after `dressed_field` has returned.
  return [=](const loom::focus::FocusHandle&, Window&, App& app) {
    auto field = hf::TextField::make(loom::element::ElementId::name("field"));
    field.config.masked = masked;
    field.config.default_value = xstd::SharedString("abc");
    // Reads the Theme at build time, not when the fixture is made, so the colours follow whatever
    // global the window holds then.
    shadow_ui_text_field_styles(field.config, f, app.global<Theme>());
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) { s.size.width = loom::geometry::Length(kit_scene::px(200)); })
        .child(std::move(field).into_element())
        .into_element();
  };
}

TEST(ShadowUITextFieldSlots, ADefaultFieldPaintsItsRecipeAndItsFocusRingThroughTheSlots) {
  for (const bool dark : {false, true}) {
    const Theme t = shadow_theme(dark);
    const auto& s = t.polychromy();
    // The field is 200 px wide from the column around it and 32 px high from its own recipe, as
    // the column sets no height.
    const auto at = kit_scene::bounds(10, 10, 200, 32);
    KitWindow w(shadow_theme(dark), dressed_field({}, false));
    const std::string name = dark ? "dark" : "light";
    kit_scene::expect_painted(w.scene(), at,
                              Expected {theme::page_surface(dark), 8, 0.5f, {kit_scene::ring(s.muted_scale.alpha_step(5))}},
                              name + " rest");
    // The field focuses its own handle: click into it.
    w.t.move_to(50, 20);
    // The point (50, 20) lies inside the box, which spans 10 to 210 across and 10 to 42 down. The
    // extra frame afterwards paints the focused look.
    w.t.press(50, 20);
    w.t.release(50, 20);
    w.frame();
    // The shadow list is empty here: the ring of alpha step 5 seen at rest gives way to an outline
    // of alpha step 8.
    kit_scene::expect_painted(w.scene(), at,
                              Expected {theme::page_surface(dark), 8, 0.5f, {},
                                        kit_scene::OutlineSpec {s.muted_scale.alpha_step(8), 2, 0}},
                              name + " focused");
  }
}

TEST(ShadowUITextFieldSlots, ASelectedRangePaintsInTheSchemesSelectionColour) {
  for (const bool dark : {false, true}) {
    const std::string name = dark ? "dark" : "light";
    headless::tests::RichTextWindow w;
    // Set before the draw because the fixture looks the Theme up while it builds.
    w.update([&](Window&, App& app) { app.set_global(shadow_theme(dark)); });
    w.draw([](Window& window, App& app) { return dressed_field({}, false)(app.focus_handle(), window, app); });
    w.click(50, 10);
    // The click above comes first because it gives the field the focus that the action needs.
    ASSERT_TRUE(w.dispatch(headless::text_input::SelectAll {})) << name;
    w.frame();
    const auto& paths = w.platform_window().last_scene().paths();
    // The selection must be the only path in the scene; stopping here also keeps `paths[0]` valid.
    ASSERT_EQ(paths.size(), 1u) << name;
    EXPECT_EQ(paths[0].fill.color, shadow_theme(dark).polychromy().selection) << name;
  }
}

TEST(ShadowUITextFieldSlots, AMaskedFieldTakesTheStateLookItsValueTheTextColourAndThePlaceholderItsFadedColour) {
  // The appearance is not disabled, yet masking alone turns the fill to gray step 3. The ring of
  // the default variant stays.
  const Theme t = shadow_theme(false);
  KitWindow w(shadow_theme(false), dressed_field({}, true));
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 200, 32),
                            Expected {t.polychromy().gray_scale.step(3), 8, 0.5f,
                                      {kit_scene::ring(t.polychromy().muted_scale.alpha_step(5))}},
                            "masked");
  // The state look's faint text colour is not the value's: its letters,
  // laid out with real fonts, keep the field's text colour.
  {
    headless::tests::RichTextWindow text;
    text.update([&](Window&, App& app) { app.set_global(shadow_theme(false)); });
    text.draw([](Window& window, App& app) { return dressed_field({}, true)(app.focus_handle(), window, app); });
    text.frame();
    const auto& glyphs = text.platform_window().last_scene().monochrome_sprites();
    // One sprite for each of the three characters of "abc", masked or not; without this count the
    // loop below would pass on an empty scene.
    ASSERT_EQ(glyphs.size(), 3u);
    for (const auto& g : glyphs) EXPECT_EQ(g.color, t.polychromy().muted_scale.step(12));
  }

  headless::components::text_input::TextInputConfig config;
  FieldAppearance soft;
  soft.variant = 2;
  soft.role = theme::ColorRole::Danger;
  shadow_ui_text_field_styles(config, soft, t);
  // Slots hold lists of style steps, so they are folded into one refinement before a field can be
  // compared.
  const auto placeholder = headless::components::text_input::fold_style_steps(config.placeholder_text_style);
  color::Hsla want = Theme::scheme_role_colors(t.polychromy(), theme::ColorRole::Danger).step(12);
  // Replaces the alpha of the solid step 12 and leaves its hue, saturation and lightness alone.
  want.a = 0.6f;
  EXPECT_EQ(placeholder.text.color, want);
  // One step for each slot: a second one would mean the recipe had been applied twice or split up.
  EXPECT_EQ(config.text_style.size(), 1u);
  ASSERT_TRUE(config.focus_style);
  EXPECT_EQ(config.focus_style->size(), 1u);
}

TEST(ShadowUITextFieldSlots, AnAreaKeepsItsPaddingInsteadOfTheFieldsHeight) {
  const Theme t = shadow_theme(false);
  headless::components::text_input::TextInputConfig config;
  FieldAppearance f;
  // Size 3 would pin a plain field to 40 px; the area leaves its maximum height unset and takes
  // its padding from the theme's space scale.
  f.size = 3;
  text_area::shadow_ui_text_area_styles(config, f, t);
  const auto base = headless::components::text_input::fold_style_steps(config.text_style);
  EXPECT_FALSE(base.max_size.height.has_value());
  EXPECT_EQ(base.padding.top, loom::geometry::DefiniteLength(kit_scene::px(t.space[1])));
  EXPECT_EQ(base.padding.left, loom::geometry::DefiniteLength(kit_scene::px(t.space[2])));
}

}  // namespace
}  // namespace shadow_ui::components::text_field
