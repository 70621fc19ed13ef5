/*
 * Checks the Theme's starting values and the lookups that take colours, corner sizes and shadows
 * from them. Two kits are compared: variant 1 reads colours from the scheme of the current mode,
 * and variant 0 reads the built scales. The tests start from a new Theme, edit its fields or call
 * change_mode, and compare against the palette, the scheme or numbers worked by hand. Some compare
 * addresses, since role lookups hand out references to scales held in the Theme and not copies.
 */
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <limits>

#include "theme/color_palette.h"

namespace {

using color::Hsla;
using theme::ColorRole;
using theme::RadiusKind;
using theme::Theme;

// Stands for fully round corners. It can only be passed on as it is, since multiplying it by a
// step such as 4 would give infinity.
constexpr float kFull = std::numeric_limits<float>::max();

Theme startup(std::uint8_t variant) { return Theme::create(variant, std::nullopt, std::nullopt); }

TEST(Theme, CreatedAsAtStartUp) {
  Theme t = startup(0);
  EXPECT_EQ(t.font_family.view(), "IBM Plex Sans");
  EXPECT_EQ(t.serif_font_family.view(), "IBM Plex Serif");
  EXPECT_EQ(t.light_polychromy.name.view(), "macOS Classic Light");
  EXPECT_EQ(t.dark_polychromy.name.view(), "macOS Classic Dark");
  EXPECT_EQ(t.polychromies.size(), 36u);
  EXPECT_EQ(t.radius_kind, RadiusKind::Medium);
  EXPECT_EQ(t.radius_steps, (std::array<float, 6> { 3, 4, 6, 8, 12, 16 }));
  EXPECT_EQ(t.scales, theme::theme_build_color_scales(false, theme::ScaleColor::Indigo, theme::ScaleColor::Cyan,
                                                      theme::GrayChoice::Slate));
  EXPECT_EQ(t.scaling, 1.0f);
  EXPECT_EQ(t.line_heights, (std::array<float, 9> { 16, 20, 24, 26, 28, 30, 36, 40, 60 }));
  EXPECT_EQ(t.font_sizes, (std::array<float, 9> { 12, 14, 16, 18, 20, 24, 28, 35, 60 }));
  EXPECT_EQ(t.space, (std::array<float, 9> { 4, 8, 12, 16, 24, 32, 40, 48, 64 }));
  // These steps are 0.825 of the normal ones: 4 gives 3.3 and 64 gives 52.8, compared with a
  // tolerance since 3.3 has no exact float.
  EXPECT_FLOAT_EQ(t.condensed_space[0], 3.3f);
  EXPECT_FLOAT_EQ(t.condensed_space[8], 52.8f);
  EXPECT_EQ(t.font_weights, (std::array<std::uint16_t, 5> { 300, 400, 500, 600, 700 }));
  EXPECT_EQ(t.dark, 0);
  EXPECT_EQ(t.animation_off, 0);
  EXPECT_EQ(startup(1).variant, 1);
  Theme chosen = Theme::create(1, std::string("Gruvbox Light"), std::string("Tokyo Night"));
  EXPECT_EQ(chosen.light_polychromy.name.view(), "Gruvbox Light");
  EXPECT_EQ(chosen.dark_polychromy.name.view(), "Tokyo Night");
}

TEST(Theme, VariantRuleAndNames) {
  EXPECT_EQ(theme::kThemeVariants[0], theme::ThemeVariant::Radicle);
  EXPECT_EQ(theme::theme_variant_name(theme::ThemeVariant::Radicle), "Radicle");
  EXPECT_EQ(theme::theme_variant_name(theme::ThemeVariant::ShadowUI), "Shadow UI");
  Theme t = startup(0);
  // Numbers other than 1 fall back to the Radicle factors, where the small corner is 0.75 * 4 = 3.
  for (std::uint8_t v : { 0, 2, 7, 255 }) {
    t.variant = v;
    EXPECT_FALSE(t.is_shadow_ui());
    EXPECT_FLOAT_EQ(t.radius(RadiusKind::Small, 0), 3.0f) << int(v);
  }
  t.variant = 1;
  EXPECT_TRUE(t.is_shadow_ui());
}

TEST(Theme, Radii) {
  // radius is worked out on the second radius step, 4, and step3 on the third, 6; custom is the
  // value the caller passes along.
  struct Case {
    std::uint8_t variant;
    RadiusKind kind;
    float custom;
    float radius;
    float step3;
  };
  // Small, medium and large multiply the step by the kit's factor: small is 0.75 * 4 = 3 and 0.75
  // * 6 = 4.5 in kit 0, but 0.5 * 4 = 2 and 0.5 * 6 = 3 in kit 1. A custom value comes back
  // unscaled for both steps.
  const Case cases[] = {
    { 0, RadiusKind::None, 0, 0, 0 },
    { 0, RadiusKind::Small, 0, 3, 4.5f },
    { 1, RadiusKind::Small, 0, 2, 3 },
    { 0, RadiusKind::Medium, 0, 4, 6 },
    { 1, RadiusKind::Medium, 0, 4, 6 },
    { 0, RadiusKind::Large, 0, 6, 9 },
    { 1, RadiusKind::Large, 0, 8, 12 },
    { 0, RadiusKind::Full, 0, kFull, kFull },
    { 1, RadiusKind::Full, 0, kFull, kFull },
    { 0, RadiusKind::Custom, 5.5f, 5.5f, 5.5f },
    { 1, RadiusKind::Custom, 5.5f, 5.5f, 5.5f },
    { 0, RadiusKind::ThemeDefault, 9, 4, 6 },  // the default kind, medium, and its own custom value
    { 1, RadiusKind::ThemeDefault, 9, 4, 6 },
  };
  for (const Case& c : cases) {
    Theme t = startup(c.variant);
    EXPECT_EQ(t.radius(c.kind, c.custom), c.radius) << int(c.variant) << " " << int(c.kind);
    EXPECT_EQ(t.radius_step3(c.kind, c.custom), c.step3) << int(c.variant) << " " << int(c.kind);
  }
  Theme t = startup(0);
  t.radius_kind = RadiusKind::Custom;
  t.custom_radius = 7;
  // The kind comes from the Theme, so its own custom radius 7 counts and the caller's 1 is
  // ignored.
  EXPECT_EQ(t.radius(RadiusKind::ThemeDefault, 1), 7.0f);
  t.radius_kind = RadiusKind::Full;
  EXPECT_EQ(t.radius(RadiusKind::ThemeDefault, 1), kFull);  // never multiplied
  // The default kind matters only when the asked kind is ThemeDefault: large in kit 1 gives 2,
  // while an explicit small in kit 0 wins over it and gives 0.75.
  EXPECT_EQ(Theme::radius_factor(RadiusKind::Large, 1, RadiusKind::ThemeDefault), 2.0f);
  EXPECT_EQ(Theme::radius_factor(RadiusKind::Large, 0, RadiusKind::Small), 0.75f);
}

TEST(Theme, RoleLookupsInBothKits) {
  Theme t = startup(0);
  const theme::ColorPalette& palette = theme::color_palette();
  // In kit 0 primary follows the accent colour, indigo at the start, and muted follows the chosen
  // gray, slate.
  EXPECT_EQ(t.role_colors(ColorRole::Primary).steps, palette[theme::PaletteIndex::Indigo].light);
  EXPECT_EQ(t.role_colors(ColorRole::Danger).steps, palette[theme::PaletteIndex::Ruby].light);
  EXPECT_EQ(t.muted_colors().alpha_steps, palette[theme::PaletteIndex::Slate].light_alpha);
  EXPECT_EQ(t.success_colors().steps, palette[theme::PaletteIndex::Green].light);
  // Text takes gray step 12 and the border step 7; steps count from 1, so they stand at indexes 11
  // and 6.
  EXPECT_EQ(t.text_color(), palette[theme::PaletteIndex::Slate].light[11]);
  EXPECT_EQ(t.border_color(), palette[theme::PaletteIndex::Slate].light[6]);
  EXPECT_EQ(t.page_background(), (Hsla { 0, 0, 1, 1 }));
  EXPECT_EQ(t.sidebar_colors().border, palette[theme::PaletteIndex::Slate].light[5]);
  t.variant = 1;
  const theme::ShadowUIPolychromy& light = t.light_polychromy;
  EXPECT_EQ(&t.role_colors(ColorRole::Primary), &light.primary_scale);
  EXPECT_EQ(&t.danger_colors(), &light.danger_scale);
  EXPECT_EQ(&t.role_colors(ColorRole::Link), &light.link_scale);
  EXPECT_EQ(t.text_color(), light.foreground);
  EXPECT_EQ(t.border_color(), light.border);
  EXPECT_EQ(t.page_background(), light.background);
  EXPECT_EQ(t.sidebar_colors().background, light.sidebar);
  EXPECT_EQ(t.sidebar_colors().border, light.sidebar_border);
  EXPECT_EQ(&Theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, ColorRole::Danger),
            &Theme::scale_by_index(t.scales, theme::ScaleColor::Ruby));
  // The gray scales lie next to each other with slate two places after gray, so the chosen gray is
  // found at that offset.
  EXPECT_EQ(&Theme::gray_scale(t.scales), &Theme::scale_by_index(t.scales, theme::ScaleColor::Gray) + 2);
  // The panel background ignores the kit.
  EXPECT_EQ(Theme::panel_background(t.scales), (Hsla { 0, 0, 1, 1 }));
  t.change_mode(true);
  EXPECT_EQ(&t.polychromy(), &t.dark_polychromy);
  EXPECT_EQ(t.text_color(), t.dark_polychromy.foreground);
  EXPECT_EQ(Theme::panel_background(t.scales), palette[theme::PaletteIndex::Slate].dark[1]);
  // Back in kit 0 the mode stays dark, so the page is gray step 1 and no longer white.
  t.variant = 0;
  EXPECT_EQ(t.page_background(), palette[theme::PaletteIndex::Slate].dark[0]);
}

