/*
 * Wraps the headless slider and leaves its look open until layout. request_layout reads the Theme,
 * lets the matching kit write its styles into the slider's props, and then moves the slider out,
 * so each Slider is laid out once.
 */
#include "quorvel-ui/components/slider/slider.h"

#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/slider/slider.h"
#include "shadow-ui/components/slider/slider.h"

namespace quorvel_ui::components::slider {

Slider Slider::make(std::source_location where) {
  Slider s;
  s.slider = headless::components::slider::Slider::make(loom::element::ElementId::code_location(where));
  return s;
}

Slider&& Slider::set_value_with_flags(std::int64_t tab_index) && {
  // Reads the base without a check, so it must still be present.
  button::set_tab_stop(*slider.props.base, tab_index);
  return std::move(*this);
}

std::pair<loom::element::LayoutId, loom::components::DelegatingElement::RequestLayoutState> Slider::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  // Both kits edit the props in place, which has to happen before the slider is moved into its
  // element below.
  if (shadow_ui_kit(theme)) {
    shadow_ui::components::slider::shadow_ui_slider_styles(slider.props, {variant, role, high_contrast}, theme);
  } else {
    radicle::components::slider::radicle_slider_styles(slider.props, {variant, theme::ScaleColor::ByRole, role, high_contrast},
                                                       theme);
  }
  return layout_child(std::move(slider).into_element(), window, app);
}

}  // namespace quorvel_ui::components::slider
