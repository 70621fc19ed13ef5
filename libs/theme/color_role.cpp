/*
 * Gives each role its fixed name; a number outside 0 to 6 cast to the enum matches no case and
 * yields "Unknown".
 */
#include "theme/color_role.h"

namespace theme {

std::string_view color_role_name(ColorRole role) {
  switch (role) {
    case ColorRole::Primary: return "Primary";
    case ColorRole::Secondary: return "Secondary";
    case ColorRole::Muted: return "Muted";
    case ColorRole::Link: return "Link";
    case ColorRole::Success: return "Success";
    case ColorRole::Warning: return "Warning";
    case ColorRole::Danger: return "Danger";
  }
  return "Unknown";
}

}  // namespace theme
