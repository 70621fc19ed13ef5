#pragma once
// The corner kinds of styled components; the Theme turns them into pixels
// for the active kit.

#include <cstdint>

namespace theme {

// Custom uses the value passed with it; theme default the Theme's own kind.
enum class RadiusKind : std::uint8_t { None = 0, Small = 1, Medium = 2, Large = 3, Full = 4, Custom = 5, ThemeDefault = 6 };

}  // namespace theme
