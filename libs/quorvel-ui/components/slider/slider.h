#pragma once
// Slider: the application's slider (the thread settings' temperature and
// penalties), the headless slider dressed by the kit the Theme names. A
// new one shows 0.5 on 0 to 1 in steps of 0.1.
//
//   auto s = Slider::make();
//   s.slider.props.max = 2;
//   row.child(std::move(s).into_element());

#include <source_location>

#include "headless/components/slider/slider.h"
#include "theme/color_role.h"

namespace quorvel_ui::components::slider {

class Slider : public loom::components::DelegatingElement {
 public:
  static Slider make(std::source_location where = std::source_location::current());

  headless::components::slider::Slider slider { headless::components::slider::Slider::make(loom::element::ElementId::integer(0)) };
  // Classic 0, Surface 1, Soft 2.
  std::uint8_t variant { 1 };
  theme::ColorRole role { theme::ColorRole::Primary };
  bool high_contrast { false };

  // Focusable, a tab stop with that index (as a button's): the arrow, page,
  // home and end keys move it then.
  Slider&& set_value_with_flags(std::int64_t tab_index) &&;

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::components::slider::slider::Slider");
  }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

}  // namespace quorvel_ui::components::slider
