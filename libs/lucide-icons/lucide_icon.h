#pragma once
// The lucide icon set: one variant per SVG file the set ships, numbered in
// ascending byte order of the file names, each naming its embedded asset.
//
//   lucide_icons::lucide_icon_asset_path(lucide_icons::LucideIcon::Check);  // "lucide-icons/check.svg"

#include <string_view>

#include "lucide-icons/lucide_icon_enum.h"

namespace lucide_icons {

// The asset path: "lucide-icons/", the icon's name and ".svg"; a static text.
std::string_view lucide_icon_asset_path(LucideIcon icon);
// The icon's name, the file name without ".svg".
std::string_view lucide_icon_name(LucideIcon icon);

}  // namespace lucide_icons
