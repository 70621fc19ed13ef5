/*
 * Looks up an icon's svg and asset path from the same enum value, so the two agree, and passes
 * them to the shared icon builder.
 */
#include "radicle/components/icon/icon.h"

#include "headless/components/kit_style.h"
#include "radix-icons/radix_icon_svg.h"

namespace radicle::components::icon {

namespace ks = headless::components::kit_style;

loom::element::AnyElement radicle_icon(radix_icons::RadixIcon icon, float side, std::optional<color::Hsla> color) {
  return ks::kit_icon(radix_icons::radix_icon_svg(icon), radix_icons::radix_icon_asset_path(icon), side, color).into_element();
}

}  // namespace radicle::components::icon
