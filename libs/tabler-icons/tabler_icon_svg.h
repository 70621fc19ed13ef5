#pragma once
// The tabler icons as svg elements: the icon's embedded asset, drawn in the
// current text colour at the size the style gives it.
//
//   auto check = tabler_icons::tabler_icon_svg(tabler_icons::TablerIcon::Check).style(...).into_element();

#include "loom/components/svg.h"
#include "tabler-icons/tabler_icon.h"

namespace tabler_icons {

// The same, as an element ready to be added as a child.
loom::element::AnyElement tabler_icon_element(TablerIcon icon);

}  // namespace tabler_icons
