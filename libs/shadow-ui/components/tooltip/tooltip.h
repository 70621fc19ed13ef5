#pragma once
// The "Shadow UI" tooltip box: the component library's tooltip container,
// then muted step 1 text on muted step 12; the corners stay the headless
// tooltip's. Installed as the Theme's tooltip container builder while the
// kit is active.

#include <memory>

#include "loom/components/div.h"
#include "theme/theme.h"

namespace shadow_ui::components::tooltip {

loom::components::Div shadow_ui_tooltip_container(loom::components::Div div, const theme::Theme& theme);
std::shared_ptr<const theme::TooltipContainerBuilder> shadow_ui_tooltip_container_builder();

}  // namespace shadow_ui::components::tooltip
