/*
 * Finds an icon's path in a table indexed by the enum value, and cuts the icon's name out of that
 * path.
 */
#include "tabler-icons/tabler_icon.h"

#include <array>

namespace tabler_icons {

namespace xpaths {
extern const std::array<std::string_view, kTablerIconCount> kPaths;
}

std::string_view tabler_icon_asset_path(TablerIcon icon) { return xpaths::kPaths[static_cast<std::size_t>(icon)]; }

std::string_view tabler_icon_name(TablerIcon icon) {
  constexpr std::string_view kPrefix = "tabler-icons/";
  std::string_view path = tabler_icon_asset_path(icon);
  // Drops the 13 characters of the prefix and the 4 of ".svg": "tabler-icons/check.svg" has 22,
  // which leaves the 5 of "check".
  return path.substr(kPrefix.size(), path.size() - kPrefix.size() - 4);
}

}  // namespace tabler_icons
