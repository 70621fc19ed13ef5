/*
 * Builds a Theme and answers questions about its colours and corner sizes. create picks the light
 * and dark schemes and builds the light scales; change_mode rebuilds the scales and set_polychromy
 * replaces a scheme. The colour lookups branch on the kit: Shadow UI reads the scheme of the
 * current mode, Radicle reads the scales. The functions that take a scheme or a scale set as an
 * argument work from that alone. Radii are a step times a factor of the kit, with none, full and
 * custom handled apart.
 */
#include "theme/theme.h"

#include <limits>

#include "theme/shadow_ui/polychromy_list.h"

namespace theme {

namespace {

constexpr float kFull = std::numeric_limits<float>::max();

// Factors of none, small, medium, large, full, custom.
constexpr std::array<float, 6> kShadowUIFactors { 0, 0.5f, 1, 2, kFull, 1 };
// Both tables are indexed by the value of RadiusKind, so their order has to match the enum, and
// their sizes must be equal because radius_factor checks the index against this one.
constexpr std::array<float, 6> kRadicleFactors { 0, 0.75f, 1, 1.5f, kFull, 1 };

}  // namespace

std::string_view theme_variant_name(ThemeVariant variant) {
  return variant == ThemeVariant::ShadowUI ? "Shadow UI" : "Radicle";
}

std::array<float, 9> theme_spacing_scale(float x) {
  return { 4 * x, 8 * x, 12 * x, 16 * x, 24 * x, 32 * x, 40 * x, 48 * x, 64 * x };
}

Theme Theme::create(std::uint8_t variant, const std::optional<std::string>& light_polychromy_name,
                    const std::optional<std::string>& dark_polychromy_name) {
  shadow_ui::PolychromyChoice choice = shadow_ui::choose_shadow_ui_polychromies(light_polychromy_name, dark_polychromy_name);
  Theme theme;
  theme.light_polychromy = std::move(choice.light);
  theme.dark_polychromy = std::move(choice.dark);
  theme.polychromies = std::move(choice.list);
  theme.scaling = 1.0f;
  // At scaling 1 the steps stay as they are; a later write to scaling does not touch them.
  for (float& step : theme.radius_steps) step *= theme.scaling;
  theme.scales = theme_build_color_scales(false, ScaleColor::Indigo, ScaleColor::Cyan, GrayChoice::Slate);
  theme.variant = variant;
  return theme;
}

void Theme::change_mode(bool dark_mode) {
  dark = dark_mode ? 1 : 0;
  // The new set is built from the old one's accent, secondary and gray before it is overwritten,
  // so a mode change keeps these choices. Setting dark without this step would leave the scales in
  // the former mode.
  scales = theme_build_color_scales(dark_mode, scales.accent, scales.secondary, scales.gray);
}

// slot alone decides the place; the scheme's own mode is not checked, so a dark scheme can stand
// in the light slot.
void Theme::set_polychromy(shadow_ui::ThemeMode slot, const ShadowUIPolychromy& scheme) {
  (slot == shadow_ui::ThemeMode::Dark ? dark_polychromy : light_polychromy) = scheme;
}

// The result refers into this Theme, so it must not be kept longer than the Theme, and change_mode
// or set_polychromy can change what it shows.
const PolychromyScale& Theme::role_colors(ColorRole role) const {
  if (is_shadow_ui()) return scheme_role_colors(polychromy(), role);
  return scale_for_color(scales, ScaleColor::ByRole, role);
}

const PolychromyScale& Theme::scheme_role_colors(const ShadowUIPolychromy& s, ColorRole role) {
  switch (role) {
    case ColorRole::Primary: return s.primary_scale;
    case ColorRole::Secondary: return s.secondary_scale;
    case ColorRole::Muted: return s.muted_scale;
    case ColorRole::Link: return s.link_scale;
    case ColorRole::Success: return s.success_scale;
    case ColorRole::Warning: return s.warning_scale;
    case ColorRole::Danger: return s.danger_scale;
  }
  // Reached only for a value with no case above, which then reads as muted.
  return s.muted_scale;
}

// Secondary reads accent and muted reads secondary here, while scheme_role_colors uses the scales
// named after the roles.
color::Hsla Theme::role_color(const ShadowUIPolychromy& s, ColorRole role) {
  switch (role) {
    case ColorRole::Primary: return s.primary;
    case ColorRole::Secondary: return s.accent;
    case ColorRole::Muted: return s.secondary;
    case ColorRole::Link: return s.link;
    case ColorRole::Success: return s.success;
    case ColorRole::Warning: return s.warning;
    case ColorRole::Danger: return s.danger;
  }
  return s.secondary;
}

color::Hsla Theme::role_text_color(const ShadowUIPolychromy& s, ColorRole role) {
  switch (role) {
    case ColorRole::Secondary: return s.accent_foreground;
    case ColorRole::Muted: return s.secondary_foreground;
    default: return role_color(s, role);
  }
}

color::Hsla Theme::role_border_color(const ShadowUIPolychromy& s, ColorRole role) {
  return role == ColorRole::Muted ? s.border : role_color(s, role);
}

color::Hsla Theme::role_tint(const ShadowUIPolychromy& s, ColorRole role) {
  // A shift of -0.4 leaves 60 percent of the alpha and -0.9 leaves 10, so secondary and muted keep
  // the stronger tint.
  bool light_tint = role == ColorRole::Secondary || role == ColorRole::Muted;
  return role_color(s, role).shift_alpha(light_tint ? -0.4f : -0.9f);
}

color::Hsla Theme::role_hover_color(const ShadowUIPolychromy& s, ColorRole role) {
  switch (role) {
    case ColorRole::Primary: return s.primary_hover;
    case ColorRole::Secondary: return shift_hover(s, s.accent);
    case ColorRole::Muted: return s.secondary_hover;
    case ColorRole::Link: return s.link_hover;
    case ColorRole::Success: return s.success_hover;
    case ColorRole::Warning: return s.warning_hover;
    case ColorRole::Danger: return s.danger_hover;
  }
  return s.secondary_hover;
}

color::Hsla Theme::role_pressed_color(const ShadowUIPolychromy& s, ColorRole role) {
  switch (role) {
    case ColorRole::Primary: return s.primary_active;
    case ColorRole::Secondary: return shift_pressed(s, s.accent);
    case ColorRole::Muted: return s.secondary_active;
    case ColorRole::Link: return s.link_active;
    case ColorRole::Success: return s.success_active;
    case ColorRole::Warning: return s.warning_active;
    case ColorRole::Danger: return s.danger_active;
  }
  return s.secondary_active;
}

color::Hsla Theme::role_hover_tint(const ShadowUIPolychromy& s, ColorRole role) { return shift_hover(s, role_tint(s, role)); }
color::Hsla Theme::role_pressed_tint(const ShadowUIPolychromy& s, ColorRole role) {
  return shift_pressed(s, role_tint(s, role));
}

// Hover and pressed move in opposite directions, and the scheme's mode turns both round: in a dark
// scheme hover darkens by 0.1 and pressed lightens by 0.05.
color::Hsla Theme::shift_hover(const ShadowUIPolychromy& s, color::Hsla c) { return c.shift_lightness(s.dark() ? -0.1f : 0.1f); }
color::Hsla Theme::shift_pressed(const ShadowUIPolychromy& s, color::Hsla c) {
  return c.shift_lightness(s.dark() ? 0.05f : -0.05f);
}
color::Hsla Theme::shift_selected(const ShadowUIPolychromy& s, color::Hsla c) {
  return c.shift_lightness(s.dark() ? 0.2f : -0.2f);
}

color::Hsla Theme::text_color() const { return is_shadow_ui() ? polychromy().foreground : gray_scale(scales).step(12); }
color::Hsla Theme::border_color() const { return is_shadow_ui() ? polychromy().border : gray_scale(scales).step(7); }

color::Hsla Theme::page_background() const {
  if (is_shadow_ui()) return polychromy().background;
  return scales.dark == 1 ? gray_scale(scales).step(1) : color::Hsla { 0, 0, 1, 1 };
}

color::Hsla Theme::panel_background(const ThemeScales& set) {
  return set.dark == 1 ? gray_scale(set).step(2) : color::Hsla { 0, 0, 1, 1 };
}

SidebarColors Theme::sidebar_colors() const {
  if (is_shadow_ui()) return { polychromy().sidebar, polychromy().sidebar_border };
  return { panel_background(scales), gray_scale(scales).step(6) };
}

float Theme::radius_factor(RadiusKind default_kind, std::uint8_t variant, RadiusKind kind) {
  RadiusKind k = kind == RadiusKind::ThemeDefault ? default_kind : kind;
  // NOTE: a stored default of theme default has no meaning; it reads as medium.
  if (k == RadiusKind::ThemeDefault || static_cast<std::size_t>(k) >= kRadicleFactors.size()) k = RadiusKind::Medium;
  // A variant other than Shadow UI uses the Radicle table. k fits both tables by now, since a kind
  // out of range was turned into medium above.
  const auto& table = variant == static_cast<std::uint8_t>(ThemeVariant::ShadowUI) ? kShadowUIFactors : kRadicleFactors;
  return table[static_cast<std::size_t>(k)];
}

float Theme::radius_on(RadiusKind kind, float custom, float base) const {
  // A theme default is replaced by the Theme's own kind together with its own custom radius, so
  // the caller's custom then has no effect.
  if (kind == RadiusKind::ThemeDefault) {
    kind = radius_kind == RadiusKind::ThemeDefault ? RadiusKind::Medium : radius_kind;
    custom = custom_radius;
  }
  switch (kind) {
    case RadiusKind::None: return 0;
    case RadiusKind::Full: return kFull;
    case RadiusKind::Custom: return custom;
    // Full has returned already, so kFull is not multiplied, which would overflow to infinity.
    // Large in Radicle on a base of 6 gives 1.5 * 6 = 9.
    default: return radius_factor(radius_kind, variant, kind) * base;
  }
}

float Theme::radius(RadiusKind kind, float custom) const { return radius_on(kind, custom, radius_steps[1]); }
float Theme::radius_step3(RadiusKind kind, float custom) const { return radius_on(kind, custom, radius_steps[2]); }

RoundedCorners Theme::rounded() const {
  if (is_shadow_ui()) return { space[5], 0.5f };
  return { space[3], std::nullopt };
}

}  // namespace theme
