#pragma once
// The tabler icon set: one variant per SVG file the set ships, numbered in
// ascending byte order of the file names, each naming its embedded asset.
//
//   tabler_icons::tabler_icon_asset_path(tabler_icons::TablerIcon::Check);  // "tabler-icons/check.svg"

#include <string_view>

#include "tabler-icons/tabler_icon_enum.h"

namespace tabler_icons {

// The asset path: "tabler-icons/", the icon's name and ".svg"; a static text.
std::string_view tabler_icon_asset_path(TablerIcon icon);
// The icon's name, the file name without ".svg".
std::string_view tabler_icon_name(TablerIcon icon);

}  // namespace tabler_icons
