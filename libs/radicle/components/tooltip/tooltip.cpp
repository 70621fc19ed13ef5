/*
 * Styles a tooltip box with the headless container style first and then the Theme's colours and
 * corners, and wraps that styling in a shareable builder.
 */
#include "radicle/components/tooltip/tooltip.h"

#include "headless/components/kit_style.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/app/app.h"

namespace radicle::components::tooltip {

namespace ks = headless::components::kit_style;

loom::components::Div radicle_tooltip_container(loom::components::Div div, const theme::Theme& t) {
  div = headless::components::tooltip::tooltip_container_style(std::move(div));
  // Taken after the div is reassigned, since the headless call may hand back another style object;
  // base_style must point at a style by then.
  auto& s = *div.interactivity.base_style;
  const theme::ColorScale& gray = theme::gray_scale(t.scales);
  s.background = ks::solid(gray.step(12));
  s.text.color = gray.step(1);
  ks::set_corner_radii(s, t.radius(theme::RadiusKind::ThemeDefault, t.custom_radius));
  return div;
}

std::shared_ptr<const theme::TooltipContainerBuilder> radicle_tooltip_container_builder() {
  return std::make_shared<const theme::TooltipContainerBuilder>(
      [](loom::components::Div div, loom::window::Window&, loom::app::App& app) {
        return radicle_tooltip_container(std::move(div), app.global<theme::Theme>());
      });
}

}  // namespace radicle::components::tooltip
