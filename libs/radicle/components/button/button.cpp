/*
 * Turns a button's variant, size, colour and flags into styles taken from the theme. The work is
 * split by state: one function fills the resting look and others the hover, pressed, focus and
 * selected looks, each writing just the fields that its state changes. radicle_button_fills
 * gathers them in a table, and Button::styles hands that table with the current Theme to the
 * headless button code. Every fill maps the variant through kit_variant first, so the switches
 * deal with the mapped kind.
 */
#include "radicle/components/button/button.h"

#include <algorithm>
#include <vector>

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "radicle/components/icon/icon.h"

namespace radicle::components::button {

namespace {

using color::Hsla;
using loom::style::BoxShadow;
using loom::style::StyleRefinement;
namespace ks = headless::components::kit_style;


using headless::components::button::is_solid_like;
using headless::components::button::is_text_like;
using headless::components::button::kit_size_index;
using headless::components::button::kit_variant;

// Gives the fills short access to the scales a button needs. The members are references, so a
// Colors must not outlive the theme it was built from; each fill makes one as a local.
struct Colors {
  const theme::ColorScale& accent;
  const theme::ColorScale& gray;
  const std::array<Hsla, 12>& white;

  Colors(const HeadlessButton& b, const theme::Theme& t)
      : accent(theme::scale_for_color(t.scales, b.color, b.role)),
        gray(theme::gray_scale(t.scales)),
        white(t.scales.white_alpha) {}
  Hsla a(int n) const { return accent.alpha_step(n); }
  Hsla g(int n) const { return gray.alpha_step(n); }
  // Steps count from 1 and the array from 0, so w(9) reads white[8]; n must be between 1 and 12.
  Hsla w(int n) const { return white[static_cast<std::size_t>(n - 1)]; }
};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void set_background(StyleRefinement& r, Hsla c) { r.background = ks::solid(c); }
void set_shadows(StyleRefinement& r, std::vector<BoxShadow> shadows) { r.box_shadow = std::move(shadows); }

// Leaves an underline that is already set untouched, unlike the hover fill, which assigns its own.
void underline_once(StyleRefinement& r) {
  if (!r.text.underline) r.text.underline = loom::style::UnderlineStyle { loom::geometry::px(1), std::nullopt, false };
}

}  // namespace

// Scales saturation, then stretches lightness around 0.5 by contrast and multiplies it by
// brightness, clamping after each step; hue and alpha pass through. Lightness 0.2 with contrast
// 0.88 and brightness 1.1 gives 0.236, then about 0.26.
Hsla high_contrast_filter(Hsla c, float contrast, float brightness, float saturation) {
  return { c.h, clamp01(c.s * saturation), clamp01(clamp01((c.l - 0.5f) * contrast + 0.5f) * brightness), c.a };
}

static void fill_base(StyleRefinement& r, const HeadlessButton& b, const theme::Theme& t) {
  const Colors c(b, t);
  const ButtonVariant kind = kit_variant(b.variant);
  // An unset spacing counts as true; only an explicit false selects the condensed steps.
  const auto& space = b.spacing.value_or(true) ? t.space : t.condensed_space;
  const std::size_t n = kit_size_index(b.size);

  ks::set_corner_radii(r, t.radius(b.radius, b.custom_radius));
  headless::components::button::set_flex_row_center(r);

  // Space steps are 1-based: size n takes height step n + 4.
  constexpr std::array<std::size_t, 4> kGapStep { 1, 2, 2, 3 };
  // For n = 2 the height is space[5], the next argument space[2], and gap step 2 gives space[1].
  headless::components::button::set_button_box(r, b, space[n + 3], space[n], space[kGapStep[n] - 1]);
  constexpr std::array<std::size_t, 4> kFontStep { 1, 2, 3, 5 };
  // The font table is 1-based as well: n = 3 takes step 5, which is font_sizes[4].
  r.text.font_size = ks::px_absolute(t.font_sizes[kFontStep[n] - 1]);
  r.text.white_space = loom::style::WhiteSpace::Nowrap;

  const bool hc = b.high_contrast;
  // Disabled buttons draw on the gray and white scales alone, so neither the accent colour nor
  // high_contrast shows in them.
  if (b.disabled) {
    switch (kind) {
      case ButtonVariant::Classic:
        set_background(r, c.gray.step(2));
        set_shadows(r, { ks::ring(c.g(4)), ks::inset(c.g(3), 0, -2, 1, 0), ks::inset(c.w(9), 0, 4, 2, -2),
                         ks::inset(c.w(9), 0, 2, 1, -1) });
        break;
      case ButtonVariant::Solid:
      case ButtonVariant::Soft: set_background(r, c.g(3)); break;
      case ButtonVariant::Surface:
        set_background(r, c.g(2));
        set_shadows(r, { ks::ring(c.g(6)) });
        break;
      case ButtonVariant::Outline:
        set_background(r, ks::kTransparent);
        set_shadows(r, { ks::ring(c.g(7)) });
        break;
      case ButtonVariant::Ghost: set_background(r, ks::kTransparent); break;
      default: break;
    }
    r.text.color = c.g(8);
    r.mouse_cursor = loom::style::CursorStyle::OperationNotAllowed;
  } else {
    switch (kind) {
      case ButtonVariant::Classic:
        set_background(r, hc ? c.accent.step(12) : c.accent.step(9));
        set_shadows(r, { ks::ring(c.g(4)), ks::inset(c.g(3), 0, -2, 1, 0), ks::ring(c.a(9)),
                         ks::inset(c.w(9), 0, 4, 2, -2), ks::inset(c.w(9), 0, 2, 1, -1) });
        break;
      case ButtonVariant::Solid: set_background(r, hc ? c.accent.step(12) : c.accent.step(9)); break;
      case ButtonVariant::Soft: set_background(r, c.a(3)); break;
      case ButtonVariant::Surface:
        set_background(r, c.accent.surface);
        set_shadows(r, { ks::ring(c.a(7)) });
        break;
      case ButtonVariant::Outline: set_shadows(r, { ks::ring(c.a(8)) }); break;
      // Ghost and the text kinds get no background at rest; their look comes from the text colour
      // set below.
      default: break;
    }
    // Text must stay readable on the fill chosen above: step 1 on the step 12 background in high
    // contrast, else the scale's contrast colour on step 9.
    if (is_solid_like(kind)) {
      r.text.color = hc ? c.accent.step(1) : c.accent.contrast;
    } else {
      r.text.color = hc ? c.accent.step(12) : c.a(11);
    }
  }
  // Placed after both branches so that a disabled link is underlined too.
  if (kind == ButtonVariant::Link) underline_once(r);
}

static void fill_hover(StyleRefinement& r, const HeadlessButton& b, const theme::Theme& t) {
  const Colors c(b, t);
  switch (kit_variant(b.variant)) {
    case ButtonVariant::Classic:
    case ButtonVariant::Solid:
      // Without high contrast the fill moves from step 9 to step 10. High contrast already rests
      // on step 12, so its hover shade is computed from that colour.
      set_background(r, b.high_contrast ? high_contrast_filter(c.accent.step(12), 0.88f, 1.1f, 1.1f) : c.accent.step(10));
      break;
    // The tints grow by one alpha step per state: Soft goes 3, 4, 5, 6 through rest, hover,
    // pressed and selected.
    case ButtonVariant::Soft: set_background(r, c.a(4)); break;
    case ButtonVariant::Surface: set_shadows(r, { ks::ring(c.a(8)) }); break;
    case ButtonVariant::Outline: set_background(r, c.a(2)); break;
    case ButtonVariant::Ghost: set_background(r, c.a(3)); break;
    case ButtonVariant::Link:
      r.text.color = c.a(12);
      r.text.underline = loom::style::UnderlineStyle { loom::geometry::px(1), std::nullopt, false };
      break;
    case ButtonVariant::HoverLink:
      r.text.color = c.a(12);
      // HoverLink has no underline at rest, so this one appears with the pointer; Link sets the
      // same underline in both states.
      r.text.underline = loom::style::UnderlineStyle { loom::geometry::px(1), std::nullopt, false };
      r.mouse_cursor = loom::style::CursorStyle::PointingHand;
      break;
    case ButtonVariant::Text: r.text.color = c.a(12); break;
  }
}

static void fill_pressed(StyleRefinement& r, const HeadlessButton& b, const theme::Theme& t) {
  const Colors c(b, t);
  switch (kit_variant(b.variant)) {
    case ButtonVariant::Classic: {
      Hsla bg = c.accent.step(9);
      // Moves alpha 30 % of the way to opaque: 0.5 becomes 0.65, and 1 stays 1.
      bg.a = bg.a + (1 - bg.a) * 0.3f;
      set_background(r, bg);
      set_shadows(r, { ks::inset(c.g(4), 0, 4, 2, -2), ks::inset(c.g(7), 0, 1, 1, 0), ks::ring(c.g(5)),
                       ks::ring(c.a(9)), ks::inset(c.g(3), 0, 3, 2, 0), ks::ring(c.w(7)),
                       ks::inset(c.w(5), 0, -2, 1, 0) });
      break;
    }
    case ButtonVariant::Solid:
      if (b.high_contrast) {
        // Stronger factors than on hover: a step 12 lightness of 0.2 becomes about 0.295 here,
        // against 0.26 there.
        set_background(r, high_contrast_filter(c.accent.step(12), 0.82f, 1.16f, 1.2f));
      } else {
        Hsla bg = c.accent.step(10);
        // Slightly darker and more saturated than hover: lightness 0.5 becomes 0.46, while
        // saturation 0.95 would reach 1.045 and is clamped to 1.
        set_background(r, { bg.h, clamp01(bg.s * 1.1f), clamp01(bg.l * 0.92f), bg.a });
      }
      break;
    case ButtonVariant::Soft: set_background(r, c.a(5)); break;
    case ButtonVariant::Surface:
      set_background(r, c.a(3));
      set_shadows(r, { ks::ring(c.a(8)) });
      break;
    case ButtonVariant::Outline: set_background(r, c.a(3)); break;
    case ButtonVariant::Ghost: set_background(r, c.a(4)); break;
    default: break;
  }
}

static void fill_selected(StyleRefinement& r, const HeadlessButton& b, const theme::Theme& t) {
  const Colors c(b, t);
  switch (kit_variant(b.variant)) {
    case ButtonVariant::Classic:
    case ButtonVariant::Solid:
      if (b.high_contrast) {
        // The strongest of the three filters: lightness 0.2 ends at about 0.32.
        set_background(r, high_contrast_filter(c.accent.step(12), 0.78f, 1.2f, 1.25f));
      } else {
        Hsla bg = c.accent.step(10);
        // Goes further than pressed from the same step 10: lightness 0.5 becomes 0.44.
        set_background(r, { bg.h, clamp01(bg.s * 1.15f), clamp01(bg.l * 0.88f), bg.a });
      }
      break;
    case ButtonVariant::Soft: set_background(r, c.a(6)); break;
    case ButtonVariant::Surface:
      set_background(r, c.a(4));
      set_shadows(r, { ks::ring(c.a(8)) });
      break;
    case ButtonVariant::Outline: set_background(r, c.a(4)); break;
    case ButtonVariant::Ghost: set_background(r, c.a(5)); break;
    default: break;
  }
}

static void fill_focus(StyleRefinement& r, const HeadlessButton& b, const theme::Theme& t) {
  // A disabled button gets no outline from this fill.
  if (b.disabled) return;
  const Colors c(b, t);
  const ButtonVariant kind = kit_variant(b.variant);
  r.outline_width = ks::px_absolute(2);
  r.outline_color = c.a(8);
  // Solid kinds get a 2 px gap outside the edge, which keeps the outline apart from their fill;
  // other boxed kinds pull it 1 px inward, and text-like kinds leave the offset unset.
  if (is_solid_like(kind)) {
    r.outline_offset = ks::px_absolute(2);
  } else if (!is_text_like(kind)) {
    r.outline_offset = ks::px_absolute(-1);
  }
}

const headless::components::button::ButtonFills& radicle_button_fills() {
  // The order is positional, with focus before selected. The functions share one signature, so
  // swapping two would still compile and show the wrong look. Static storage keeps the returned
  // reference valid.
  static constexpr headless::components::button::ButtonFills kFills {&fill_base, &fill_hover, &fill_pressed, &fill_focus,
                                                                     &fill_selected};
  return kFills;
}

void radicle_button_styles(HeadlessButton& b, const theme::Theme& t) {
  headless::components::button::push_button_fills(b, t, radicle_button_fills());
}

// The Theme global is read on each call, so styles computed after a mode change use the new
// colours.
void Button::styles(HeadlessButton& b, loom::app::App& app) { radicle_button_styles(b, app.global<theme::Theme>()); }

Button&& Button::icon(radix_icons::RadixIcon icon) && {
  // The icon before :: is the namespace, as that lookup skips variables and functions, while the
  // argument is the parameter. The button is consumed, so this is called on a temporary or a moved
  // button.
  return std::move(*this).icon_child(icon::radicle_icon(icon, kIconSide));
}

}  // namespace radicle::components::button
