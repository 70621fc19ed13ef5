/*
 * Turns each mode into the fixed label that the fmt formatters print.
 */
#include "xstd/theme_mode.h"

namespace xstd {

std::string_view theme_mode_fmt(AppThemeMode mode) {
  switch (mode) {
    case AppThemeMode::Light: return "Light";
    case AppThemeMode::Dark: return "Dark";
    case AppThemeMode::System: return "System";
  }
  // Reached only by a value outside the enumerators.
  return "System";
}

std::string_view theme_mode_fmt(ThemeMode mode) { return mode == ThemeMode::Dark ? "Dark" : "Light"; }

}  // namespace xstd
