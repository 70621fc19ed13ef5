/*
 * Looks up an icon's svg and its asset path and hands both, with the side and colour, to the
 * shared kit_icon.
 */
#include "shadow-ui/components/icon/icon.h"

#include "headless/components/kit_style.h"
#include "lucide-icons/lucide_icon_svg.h"

namespace shadow_ui::components::icon {

namespace ks = headless::components::kit_style;

loom::components::Svg lucide_icon(lucide_icons::LucideIcon icon, float side, std::optional<color::Hsla> color) {
  return ks::kit_icon(lucide_icons::lucide_icon_svg(icon), lucide_icons::lucide_icon_asset_path(icon), side, color);
}

}  // namespace shadow_ui::components::icon
