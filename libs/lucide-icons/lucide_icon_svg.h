#pragma once
// The lucide icons as svg elements: the icon's embedded asset, drawn in the
// current text colour at the size the style gives it.
//
//   auto check = lucide_icons::lucide_icon_svg(lucide_icons::LucideIcon::Check).style(...).into_element();

#include "loom/components/svg.h"
#include "lucide-icons/lucide_icon.h"

namespace lucide_icons {

// A default svg element whose path is the icon's asset path.
loom::components::Svg lucide_icon_svg(LucideIcon icon);
// The same, as an element ready to be added as a child.
loom::element::AnyElement lucide_icon_element(LucideIcon icon);

}  // namespace lucide_icons
