#pragma once
// The debug form of optional indices in log lines: "Some(3)" or "None".

#include <cstddef>
#include <optional>
#include <string>

namespace headless::components::popover {

inline std::string debug_index(const std::optional<std::size_t>& index) {
  return index ? "Some(" + std::to_string(*index) + ")" : std::string("None");
}

}  // namespace headless::components::popover