TEST(Theme, SchemeRoleTable) {
  // Holding a reference to a member of the temporary Theme keeps that whole Theme alive until the
  // test ends.
  const theme::ShadowUIPolychromy& s = startup(1).light_polychromy;
  struct Case {
    ColorRole role;
    Hsla color, text, border;
  };
  // Secondary takes its colour from accent and muted takes its colour from secondary, so role and
  // field names differ in these two rows.
  const Case cases[] = {
    { ColorRole::Primary, s.primary, s.primary, s.primary },
    { ColorRole::Secondary, s.accent, s.accent_foreground, s.accent },
    { ColorRole::Muted, s.secondary, s.secondary_foreground, s.border },
    { ColorRole::Link, s.link, s.link, s.link },
    { ColorRole::Success, s.success, s.success, s.success },
    { ColorRole::Warning, s.warning, s.warning, s.warning },
    { ColorRole::Danger, s.danger, s.danger, s.danger },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Theme::role_color(s, c.role), c.color) << theme::color_role_name(c.role);
    EXPECT_EQ(Theme::role_text_color(s, c.role), c.text) << theme::color_role_name(c.role);
    EXPECT_EQ(Theme::role_border_color(s, c.role), c.border) << theme::color_role_name(c.role);
  }
  EXPECT_EQ(&Theme::scheme_role_colors(s, ColorRole::Warning), &s.warning_scale);
  // A tint keeps a share of the colour's own alpha, a tenth for primary and six tenths for
  // secondary and muted, so a translucent colour gets weaker still.
  EXPECT_FLOAT_EQ(Theme::role_tint(s, ColorRole::Primary).a, s.primary.a * 0.1f);
  EXPECT_FLOAT_EQ(Theme::role_tint(s, ColorRole::Secondary).a, s.accent.a * 0.6f);
  EXPECT_FLOAT_EQ(Theme::role_tint(s, ColorRole::Muted).a, s.secondary.a * 0.6f);
  EXPECT_EQ(Theme::role_hover_color(s, ColorRole::Primary), s.primary_hover);
  EXPECT_EQ(Theme::role_pressed_color(s, ColorRole::Danger), s.danger_active);
  EXPECT_EQ(Theme::role_hover_color(s, ColorRole::Muted), s.secondary_hover);
  // Secondary shifts accent by the scheme's mode: lighter in light, darker in dark.
  EXPECT_FLOAT_EQ(Theme::role_hover_color(s, ColorRole::Secondary).l, s.accent.l + 0.1f * (1 - s.accent.l));
  // A shift up covers that share of the way to 1, and a shift down takes it off the value: at
  // lightness 0.8 hover gives 0.82 and pressed 0.76.
  EXPECT_FLOAT_EQ(Theme::role_pressed_color(s, ColorRole::Secondary).l, s.accent.l * 0.95f);
  const theme::ShadowUIPolychromy& d = startup(1).dark_polychromy;
  EXPECT_FLOAT_EQ(Theme::role_hover_color(d, ColorRole::Secondary).l, d.accent.l * 0.9f);
  // Selected goes the opposite way from hover and further: in a dark scheme lightness 0.2 becomes
  // 0.36.
  EXPECT_FLOAT_EQ(Theme::shift_selected(d, d.accent).l, d.accent.l + 0.2f * (1 - d.accent.l));
  EXPECT_FLOAT_EQ(Theme::shift_selected(s, s.accent).l, s.accent.l * 0.8f);
  Hsla tint = Theme::role_tint(s, ColorRole::Danger);
  EXPECT_EQ(Theme::role_hover_tint(s, ColorRole::Danger), Theme::shift_hover(s, tint));
  EXPECT_EQ(Theme::role_pressed_tint(s, ColorRole::Danger), Theme::shift_pressed(s, tint));
}

