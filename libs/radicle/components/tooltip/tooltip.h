#pragma once
// The "Radicle" tooltip box: the component library's tooltip container,
// then gray step 12 behind gray step 1 text with corners of the theme
// default kind. Installed as the Theme's tooltip container builder while
// the kit is active.

#include <memory>

#include "loom/components/div.h"
#include "theme/theme.h"

namespace radicle::components::tooltip {

loom::components::Div radicle_tooltip_container(loom::components::Div div, const theme::Theme& theme);
// The builder the Theme keeps; it reads the Theme each time it styles a box.
std::shared_ptr<const theme::TooltipContainerBuilder> radicle_tooltip_container_builder();

}  // namespace radicle::components::tooltip
