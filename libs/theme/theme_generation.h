#pragma once
// ThemeGeneration: counts the changes of the Theme one element sees from
// frame to frame (a kit, mode, scheme, scaling or radius switch), so that
// what it measured under another Theme is measured again.
//
//   std::uint64_t generation = kept.generation.next(app.global<theme::Theme>());

#include <cstdint>
#include <optional>

#include "theme/theme.h"

namespace theme {

// Whether two Themes give every look the same: all but the list of schemes
// to choose from.
bool same_look(const Theme& a, const Theme& b);

class ThemeGeneration {
 public:
  // The count, raised when `theme` looks other than the last one seen.
  std::uint64_t next(const Theme& theme);

 private:
  std::optional<Theme> m_last;
  std::uint64_t m_generation { 0 };
};

}  // namespace theme