TEST(Theme, ModeChangeRebuildsTheScales) {
  Theme t = startup(0);
  // This must be a copy, as change_mode overwrites t.scales; going back to light has to give equal
  // scales again.
  theme::ThemeScales first = t.scales;
  t.change_mode(true);
  EXPECT_EQ(t.dark, 1);
  EXPECT_EQ(t.scales.dark, 1);
  EXPECT_EQ(t.scales.accent, theme::ScaleColor::Indigo);
  EXPECT_EQ(t.scales.gray, theme::GrayChoice::Slate);
  EXPECT_NE(t.scales, first);
  t.change_mode(false);
  EXPECT_EQ(t.scales, first);
  EXPECT_EQ(t.dark, 0);
  // A chosen scheme replaces its slot with a copy.
  t.set_polychromy(theme::shadow_ui::ThemeMode::Light, t.polychromies[15]);
  EXPECT_EQ(t.light_polychromy.name.view(), "Gruvbox Light");
}

TEST(Theme, RoundedCorners) {
  theme::RoundedCorners radicle = startup(0).rounded();
  EXPECT_EQ(radicle.radius, 16.0f);
  EXPECT_FALSE(radicle.corner_superellipse.has_value());
  theme::RoundedCorners shadow_ui = startup(1).rounded();
  EXPECT_EQ(shadow_ui.radius, 32.0f);
  EXPECT_EQ(shadow_ui.corner_superellipse, 0.5f);
}

