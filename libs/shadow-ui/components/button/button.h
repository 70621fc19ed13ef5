#pragma once
// The "Shadow UI" button: the headless button with its five style lists
// filled from the active colour scheme by variant, size and role. The
// lists are rebuilt at every render, so a change of scheme or mode shows
// on the next frame.
//
//   auto b = shadow_ui::components::button::Button::make(ElementId::name("send"));
//   b.button.role = theme::ColorRole::Primary;
//   parent.child(std::move(b).child(label).into_element());
//
// The application's own buttons, the select trigger and the toast's close
// button call shadow_ui_button_styles on their headless record directly.

#include <optional>

#include "color/color.h"
#include "headless/components/button/button.h"
#include "headless/components/button/kit_button.h"
#include "loom/style/style.h"
#include "lucide-icons/lucide_icon.h"
#include "theme/theme.h"

namespace shadow_ui::components::button {

using headless::components::button::ButtonSize;
using headless::components::button::ButtonVariant;
using HeadlessButton = headless::components::button::Button;

class Button : public headless::components::button::KitButton<Button> {
 public:
  static constexpr const char* kComponentName = "shadow_ui::components::button::button::Button";
  static void styles(HeadlessButton& button, loom::app::App& app);
  // A lucide icon as the next child; a lone icon makes the button square.
  Button&& icon(lucide_icons::LucideIcon icon) &&;
};

// The side of a lucide icon inside a button.
inline constexpr float kIconSide = 16;

void shadow_ui_button_styles(HeadlessButton& button, const theme::Theme& theme);
// Radius, corner smoothing, flex centring, height, padding and gap.
loom::style::StyleRefinement shadow_ui_button_layout_style(loom::style::StyleRefinement r, const HeadlessButton& button,
                                                           const theme::Theme& theme);
// The five fills by state (button_state_style gives one as a refinement):
// the resting look (layout, background, shadow, text size and colour) and
// the hovered, pressed, focused and selected ones.
const headless::components::button::ButtonFills& shadow_ui_button_fills();

// A 2 px outline in a8 of the role's alpha scale (the gray one when
// disabled), no borders and no shadows; shared with the text fields.
loom::style::StyleRefinement shadow_ui_focus_ring(loom::style::StyleRefinement r, theme::ColorRole role, bool disabled,
                                                  const theme::Theme& theme);

// The text colour on a Classic or Solid background.
color::Hsla role_on_solid_text_color(const theme::ShadowUIPolychromy& scheme, theme::ColorRole role);
// The even mix of two colours, the hue moved along the shorter arc.
color::Hsla half_way_mix(color::Hsla a, color::Hsla b);
// l + 0.1 × (1 − l): the kit's lightening, the same in both modes.
color::Hsla shift_lighten(color::Hsla c);
// The corner radius factor × the radius step of a size; full stays the
// largest finite float.
float shadow_ui_radius(const theme::Theme& theme, theme::RadiusKind kind, std::size_t radius_step);

}  // namespace shadow_ui::components::button
