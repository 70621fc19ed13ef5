#pragma once
// ThemeGeneration: counts the changes of the Theme one element sees from
// frame to frame (a kit, mode, scheme, scaling or radius switch), so that
// what it measured under another Theme is measured again.
//
//   std::uint64_t generation =
//       kept.generation.next(app.global<theme::Theme>(), app.global_revision<theme::Theme>());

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
  // The same, where `revision` is the Theme global's revision: while it
  // stays, the Theme does, and the comparison is skipped.
  std::uint64_t next(const Theme& theme, std::uint64_t revision);

 private:
  std::optional<Theme> m_last;
  std::uint64_t m_generation { 0 };
  std::uint64_t m_revision { 0 };
};

}  // namespace theme
