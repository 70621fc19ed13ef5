#pragma once
// WindowIcon: one caption button of the title bar. It only marks its
// window control area and shows its glyph; the platform's hit test reads
// the area, and the platform minimises, maximises, restores or closes the
// window when a click on it is left to the system.
//
//   row.child(WindowIcon(WindowIconKind::Close).into_element());
//
// The glyphs are the bundled lucide minus, copy, square and x icons drawn
// at 10 px: the system's caption-glyph fonts are not there on Linux.

#include <cstdint>
#include <optional>
#include <string_view>

#include "headless/components/component.h"
#include "loom/window/frame.h"

namespace title_bar::window_button {

enum class WindowIconKind : std::uint8_t { Minimize = 0, Restore = 1, Maximize = 2, Close = 3 };

// "Minimize", "Restore", "Maximize" or "Close": the button's element id.
std::string_view window_icon_name(WindowIconKind kind);
// Min for Minimize, Max for Restore and Maximize, Close for Close.
loom::window::WindowControlArea window_icon_area(WindowIconKind kind);
// The embedded asset of the button's glyph.
std::string_view window_icon_asset_path(WindowIconKind kind);

// Hover and pressed backgrounds, as RGBA bytes: the opaque red of Close,
// a dark tint of about 6 % for the others, about 10 % when pressed.
struct ByteRgba {
  std::uint8_t r, g, b, a;
};
inline constexpr ByteRgba kCloseHover {232, 17, 32, 255};
inline constexpr ByteRgba kHover {32, 16, 0, 16};
inline constexpr ByteRgba kPressed {31, 21, 0, 25};

class WindowIcon : public headless::components::Component<WindowIcon> {
 public:
  explicit WindowIcon(WindowIconKind kind) : m_kind(kind) {}

  WindowIconKind kind() const { return m_kind; }
  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  WindowIconKind m_kind;
};

}  // namespace title_bar::window_button
