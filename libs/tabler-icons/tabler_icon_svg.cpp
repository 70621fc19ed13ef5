/*
 * Wraps an icon's asset path in an svg element; the path is static text, as from_static expects.
 */
#include "tabler-icons/tabler_icon_svg.h"

namespace tabler_icons {

loom::element::AnyElement tabler_icon_element(TablerIcon icon) {
  return loom::components::svg().with_path(xstd::SharedString::from_static(tabler_icon_asset_path(icon))).into_element();
}

}  // namespace tabler_icons
