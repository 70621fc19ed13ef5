#pragma once
// The role a component plays; both kits look their colours up by it.

#include <cstdint>
#include <string_view>

namespace theme {

enum class ColorRole : std::uint8_t { Primary = 0, Secondary = 1, Muted = 2, Link = 3, Success = 4, Warning = 5, Danger = 6 };

// "Primary", "Secondary", "Muted", "Link", "Success", "Warning", "Danger".
std::string_view color_role_name(ColorRole role);

}  // namespace theme
