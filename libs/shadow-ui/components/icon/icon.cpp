#include "shadow-ui/components/icon/icon.h"

#include <string>

#include "headless/components/kit_style.h"
#include "lucide-icons/lucide_icon_svg.h"

namespace shadow_ui::components::icon {

namespace ks = headless::components::kit_style;

loom::components::Svg lucide_icon(lucide_icons::LucideIcon icon, float side, std::optional<color::Hsla> color) {
  loom::components::Svg svg = lucide_icons::lucide_icon_svg(icon);
  svg.interactivity.bounds_name = std::string(lucide_icons::lucide_icon_asset_path(icon));
  auto& s = *svg.interactivity.base_style;
  s.size.width = ks::px_length(side);
  s.size.height = ks::px_length(side);
  s.flex_shrink = 0;
  if (color) s.text.color = ks::hsla(*color);
  return svg;
}

}  // namespace shadow_ui::components::icon
