#pragma once
// The radix icon set: one variant per SVG file the set ships, numbered in
// ascending byte order of the file names, each naming its embedded asset.
//
//   radix_icons::radix_icon_asset_path(radix_icons::RadixIcon::Check);  // "radix-icons/check.svg"

#include <string_view>

#include "radix-icons/radix_icon_enum.h"

namespace radix_icons {

// The asset path: "radix-icons/", the icon's name and ".svg"; a static text.
std::string_view radix_icon_asset_path(RadixIcon icon);
// The icon's name, the file name without ".svg".
std::string_view radix_icon_name(RadixIcon icon);

}  // namespace radix_icons
