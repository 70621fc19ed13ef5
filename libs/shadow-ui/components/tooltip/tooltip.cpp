/*
 * Colours the headless tooltip container and wraps that step in a shared builder. The builder
 * looks the Theme up at each call, so it holds no theme of its own and a later tooltip takes the
 * colours then active.
 */
#include "shadow-ui/components/tooltip/tooltip.h"

#include "headless/components/kit_style.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/app/app.h"

namespace shadow_ui::components::tooltip {

namespace ks = headless::components::kit_style;

loom::components::Div shadow_ui_tooltip_container(loom::components::Div div, const theme::Theme& t) {
  // Runs first, so the two colours set below win over the container's own.
  div = headless::components::tooltip::tooltip_container_style(std::move(div));
  auto& s = *div.interactivity.base_style;
  const theme::PolychromyScale& muted = t.polychromy().muted_scale;
  s.background = ks::solid(muted.step(12));
  s.text.color = muted.step(1);
  return div;
}

std::shared_ptr<const theme::TooltipContainerBuilder> shadow_ui_tooltip_container_builder() {
  return std::make_shared<const theme::TooltipContainerBuilder>(
      [](loom::components::Div div, loom::window::Window&, loom::app::App& app) {
        return shadow_ui_tooltip_container(std::move(div), app.global<theme::Theme>());
      });
}

}  // namespace shadow_ui::components::tooltip
