/*
 * Looks up icon paths in a table indexed by the enum's value, which must be below kRadixIconCount.
 */
#include "radix-icons/radix_icon.h"

#include <array>

namespace radix_icons {

namespace xpaths {
extern const std::array<std::string_view, kRadixIconCount> kPaths;
}

std::string_view radix_icon_asset_path(RadixIcon icon) { return xpaths::kPaths[static_cast<std::size_t>(icon)]; }

std::string_view radix_icon_name(RadixIcon icon) {
  constexpr std::string_view kPrefix = "radix-icons/";
  std::string_view path = radix_icon_asset_path(icon);
  // The 4 is the length of ".svg": "radix-icons/check.svg" gives 21 - 12 - 4 = 5, "check".
  return path.substr(kPrefix.size(), path.size() - kPrefix.size() - 4);
}

}  // namespace radix_icons
