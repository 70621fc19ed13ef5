#pragma once
// Button: the application's button, written once and drawn by the kit the
// Theme names when it is laid out ("Shadow UI" for variant byte 1,
// "Radicle" otherwise). Its id is the caller's source location, so hover,
// press and focus stay with the call site across frames and across a kit
// switch. Appearance is plain field writes on the headless record; the
// builders take the button by value.
//
//   auto b = Button::make();                  // id: this line
//   b.button.variant = ButtonVariant::Ghost;
//   b.button.role = theme::ColorRole::Primary;
//   row.child(std::move(b).icon(tabler_icons::TablerIcon::X).set_value_with_flags(10).into_element());
//
// Listeners go on `inner()`, the element base the headless button dresses.

#include <cstdint>
#include <source_location>
#include <string_view>

#include "headless/components/button/button.h"
#include "headless/components/button/kit_button.h"
#include "tabler-icons/tabler_icon.h"

namespace quorvel_ui::components::button {

using headless::components::button::ButtonSize;
using headless::components::button::ButtonVariant;
using HeadlessButton = headless::components::button::Button;

class Button : public headless::components::button::KitButton<Button> {
 public:
  static constexpr const char* kComponentName = "quorvel_ui::components::button::button::Button";

  // The defaults: medium corners, size byte 2, Muted, Solid, no colour.
  static Button make(std::source_location where = std::source_location::current());
  // The kit's five style lists on the record, by the Theme's variant byte.
  static void styles(HeadlessButton& button, loom::app::App& app);

  Button&& child_str(std::string_view text) &&;
  // A tabler icon as the next child; a lone icon makes the button square.
  Button&& icon(tabler_icons::TablerIcon icon) &&;
  // Focusable, a tab stop with `tab_index`, and a focus handle already
  // made takes the index at once.
  Button&& set_value_with_flags(std::int64_t tab_index) &&;
  Button&& overflow_hidden() &&;

  // The element base; stops with "default option value must be present"
  // once it was taken.
  loom::components::Interactivity& inner();
  loom::style::StyleRefinement& style_mut();
};

// The 16 px svg element of a tabler icon ("tabler-icons/NAME.svg").
loom::element::AnyElement icon_element(tabler_icons::TablerIcon icon);

// set_value_with_flags on any element base.
void set_tab_stop(loom::components::Interactivity& inner, std::int64_t tab_index);

}  // namespace quorvel_ui::components::button