TEST(Theme, ShadowRecipes) {
  Theme t = startup(0);
  theme::ShadowLevels light = Theme::overlay_shadows(t.scales);
  const auto& gray = theme::gray_scale(t.scales).alpha_steps;
  // black refers into t.scales, which change_mode replaces, so the light levels have to be checked
  // before the switch.
  const auto& black = t.scales.black_alpha;
  ASSERT_EQ(light[0].size(), 3u);
  for (const theme::Shadow& s : light[0]) EXPECT_TRUE(s.inset);
  EXPECT_EQ(light[0][0], (theme::Shadow { gray[4], 0, 0, 0, 1, true }));
  EXPECT_EQ(light[0][2], (theme::Shadow { black[1], 0, 1.5f, 2, 0, true }));
  EXPECT_EQ(light[1].size(), 5u);
  EXPECT_EQ(light[2][3], (theme::Shadow { black[1], 0, 4, 16, -8, false }));
  EXPECT_EQ(light[5][3], (theme::Shadow { gray[6], 0, 16, 36, -20, false }));
  t.change_mode(true);
  theme::ShadowLevels dark = Theme::overlay_shadows(t.scales);
  ASSERT_EQ(dark[0].size(), 4u);
  // The light set uses gray in this place and the dark set uses black, with the same numbers after
  // the colour.
  EXPECT_EQ(dark[5][3], (theme::Shadow { t.scales.black_alpha[10], 0, 16, 36, -20, false }));
  EXPECT_EQ(dark[4][0], (theme::Shadow { theme::gray_scale(t.scales).alpha_steps[5], 0, 0, 0, 1, false }));
  // From a scheme: its muted alpha steps and the palette's black alpha.
  const theme::ShadowUIPolychromy& scheme = t.dark_polychromy;
  theme::ShadowLevels from_scheme = Theme::shadows_from_scale(scheme);
  ASSERT_EQ(from_scheme[0].size(), 4u);
  EXPECT_EQ(from_scheme[0][0].color, scheme.muted_scale.alpha_steps[2]);
  EXPECT_EQ(from_scheme[0][2].color, theme::black_alpha_scale()[4]);
  // No mode is passed in: the scheme's own mode decides, with 3 shadows at the first level for
  // light and 4 for dark.
  EXPECT_EQ(Theme::shadows_from_scale(t.light_polychromy)[0].size(), 3u);
  EXPECT_EQ(theme::small_shadow(), (theme::Shadow { Hsla { 0, 0, 0, 0.05f }, 0, 1, 3, 0, false }));
}

}  // namespace
