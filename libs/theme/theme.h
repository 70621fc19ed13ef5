#pragma once
// Theme: the one process-wide record from which every styled component
// takes its colours, sizes, radii and shadows. The application creates it
// at start-up and stores it as the application's global; components read it
// on the main thread while they render.
//
//   theme::Theme theme = theme::Theme::create(settings.theme_variant, light_name, dark_name);
//   app.set_global(std::move(theme));
//   ...
//   const theme::Theme& t = cx.global<theme::Theme>();
//   float r = t.radius(theme::RadiusKind::Small, 0);      // 3 px in "Radicle", 2 px in "Shadow UI"
//   const auto& danger = t.role_colors(theme::ColorRole::Danger);
//
// The kit variant is a byte: 1 means "Shadow UI", anything else "Radicle".
// The "Shadow UI" kit paints with the light or the dark scheme by the dark
// flag; the "Radicle" kit with the scale set, rebuilt on a mode change.
// Lookups return references or four-float copies and allocate nothing;
// only the shadow recipes allocate.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "color/color.h"
#include "theme/color_role.h"
#include "theme/color_scale.h"
#include "theme/radius_kind.h"
#include "theme/shadow.h"
#include "theme/shadow_ui/shadow_ui_polychromy.h"
#include "theme/theme_variant.h"
#include "theme/tooltip_container.h"
#include "xstd/shared_string.h"

namespace theme {

using shadow_ui::ShadowUIPolychromy;

// The nine space steps 4x, 8x, 12x, 16x, 24x, 32x, 40x, 48x, 64x.
std::array<float, 9> theme_spacing_scale(float x);

// The corner radius of a rounded panel, and the superellipse the "Shadow
// UI" kit sets on it.
struct RoundedCorners {
  float radius { 0 };
  std::optional<float> corner_superellipse;
};

struct SidebarColors {
  color::Hsla background {};
  color::Hsla border {};
};

struct Theme {
  xstd::SharedString font_family { "IBM Plex Sans" };
  xstd::SharedString serif_font_family { "IBM Plex Serif" };
  ShadowUIPolychromy light_polychromy;
  ShadowUIPolychromy dark_polychromy;
  std::vector<ShadowUIPolychromy> polychromies;
  RadiusKind radius_kind { RadiusKind::Medium };
  float custom_radius { 0 };
  std::array<float, 6> radius_steps { 3, 4, 6, 8, 12, 16 };
  ThemeScales scales;
  float scaling { 1 };
  std::array<float, 9> line_heights { 16, 20, 24, 26, 28, 30, 36, 40, 60 };
  std::array<float, 9> font_sizes { 12, 14, 16, 18, 20, 24, 28, 35, 60 };
  std::array<float, 9> space { theme_spacing_scale(1) };
  std::array<float, 9> condensed_space { theme_spacing_scale(0.825f) };
  std::array<std::uint16_t, 5> font_weights { 300, 400, 500, 600, 700 };
  // 0 Radicle, 1 ShadowUI; any other value reads as Radicle.
  std::uint8_t variant { 0 };
  std::uint8_t dark { 0 };
  // Reduced motion: animated values jump to their targets.
  std::uint8_t animation_off { 0 };
  // The kit's icons by their asset paths: light mode, dark mode, info,
  // error, warning, success (as start-up fills them; empty until then).
  std::array<xstd::SharedString, 6> icon_paths {};
  // Styles the box of every tooltip; none leaves the headless look.
  std::shared_ptr<const TooltipContainerBuilder> tooltip_container;

  // The Theme as start-up builds it: scaling 1, default corners medium,
  // the light scale set with accent Indigo, secondary Cyan and gray Slate,
  // the built-in schemes with the light and dark ones the settings name
  // (or the macOS Classic defaults), the settings' variant, light mode.
  static Theme create(std::uint8_t variant, const std::optional<std::string>& light_polychromy_name,
                      const std::optional<std::string>& dark_polychromy_name);

