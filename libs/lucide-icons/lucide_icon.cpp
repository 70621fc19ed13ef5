/*
 * Looks up an icon's asset path in a table indexed by the enum's value and cuts the name out of
 * it.
 */
#include "lucide-icons/lucide_icon.h"

#include <array>

namespace lucide_icons {

namespace xpaths {
extern const std::array<std::string_view, kLucideIconCount> kPaths;
}

std::string_view lucide_icon_asset_path(LucideIcon icon) { return xpaths::kPaths[static_cast<std::size_t>(icon)]; }

std::string_view lucide_icon_name(LucideIcon icon) {
  constexpr std::string_view kPrefix = "lucide-icons/";
  std::string_view path = lucide_icon_asset_path(icon);
  // The 4 is the length of ".svg": "lucide-icons/check.svg" is 22 long, and 22 - 13 - 4 leaves the
  // 5 of "check".
  return path.substr(kPrefix.size(), path.size() - kPrefix.size() - 4);
}

}  // namespace lucide_icons
