/*
 * Builds svg elements from icon asset paths; from_static relies on those paths being static text.
 */
#include "radix-icons/radix_icon_svg.h"

namespace radix_icons {

loom::components::Svg radix_icon_svg(RadixIcon icon) {
  return loom::components::svg().with_path(xstd::SharedString::from_static(radix_icon_asset_path(icon)));
}

loom::element::AnyElement radix_icon_element(RadixIcon icon) { return radix_icon_svg(icon).into_element(); }

}  // namespace radix_icons
