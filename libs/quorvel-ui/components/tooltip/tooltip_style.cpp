/*
 * Wraps the choice between the two kits' tooltip containers in a shared callback, which takes the
 * bare div and gives it back dressed.
 */
#include "quorvel-ui/components/tooltip/tooltip_style.h"

#include "loom/app/app.h"
#include "loom/components/div.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/tooltip/tooltip.h"
#include "shadow-ui/components/tooltip/tooltip.h"

namespace quorvel_ui::components::tooltip {

std::shared_ptr<const theme::TooltipContainerBuilder> tooltip_style() {
  return std::make_shared<const theme::TooltipContainerBuilder>(
      [](loom::components::Div div, loom::window::Window&, loom::app::App& app) {
        // Read inside the callback, not captured, so a builder made once follows a later kit
        // switch.
        const auto& t = app.global<theme::Theme>();
        return shadow_ui_kit(t) ? shadow_ui::components::tooltip::shadow_ui_tooltip_container(std::move(div), t)
                                : radicle::components::tooltip::radicle_tooltip_container(std::move(div), t);
      });
}

}  // namespace quorvel_ui::components::tooltip
