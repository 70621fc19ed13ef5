#pragma once
// The generated path table behind bundled_icons.h (its data lies beside it,
// in the same order).

#include <array>
#include <string_view>
#include <vector>

namespace bundled_icons {

const std::array<std::vector<std::string_view>, 4>& icon_paths();

}  // namespace bundled_icons
