/*
 * Renders the placement and style options of a WindowBuilder as one line of text. Two switches map
 * enum values to names, and debug() appends field after field in a fixed order, writing an
 * optional as Some(...) or None. The title bar, rem size, root view type and root view builder do
 * not appear in the text, so two builders that differ only there print alike.
 */
#include "loom/window/window_builder.h"

namespace loom::window {

namespace {
const char* kind_name(platform::WindowKind kind) {
  switch (kind) {
    case platform::WindowKind::Normal: return "Normal";
    case platform::WindowKind::PopUp: return "PopUp";
    case platform::WindowKind::Floating: return "Floating";
    case platform::WindowKind::Dialog: return "Dialog";
  }
  // Reached only when kind matches none of the cases; such a value prints as Normal instead of
  // leaving the function without a result.
  return "Normal";
}
const char* background_name(platform::WindowBackgroundAppearance a) {
  switch (a) {
    case platform::WindowBackgroundAppearance::Opaque: return "Opaque";
    case platform::WindowBackgroundAppearance::Transparent: return "Transparent";
    case platform::WindowBackgroundAppearance::Blurred: return "Blurred";
    case platform::WindowBackgroundAppearance::MicaBackdrop: return "MicaBackdrop";
    case platform::WindowBackgroundAppearance::MicaAltBackdrop: return "MicaAltBackdrop";
  }
  return "Opaque";
}
const char* yes(bool b) { return b ? "true" : "false"; }
}  // namespace

std::string WindowBuilder::debug() const {
  std::string out = "WindowBuilder { window_bounds: ";
  out += window_bounds ? "Some(" + window_bounds->debug() + ")" : "None";
  out += std::string(", is_focused: ") + yes(is_focused);
  out += std::string(", is_visible: ") + yes(is_visible);
  out += std::string(", window_kind: ") + kind_name(window_kind);
  out += std::string(", is_movable: ") + yes(is_movable);
  out += std::string(", is_movable_by_window_background: ") + yes(is_movable_by_window_background);
  out += std::string(", is_resizable: ") + yes(is_resizable);
  out += std::string(", is_minimizable: ") + yes(is_minimizable);
  out += ", display_id: " + (display_id ? "Some(" + display_id->debug() + ")" : std::string("None"));
  out += std::string(", window_background: ") + background_name(window_background);
  out += ", min_window_size: " +
         (min_window_size ? "Some(Size { " + min_window_size->width.fmt_debug() + " × " +
                                min_window_size->height.fmt_debug() + " })"
                          : std::string("None"));
  out += ", window_decorations: ";
  // Only Server is tested for, so a set value other than Server prints as Some(Client).
  out += window_decorations ? (*window_decorations == platform::WindowDecorations::Server ? "Some(Server)" : "Some(Client)")
                            : "None";
  out += " }";
  return out;
}

}  // namespace loom::window
