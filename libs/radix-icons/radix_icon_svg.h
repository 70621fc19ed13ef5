#pragma once
// The radix icons as svg elements: the icon's embedded asset, drawn in the
// current text colour at the size the style gives it.
//
//   auto check = radix_icons::radix_icon_svg(radix_icons::RadixIcon::Check).style(...).into_element();

#include "loom/components/svg.h"
#include "radix-icons/radix_icon.h"

namespace radix_icons {

// A default svg element whose path is the icon's asset path.
loom::components::Svg radix_icon_svg(RadixIcon icon);
// The same, as an element ready to be added as a child.
loom::element::AnyElement radix_icon_element(RadixIcon icon);

}  // namespace radix_icons
