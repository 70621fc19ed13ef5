#include "radicle/components/icon/icon.h"

#include <string>

#include "headless/components/kit_style.h"
#include "radix-icons/radix_icon_svg.h"

namespace radicle::components::icon {

namespace ks = headless::components::kit_style;

loom::element::AnyElement radicle_icon(radix_icons::RadixIcon icon, float side, std::optional<color::Hsla> color) {
  auto svg = radix_icons::radix_icon_svg(icon).style([&](loom::style::StyleRefinement& r) {
    r.size.width = ks::px_length(side);
    r.size.height = ks::px_length(side);
    r.flex_shrink = 0;
    if (color) r.text.color = ks::hsla(*color);
  });
  svg.interactivity.bounds_name = std::string(radix_icons::radix_icon_asset_path(icon));
  return std::move(svg).into_element();
}

}  // namespace radicle::components::icon
