/*
 * Resolves a checkbox's side, corners and colours from the active theme and hands them to the
 * wrapped headless checkbox. The work happens in request_layout: it merges the two disabled flags,
 * computes one colourless layout refinement, lays the unchecked look over it, and pushes the box
 * and checked styles as modifiers. A check mark built on the same layout is added when the caller
 * gave none. The style functions only read the kit's record and the theme, so the record has to be
 * settled before they run.
 */
#include "shadow-ui/components/checkbox/checkbox.h"

#include <algorithm>
#include <array>

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/icon/icon.h"

namespace shadow_ui::components::checkbox {

namespace {

using color::Hsla;
using loom::style::StyleRefinement;
using theme::Theme;
namespace ks = headless::components::kit_style;

constexpr const char* kComponentName = "shadow_ui::components::checkbox::checkbox::Checkbox";

// The result indexes three-entry arrays, so the clamp keeps a size such as 7 inside them by
// reading it as 2.
std::size_t size_of(const Checkbox& c) { return std::min<std::size_t>(c.size, 2); }
CheckboxVariant variant_of(const Checkbox& c) { return c.variant > CheckboxVariant::Soft ? CheckboxVariant::Soft : c.variant; }

}  // namespace

StyleRefinement shadow_ui_checkbox_box_layout(StyleRefinement r, const Checkbox& c, const Theme& t) {
  constexpr std::array<float, 3> kSideFactor { 0.875f, 1.0f, 1.25f };
  constexpr std::array<std::size_t, 3> kRadiusStep { 3, 4, 5 };
  const std::size_t n = size_of(c);
  // With space[3] at 16 px, for example, sizes 0, 1 and 2 give sides of 14, 16 and 20 px.
  const float side = t.space[3] * kSideFactor[n];
  r.corner_superellipse = 0.5f;
  r.size.width = ks::px_length(side);
  r.size.height = ks::px_length(side);
  ks::set_corner_radii(r, button::shadow_ui_radius(t, c.radius, kRadiusStep[n]));
  return r;
}

StyleRefinement shadow_ui_checkbox_box_style(StyleRefinement r, const Checkbox& c, const Theme& t) {
  const auto& s = t.polychromy();
  const bool soft = variant_of(c) == CheckboxVariant::Soft;
  // Disabled is decided first and ignores the role; a Soft box still goes without a ring.
  if (c.disabled) {
    r.background = ks::solid(s.gray_scale.alpha_step(3));
    if (!soft) r.box_shadow = std::vector { ks::ring(s.gray_scale.alpha_step(6)) };
    return r;
  }
  if (soft) {
    r.background = ks::solid(Theme::role_tint(s, c.role));
  } else {
    r.background = ks::solid(button::shift_lighten(Theme::role_tint(s, c.role)));
    r.box_shadow = std::vector { ks::ring(button::shift_lighten(Theme::role_border_color(s, c.role))) };
  }
  return r;
}

StyleRefinement shadow_ui_checkbox_checked_style(StyleRefinement r, const Checkbox& c, const Theme& t) {
  const auto& scale = Theme::scheme_role_colors(t.polychromy(), c.role);
  if (variant_of(c) == CheckboxVariant::Soft) {
    r.background = ks::solid(scale.alpha_step(c.high_contrast ? 6 : 5));
  } else {
    r.background = ks::solid(scale.step(c.high_contrast ? 12 : 9));
  }
  // An explicit empty list overrides the ring of the unchecked box; an unset field would leave
  // that ring in place.
  r.box_shadow = std::vector<loom::style::BoxShadow> {};
  return r;
}

Hsla shadow_ui_checkbox_mark_color(const Checkbox& c, const Theme& t) {
  const auto& scale = Theme::scheme_role_colors(t.polychromy(), c.role);
  return variant_of(c) == CheckboxVariant::Soft ? scale.alpha_step(11) : scale.step(2);
}

Checkbox Checkbox::make(loom::element::ElementId id) {
  Checkbox c;
  c.checkbox = headless::components::checkbox::Checkbox::make(std::move(id));
  return c;
}

loom::element::AnyElement Checkbox::into_element() && { return loom::element::make_element(std::move(*this)); }

// This is the same for every instance; the id given to make belongs to the inner headless
// checkbox.
std::optional<loom::element::ElementId> Checkbox::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, Checkbox::RequestLayoutState> Checkbox::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const auto& t = app.global<Theme>();
  auto& p = checkbox.props;
  // Disabled through either the kit's flag or the headless props.
  p.disabled = p.disabled || disabled;
  // The style functions below read this flag, not the headless props, so without the write-back a
  // box disabled only through the props would be drawn as enabled.
  disabled = p.disabled;
  const StyleRefinement layout = shadow_ui_checkbox_box_layout({}, *this, t);
  StyleRefinement box = shadow_ui_checkbox_box_style(layout, *this, t);
  // Set on the box alone, after the copy from layout, so that a tight flex row cannot squeeze it
  // and the mark's refinement stays free of it.
  box.flex_shrink = 0;
  using loom::style::push_modifier;
  push_modifier(p.base_style_modifiers, ks::refining(std::move(box)));
  push_modifier(p.checked_style_modifiers, ks::refining(shadow_ui_checkbox_checked_style({}, *this, t)));
  if (!p.checked_mark) {
    auto mark = icon::lucide_icon(lucide_icons::LucideIcon::Check, 0, shadow_ui_checkbox_mark_color(*this, t));
    // The mark takes the box's own width, height and corners.
    mark.interactivity.base_style->refine(layout);
    p.checked_mark = std::move(mark).into_element();
  }
  // The headless checkbox is moved away here, so every change to its props has to come before.
  return layout_child(std::move(checkbox).into_element(), window, app);
}

}  // namespace shadow_ui::components::checkbox