  bool is_shadow_ui() const { return variant == static_cast<std::uint8_t>(ThemeVariant::ShadowUI); }
  bool is_dark() const { return dark == 1; }
  // The scheme of the current mode.
  const ShadowUIPolychromy& polychromy() const { return is_dark() ? dark_polychromy : light_polychromy; }

  // A change of the effective mode: the dark flag and a scale set rebuilt
  // with the stored accent, secondary and gray choice.
  void change_mode(bool dark_mode);
  // A scheme chosen in the settings replaces the slot of its select's mode.
  void set_polychromy(shadow_ui::ThemeMode slot, const ShadowUIPolychromy& scheme);

  // Role pairs: "Shadow UI" from the active scheme, "Radicle" from the
  // scale set by role.
  const PolychromyScale& role_colors(ColorRole role) const;
  const PolychromyScale& muted_colors() const { return role_colors(ColorRole::Muted); }
  const PolychromyScale& danger_colors() const { return role_colors(ColorRole::Danger); }
  const PolychromyScale& success_colors() const { return role_colors(ColorRole::Success); }

  // Lookups into a scale set (see color_scale.h).
  static const ColorScale& scale_by_index(const ThemeScales& set, ScaleColor color) {
    return theme::scale_by_index(set, color);
  }
  static const ColorScale& scale_for_color(const ThemeScales& set, ScaleColor color, ColorRole role) {
    return theme::scale_for_color(set, color, role);
  }
  static const ColorScale& primary_scale(const ThemeScales& set) { return theme::primary_scale(set); }
  static const ColorScale& secondary_scale(const ThemeScales& set) { return theme::secondary_scale(set); }
  static const ColorScale& gray_scale(const ThemeScales& set) { return theme::gray_scale(set); }

  // Role lookups on a given scheme (the kits pass the active one).
  static const PolychromyScale& scheme_role_colors(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_color(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_text_color(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_border_color(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_tint(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_hover_color(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_pressed_color(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_hover_tint(const ShadowUIPolychromy& scheme, ColorRole role);
  static color::Hsla role_pressed_tint(const ShadowUIPolychromy& scheme, ColorRole role);

  // Lightness shifts in the direction of the scheme's own mode.
  static color::Hsla shift_hover(const ShadowUIPolychromy& scheme, color::Hsla c);
  static color::Hsla shift_pressed(const ShadowUIPolychromy& scheme, color::Hsla c);
  static color::Hsla shift_selected(const ShadowUIPolychromy& scheme, color::Hsla c);

  color::Hsla text_color() const;
  color::Hsla border_color() const;
  color::Hsla page_background() const;
  // Gray step 2 of a dark set, else opaque white, whatever the kit.
  static color::Hsla panel_background(const ThemeScales& scales);
  SidebarColors sidebar_colors() const;

  // The multiplier of a corner kind; theme default stands for `default_kind`.
  static float radius_factor(RadiusKind default_kind, std::uint8_t variant, RadiusKind kind);
  // Corner radii in pixels on radius step 2 (radius) or step 3
  // (radius_step3); full is the largest finite float, custom the value given.
  float radius(RadiusKind kind, float custom) const;
  float radius_step3(RadiusKind kind, float custom) const;
  // What Theme::rounded gives a div: space step 4 in "Radicle"; space step
  // 6 and the superellipse 0.5 in "Shadow UI".
  RoundedCorners rounded() const;

  // The six levels of the scale set's shadows and of a scheme's.
  static ShadowLevels overlay_shadows(const ThemeScales& scales) { return theme::overlay_shadows(scales); }
  static ShadowLevels shadows_from_scale(const ShadowUIPolychromy& scheme) { return theme::shadows_from_scale(scheme); }

 private:
  float radius_on(RadiusKind kind, float custom, float base) const;
};

}  // namespace theme
