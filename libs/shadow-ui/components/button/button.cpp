/*
 * Works out a button's look from the theme: its layout, its resting colours and the changes for
 * hover, press, selection and focus. The fill functions write into a StyleRefinement, choosing by
 * variant, role and disabled flag, and fill_base does the layout before the colours. They are
 * handed out as one ButtonFills table, which Button::styles passes on with the button and the
 * app's Theme. Two by-value functions wrap the layout and focus ring fills for use on their own.
 */
#include "shadow-ui/components/button/button.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "shadow-ui/components/icon/icon.h"

namespace shadow_ui::components::button {

namespace {

using color::Hsla;
using loom::style::StyleRefinement;
using theme::ColorRole;
using theme::Theme;
namespace ks = headless::components::kit_style;

constexpr std::uint8_t kShadowUIVariant = static_cast<std::uint8_t>(theme::ThemeVariant::ShadowUI);

using headless::components::button::is_solid_like;
using headless::components::button::is_text_like;
using headless::components::button::kit_size_index;
using headless::components::button::kit_variant;

void set_background(StyleRefinement& r, Hsla c) { r.background = ks::solid(c); }
loom::style::UnderlineStyle one_pixel_underline() { return { loom::geometry::px(1), std::nullopt, false }; }

}  // namespace

Hsla shift_lighten(Hsla c) { return c.shift_lightness(0.1f); }

Hsla half_way_mix(Hsla a, Hsla b) {
  // Hue is measured in turns and wraps at 1. For 0.9 and 0.2, d is -0.7 and becomes 0.3, so h is
  // 1.05 and wraps to 0.05; a plain average would give 0.55, on the far side of the circle.
  float d = b.h - a.h;
  d -= std::round(d);  // into [-0.5, 0.5]: the shorter arc
  float h = a.h + d / 2;
  // Also lifts a negative hue: 0.1 and 0.8 give -0.05, which becomes 0.95.
  h -= std::floor(h);
  return { h, (a.s + b.s) / 2, (a.l + b.l) / 2, (a.a + b.a) / 2 };
}

Hsla role_on_solid_text_color(const theme::ShadowUIPolychromy& s, ColorRole role) {
  switch (role) {
    case ColorRole::Primary:
    case ColorRole::Link: return s.primary_foreground;
    case ColorRole::Secondary: return s.accent_foreground;
    case ColorRole::Success: return s.success_foreground;
    case ColorRole::Warning: return s.warning_foreground;
    case ColorRole::Danger: return s.danger_foreground;
    default: return s.secondary_foreground;
  }
}

// radius_step counts from 1 and must not be 0, since 1 is subtracted to index radius_steps. A
// factor of float max is a marker and is returned unscaled; multiplied by a step of 2, say, it
// would overflow to infinity.
float shadow_ui_radius(const Theme& t, theme::RadiusKind kind, std::size_t radius_step) {
  const float factor = Theme::radius_factor(t.radius_kind, kShadowUIVariant, kind);
  if (factor == std::numeric_limits<float>::max()) return factor;
  return factor * t.radius_steps[radius_step - 1];
}

static void fill_layout(StyleRefinement& r, const HeadlessButton& b, const Theme& t) {
  const std::size_t n = kit_size_index(b.size);
  ks::set_corner_radii(r, t.radius(b.radius, b.custom_radius));
  r.corner_superellipse = 0.5f;
  headless::components::button::set_flex_row_center(r);
  // Indexed by kit size, with steps that count from 1: size index 2 takes step 4, which is
  // radius_steps[3].
  constexpr std::array<std::size_t, 4> kRadiusStep { 3, 3, 4, 5 };
  ks::set_corner_radii(r, shadow_ui_radius(t, b.radius, kRadiusStep[n]));

  const auto& space = t.space;
  // These arrays, like kRadiusStep and kFontStep, have one entry per kit size, so a new size needs
  // an entry in each of them.
  const std::array<float, 4> heights { space[3] * 1.25f, space[4], space[5], space[6] };
  const std::array<float, 4> paddings { space[0], space[2], space[3], space[3] };
  const std::array<float, 4> gaps { space[0], space[0], space[1], space[1] };
  headless::components::button::set_button_box(r, b, heights[n], paddings[n], gaps[n]);
}

StyleRefinement shadow_ui_button_layout_style(StyleRefinement r, const HeadlessButton& b, const Theme& t) {
  fill_layout(r, b, t);
  return r;
}

static void fill_base(StyleRefinement& r, const HeadlessButton& b, const Theme& t) {
  fill_layout(r, b, t);
  const auto& s = t.polychromy();
  const ButtonVariant kind = kit_variant(b.variant);
  const auto& gray = s.gray_scale;
  if (b.disabled) {
    // Disabled backgrounds and rings come from the gray alpha scale, so the role shows only in the
    // text colour below. Classic gets no shadow here.
    switch (kind) {
      case ButtonVariant::Classic:
      case ButtonVariant::Solid:
      case ButtonVariant::Soft: set_background(r, gray.alpha_step(3)); break;
      case ButtonVariant::Surface:
        set_background(r, gray.alpha_step(2));
        r.box_shadow = std::vector { ks::ring(gray.alpha_step(6)) };
        break;
      case ButtonVariant::Outline:
        set_background(r, ks::kTransparent);
        r.box_shadow = std::vector { ks::ring(gray.alpha_step(7)) };
        break;
      default: set_background(r, ks::kTransparent); break;
    }
    // The alpha is averaged too: a role colour at 1 and a gray at 0.4, say, give text at 0.7.
    r.text.color = half_way_mix(Theme::role_color(s, b.role), gray.alpha_step(8));
    r.mouse_cursor = loom::style::CursorStyle::OperationNotAllowed;
  } else {
    switch (kind) {
      case ButtonVariant::Classic: {
        const Hsla c = Theme::role_color(s, b.role);
        set_background(r, c);
        // The shadow keeps the role's colour at 30 percent of its alpha, so it fades along with a
        // translucent role: 0.5 gives 0.15.
        r.box_shadow = std::vector { ks::shadow({ c.h, c.s, c.l, c.a * 0.3f }, 0, 2, 0, 0, false) };
        break;
      }
      case ButtonVariant::Solid: set_background(r, Theme::role_color(s, b.role)); break;
      case ButtonVariant::Soft: set_background(r, Theme::role_tint(s, b.role)); break;
      case ButtonVariant::Surface:
        set_background(r, shift_lighten(Theme::role_tint(s, b.role)));
        r.box_shadow = std::vector { ks::ring(shift_lighten(Theme::role_border_color(s, b.role))) };
        break;
      case ButtonVariant::Outline:
        set_background(r, ks::kTransparent);
        r.box_shadow = std::vector { ks::ring(Theme::role_border_color(s, b.role)) };
        break;
      default: set_background(r, ks::kTransparent); break;
    }
    // Solid-like kinds are painted in the role colour itself, on which the role's own text colour
    // would be hard to read, so they take the matching foreground.
    r.text.color = is_solid_like(kind) ? role_on_solid_text_color(s, b.role) : Theme::role_text_color(s, b.role);
  }
  // Steps count from 1 here as well: size index 3 takes step 5, which is font_sizes[4].
  constexpr std::array<std::size_t, 4> kFontStep { 1, 2, 3, 5 };
  r.text.font_size = ks::px_absolute(t.font_sizes[kFontStep[kit_size_index(b.size)] - 1]);
  r.text.white_space = loom::style::WhiteSpace::Nowrap;
  // An underline already present in r is kept. HoverLink gets none here, because fill_hover adds
  // it.
  if (kind == ButtonVariant::Link && !r.text.underline) r.text.underline = one_pixel_underline();
}

static void fill_hover(StyleRefinement& r, const HeadlessButton& b, const Theme& t) {
  const auto& s = t.polychromy();
  const ButtonVariant kind = kit_variant(b.variant);
  if (is_solid_like(kind)) {
    set_background(r, Theme::role_hover_color(s, b.role));
  } else if (kind == ButtonVariant::Soft) {
    set_background(r, Theme::role_hover_tint(s, b.role));
  } else if (!is_text_like(kind)) {
    // Lightened to match fill_base, which does the same to the Surface tint; Soft takes its tint
    // unchanged in both places.
    set_background(r, shift_lighten(Theme::role_hover_tint(s, b.role)));
  } else {
    // Text-like kinds leave the background alone and show the hover in the text colour, derived
    // from the role's resting colour and not from what r holds.
    r.text.color = Theme::shift_hover(s, Theme::role_text_color(s, b.role));
    if (kind == ButtonVariant::HoverLink) r.text.underline = one_pixel_underline();
  }
}

static void fill_pressed(StyleRefinement& r, const HeadlessButton& b, const Theme& t) {
  const auto& s = t.polychromy();
  const ButtonVariant kind = kit_variant(b.variant);
  if (is_solid_like(kind)) {
    set_background(r, Theme::role_pressed_color(s, b.role));
  } else if (!is_text_like(kind)) {
    set_background(r, Theme::role_pressed_tint(s, b.role));
  } else {
    r.text.color = Theme::shift_pressed(s, Theme::role_text_color(s, b.role));
  }
}

static void fill_selected(StyleRefinement& r, const HeadlessButton& b, const Theme& t) {
  const auto& s = t.polychromy();
  const ButtonVariant kind = kit_variant(b.variant);
  if (is_solid_like(kind)) {
    // Starts from the pressed colour, not the resting one, so a change to the pressed colours
    // moves the selected ones too.
    set_background(r, Theme::shift_selected(s, Theme::role_pressed_color(s, b.role)));
  } else if (!is_text_like(kind)) {
    set_background(r, Theme::shift_selected(s, Theme::role_pressed_tint(s, b.role)));
  } else {
    r.text.color = Theme::shift_selected(s, Theme::role_text_color(s, b.role));
  }
}

static void fill_focus_ring(StyleRefinement& r, ColorRole role, bool disabled, const Theme& t) {
  const auto& s = t.polychromy();
  const auto& scale = disabled ? s.gray_scale : Theme::scheme_role_colors(s, role);
  r.outline_width = ks::px_absolute(2);
  r.outline_color = scale.alpha_step(8);
  const auto zero = ks::px_absolute(0);
  r.border_widths = { zero, zero, zero, zero };
  // Assigned although it is empty: a set but empty list can clear the ring or shadow that
  // fill_base gives some variants, which an unset field would let through.
  r.box_shadow = std::vector<loom::style::BoxShadow> {};
}

StyleRefinement shadow_ui_focus_ring(StyleRefinement r, ColorRole role, bool disabled, const Theme& t) {
  fill_focus_ring(r, role, disabled, t);
  return r;
}

static void fill_focus(StyleRefinement& r, const HeadlessButton& b, const Theme& t) {
  fill_focus_ring(r, b.role, b.disabled, t);
  // Solid-like buttons have the outline 2 pixels outside their edge; for the others the negative
  // offset pulls it 1 pixel inside.
  r.outline_offset = ks::px_absolute(is_solid_like(b.variant) ? 2 : -1);
}

const headless::components::button::ButtonFills& shadow_ui_button_fills() {
  // The entries must follow the member order of ButtonFills, with focus before selected. All five
  // functions have the same signature, so a swapped pair would still compile.
  static constexpr headless::components::button::ButtonFills kFills {&fill_base, &fill_hover, &fill_pressed, &fill_focus,
                                                                     &fill_selected};
  return kFills;
}

void shadow_ui_button_styles(HeadlessButton& b, const Theme& t) {
  headless::components::button::push_button_fills(b, t, shadow_ui_button_fills());
}

void Button::styles(HeadlessButton& b, loom::app::App& app) { shadow_ui_button_styles(b, app.global<theme::Theme>()); }

// Callable only on an rvalue, as in a chain of builder calls. In the body, icon:: still means the
// namespace despite the parameter of that name, because a name before :: is looked up among
// namespaces and types only.
Button&& Button::icon(lucide_icons::LucideIcon icon) && {
  return std::move(*this).icon_child(icon::lucide_icon(icon, kIconSide).into_element());
}

}  // namespace shadow_ui::components::button
