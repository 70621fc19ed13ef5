/*
 * Builds svg elements from icons' asset paths; from_static relies on each path being text that
 * lives as long as the program.
 */
#include "lucide-icons/lucide_icon_svg.h"

namespace lucide_icons {

loom::components::Svg lucide_icon_svg(LucideIcon icon) {
  return loom::components::svg().with_path(xstd::SharedString::from_static(lucide_icon_asset_path(icon)));
}

loom::element::AnyElement lucide_icon_element(LucideIcon icon) { return lucide_icon_svg(icon).into_element(); }

}  // namespace lucide_icons
