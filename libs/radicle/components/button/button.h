#pragma once
// The "Radicle" button: the headless button with its five style lists
// filled from the Theme's colour scales by variant, size, colour and role,
// high contrast and the spacing table. The lists are rebuilt at every
// render, so a change of mode or accent shows on the next frame.
//
//   auto b = radicle::components::button::Button::make(ElementId::name("send"));
//   b.button.variant = ButtonVariant::Soft;
//   b.button.role = theme::ColorRole::Primary;
//   parent.child(std::move(b).icon(radix_icons::RadixIcon::PaperPlane).into_element());
//
// The application's own buttons call radicle_button_styles on their
// headless record directly.

#include <optional>

#include "color/color.h"
#include "headless/components/button/button.h"
#include "headless/components/button/kit_button.h"
#include "loom/style/style.h"
#include "radix-icons/radix_icon.h"
#include "theme/theme.h"

namespace radicle::components::button {

using headless::components::button::ButtonSize;
using headless::components::button::ButtonVariant;
using HeadlessButton = headless::components::button::Button;

class Button : public headless::components::button::KitButton<Button> {
 public:
  static constexpr const char* kComponentName = "radicle::components::button::button::Button";
  static void styles(HeadlessButton& button, loom::app::App& app);
  // A radix icon as the next child; a lone icon makes the button square.
  Button&& icon(radix_icons::RadixIcon icon) &&;
};

// The side of a radix icon inside a button.
inline constexpr float kIconSide = 15;

// Pushes one modifier onto each of the five lists (creating absent ones).
void radicle_button_styles(HeadlessButton& button, const theme::Theme& theme);
// The five fills by state (button_state_style gives one as a refinement):
// the resting look (shape, size and colours) and the hovered, pressed,
// focused (nothing for a disabled button) and selected ones.
const headless::components::button::ButtonFills& radicle_button_fills();

// (h, clamp01(s × saturation), clamp01(clamp01((l − 0.5) × contrast + 0.5) × brightness), a).
color::Hsla high_contrast_filter(color::Hsla c, float contrast, float brightness, float saturation);

}  // namespace radicle::components::button
