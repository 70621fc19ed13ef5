#pragma once
// The look of every text tooltip, in the kit the Theme names when it
// shows: start-up keeps it in the Theme as its tooltip container builder.
//
//   theme.tooltip_container = quorvel_ui::components::tooltip::tooltip_style();

#include <memory>

#include "theme/tooltip_container.h"

namespace quorvel_ui::components::tooltip {

std::shared_ptr<const theme::TooltipContainerBuilder> tooltip_style();

}  // namespace quorvel_ui::components::tooltip
