/*
 * Turns a checkbox's size, variant, colour, role and flags into concrete styles and hands them to
 * the headless checkbox as its child element. request_layout drives this: it settles the disabled
 * flag, resolves the looks against the app's Theme, pushes them onto the headless lists, supplies
 * a check mark and then gives the headless checkbox away. The style functions read nothing but the
 * Checkbox and Theme passed in, so the flag has to be settled before they run.
 */
#include "radicle/components/checkbox/checkbox.h"

#include <algorithm>
#include <array>

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "radicle/components/icon/icon.h"

namespace radicle::components::checkbox {

namespace {

using color::Hsla;
using loom::style::StyleRefinement;
namespace ks = headless::components::kit_style;

constexpr const char* kComponentName = "radicle::components::checkbox::checkbox::Checkbox";

// Sizes above 2 take the last factor, which keeps the lookup inside the three entries: size 7
// gives 1.25.
float size_factor(std::uint8_t size) {
  constexpr std::array<float, 3> kFactors { 0.875f, 1.0f, 1.25f };
  return kFactors[std::min<std::size_t>(size, 2)];
}
// Brings an out-of-range byte down to Soft, so the switch over the variant, which has no default,
// still finds a case.
CheckboxVariant variant_of(const Checkbox& c) { return c.variant > CheckboxVariant::Soft ? CheckboxVariant::Soft : c.variant; }
const theme::ColorScale& accent_of(const Checkbox& c, const theme::Theme& t) {
  return theme::scale_for_color(t.scales, c.color, c.role);
}

}  // namespace

// With space[3] at 16 px, sizes 0, 1 and 2 give sides of 14, 16 and 20 px.
float radicle_checkbox_side(const Checkbox& c, const theme::Theme& t) { return t.space[3] * size_factor(c.size); }
float radicle_checkbox_radius(const Checkbox& c, const theme::Theme& t) { return t.radius_steps[0] * size_factor(c.size); }

StyleRefinement radicle_checkbox_box_style(StyleRefinement r, const Checkbox& c, const theme::Theme& t) {
  const auto& accent = accent_of(c, t);
  const auto& gray = theme::gray_scale(t.scales);
  const CheckboxVariant v = variant_of(c);
  const Hsla surface = theme::page_surface(t.scales.dark == 1);
  // Disabled is decided first and returns, so neither the accent nor the variant's normal surface
  // shows. A disabled Soft box gets the gray fill alone, without a shadow.
  if (c.disabled) {
    r.background = ks::solid(gray.alpha_step(3));
    if (v == CheckboxVariant::Classic) {
      r.box_shadow = ks::with_level({}, theme::overlay_shadows(t.scales)[0]);
    } else if (v == CheckboxVariant::Surface) {
      r.box_shadow = std::vector { ks::ring(gray.alpha_step(6)) };
    }
    return r;
  }
  switch (v) {
    case CheckboxVariant::Classic:
      r.background = ks::solid(surface);
      r.box_shadow = ks::with_level({ ks::ring(gray.alpha_step(3)) }, theme::overlay_shadows(t.scales)[0]);
      break;
    case CheckboxVariant::Surface:
      r.background = ks::solid(surface);
      r.box_shadow = std::vector { ks::ring(gray.alpha_step(7)) };
      break;
    case CheckboxVariant::Soft: r.background = ks::solid(accent.alpha_step(5)); break;
  }
  return r;
}

StyleRefinement radicle_checkbox_checked_style(StyleRefinement r, const Checkbox& c, const theme::Theme& t) {
  const CheckboxVariant v = variant_of(c);
  // A disabled box keeps its disabled look; a Soft one its unchecked look.
  if (c.disabled || v == CheckboxVariant::Soft) return radicle_checkbox_box_style(std::move(r), c, t);
  const auto& accent = accent_of(c, t);
  r.background = ks::solid(c.high_contrast ? accent.step(12) : accent.indicator);
  if (v == CheckboxVariant::Classic) {
    const auto& white = t.scales.white_alpha;
    const auto& black = t.scales.black_alpha;
    // The positive offset puts the light edge along the top, the negative one the dark edge along
    // the bottom.
    r.box_shadow = std::vector { ks::inset(white[3], 0, 0.5f, 0.5f, 0), ks::inset(black[3], 0, -0.5f, 0.5f, 0) };
  } else {
    // The same gray a7 ring as on the unchecked Surface box, so checking it changes only the fill.
    r.box_shadow = std::vector { ks::ring(theme::gray_scale(t.scales).alpha_step(7)) };
  }
  return r;
}

// The mark has to match the fill behind it: step 1 on the step 12 fill in high contrast, the
// contrast colour on the indicator fill, and a strong accent step on Soft's pale tint. Disabled
// wins over all of these.
Hsla radicle_checkbox_mark_color(const Checkbox& c, const theme::Theme& t) {
  const auto& accent = accent_of(c, t);
  if (c.disabled) return theme::gray_scale(t.scales).alpha_step(8);
  if (variant_of(c) == CheckboxVariant::Soft) return c.high_contrast ? accent.step(12) : accent.alpha_step(11);
  return c.high_contrast ? accent.step(1) : accent.contrast;
}

Checkbox Checkbox::make(loom::element::ElementId id) {
  Checkbox c;
  c.checkbox = headless::components::checkbox::Checkbox::make(std::move(id));
  return c;
}

loom::element::AnyElement Checkbox::into_element() && { return loom::element::make_element(std::move(*this)); }

// A fixed name shared by every instance; the caller's own id went to the headless checkbox in
// make.
std::optional<loom::element::ElementId> Checkbox::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, Checkbox::RequestLayoutState> Checkbox::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const auto& t = app.global<theme::Theme>();
  auto& p = checkbox.props;
  // Disabled through either the kit's flag or the headless props.
  p.disabled = p.disabled || disabled;
  // Copied back because the style functions read this flag while the headless checkbox gets the
  // one in its props.
  disabled = p.disabled;
  const float side = radicle_checkbox_side(*this, t);
  StyleRefinement layout;
  layout.size.width = ks::px_length(side);
  layout.size.height = ks::px_length(side);
  layout.flex_shrink = 0;
  ks::set_corner_radii(layout, radicle_checkbox_radius(*this, t));
  using loom::style::push_modifier;
  push_modifier(p.base_style_modifiers, ks::refining(std::move(layout)));
  const StyleRefinement box = radicle_checkbox_box_style({}, *this, t);
  push_modifier(p.unchecked_style_modifiers, ks::refining(box));
  // The intermediate state wears the unchecked box, not the accent fill.
  push_modifier(p.intermediate_style_modifiers, ks::refining(box));
  push_modifier(p.checked_style_modifiers, ks::refining(radicle_checkbox_checked_style({}, *this, t)));
  // A mark set by the caller is kept; the default one is as wide as the box.
  if (!p.checked_mark) p.checked_mark = icon::radicle_icon(radix_icons::RadixIcon::Check, side, radicle_checkbox_mark_color(*this, t));
  // This moves the headless checkbox out, so every modifier and the mark must be in place before
  // it.
  return layout_child(std::move(checkbox).into_element(), window, app);
}

}  // namespace radicle::components::checkbox
