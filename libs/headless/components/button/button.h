#pragma once
// Button: the behaviour-only button under every styled button. It wraps a
// div built from its element base: the caller's children, listeners and
// styles, plus style modifier lists for its states (base, hover, active,
// focus, selected), a disabled state that strips every listener, a selected
// state that shows the selected styles at rest and on hover and no pressed
// style, and hold-to-repeat: a left press held over the button calls the
// hold callback after the hold delay, then at every repeat interval until
// the button is released or left.
//
//   auto b = Button::make(ElementId::name("scroll-down"));
//   b.hold_delay = 300ms;
//   b.repeat_interval = 50ms;
//   b.on_hold = std::make_shared<Button::HoldCallback>([](Window&, App&) { scroll(); });
//   parent.child(std::move(b).into_element());

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "loom/components/delegating_element.h"
#include "loom/components/div.h"
#include "loom/executor/executor.h"
#include "loom/style/style_modifiers.h"
#include "theme/color_role.h"
#include "theme/color_scale.h"
#include "theme/radius_kind.h"

namespace headless::components::button {

using loom::style::StyleModifiers;

// The look a styled kit gives a button. A byte: values beyond the named
// ones reach the kits as they are (9 reads as Text in both).
enum class ButtonVariant : std::uint8_t {
  Link = 0,       // always underlined
  HoverLink = 1,  // underlined while hovered
  Text = 2,
  Classic = 3,
  Solid = 4,
  Soft = 5,
  Surface = 6,
  Outline = 7,
  Ghost = 8,
};
// Sizes 1 to 4 as the bytes 0 to 3.
enum class ButtonSize : std::uint8_t { Size1 = 0, Size2 = 1, Size3 = 2, Size4 = 3 };

// The variant as the kits draw it: bytes beyond Ghost read as Text.
constexpr ButtonVariant kit_variant(ButtonVariant v) { return v > ButtonVariant::Ghost ? ButtonVariant::Text : v; }
// Link, HoverLink and Text: no background.
constexpr bool is_text_like(ButtonVariant v) { return kit_variant(v) <= ButtonVariant::Text; }
constexpr bool is_solid_like(ButtonVariant v) { return v == ButtonVariant::Classic || v == ButtonVariant::Solid; }
// 0 to 3: sizes beyond the fourth read as the fourth.
constexpr std::size_t kit_size_index(ButtonSize s) { return s > ButtonSize::Size4 ? 3 : static_cast<std::size_t>(s); }

// The running hold task of one button, shared with its listeners.
struct HoldState {
  std::optional<loom::executor::Task<void>> task;
};

class Button : public loom::components::DelegatingElement {
 public:
  using HoldCallback = std::function<void(loom::window::Window&, loom::app::App&)>;

  std::optional<loom::element::ElementId> element_id;
  // Taken at layout.
  std::optional<loom::components::Interactivity> base;
  std::vector<loom::element::AnyElement> children;
  StyleModifiers base_modifiers;
  StyleModifiers active_modifiers;
  StyleModifiers focus_modifiers;
  StyleModifiers selected_modifiers;
  StyleModifiers hover_modifiers;
  bool disabled { false };
  bool selected { false };
  bool icon_only { false };
  // Appearance read by the styled kits; the headless button ignores it.
  theme::RadiusKind radius { theme::RadiusKind::Medium };
  float custom_radius { 0 };
  ButtonSize size { ButtonSize::Size3 };
  theme::ColorRole role { theme::ColorRole::Muted };
  ButtonVariant variant { ButtonVariant::Solid };
  theme::ScaleColor color { theme::ScaleColor::ByRole };
  bool high_contrast { false };
  // Absent or true: the space table; false: the condensed one.
  std::optional<bool> spacing;
  std::optional<std::chrono::nanoseconds> hold_delay;
  std::optional<std::chrono::nanoseconds> repeat_interval;
  std::shared_ptr<HoldCallback> on_hold;

  // A button whose element base carries `id`.
  static Button make(loom::element::ElementId id);
  Button&& child(loom::element::AnyElement element) && {
    children.push_back(std::move(element));
    return std::move(*this);
  }
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

// Display flex, direction row, items and content centred; the rest kept.
loom::style::StyleRefinement button_flex_row_center(loom::style::StyleRefinement r);
void set_flex_row_center(loom::style::StyleRefinement& r);
// Whether the button shows only an icon: its flag, or a lone svg child.
// Stops the program once the button's element base was taken.
bool button_is_icon_only(const Button& button);

// The box of a kit button `side` high: as wide as high when it shows only
// an icon, else `pad` at the sides and `gap` between its children.
void set_button_box(loom::style::StyleRefinement& r, const Button& button, float side, float pad, float gap);

// Clears every listener list of an element base, so none of its handlers runs.
void strip_listeners(loom::components::Interactivity& base);

}  // namespace headless::components::button
