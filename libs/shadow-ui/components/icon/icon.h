#pragma once
// The kit's icons: the lucide icon's own svg element, a `side` square that
// does not shrink, drawn in the given colour or the inherited text colour.
// Its painted bounds are recorded under the icon's asset path.

#include <optional>

#include "color/color.h"
#include "loom/components/svg.h"
#include "lucide-icons/lucide_icon.h"

namespace shadow_ui::components::icon {

loom::components::Svg lucide_icon(lucide_icons::LucideIcon icon, float side,
                                  std::optional<color::Hsla> color = std::nullopt);

}  // namespace shadow_ui::components::icon
