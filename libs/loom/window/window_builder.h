#pragma once
// WindowBuilder: the options for opening a window. Start from the
// defaults, change fields, and hand it to App::open_window (now) or
// App::queue_window_open (when the current update ends).

#include <optional>
#include <string>

#include "loom/platform/platform_window.h"
#include "loom/util/type_id.h"
#include "xstd/unique_function.h"
#include "loom/window/window.h"

namespace loom::window {

struct WindowBuilder {
  std::optional<platform::TitlebarOptions> titlebar = platform::TitlebarOptions {};
  std::optional<platform::WindowBounds> window_bounds;
  bool is_focused { true };
  bool is_visible { true };
  platform::WindowKind window_kind { platform::WindowKind::Normal };
  bool is_movable { true };
  bool is_movable_by_window_background { false };
  bool is_resizable { true };
  bool is_minimizable { true };
  std::optional<platform::DisplayId> display_id;
  platform::WindowBackgroundAppearance window_background { platform::WindowBackgroundAppearance::Opaque };
  std::optional<geometry::Size<geometry::Pixels>> min_window_size;
  std::optional<platform::WindowDecorations> window_decorations;
  float rem_size { 16.0f };
  TypeId root_view_type {};
  // Builds the root view: the renderer of the window's content.
  xstd::UniqueFunction<Window::Renderer(Window&, app::App&)> build_root_view;

  // "WindowBuilder { window_bounds: ..., ... }" (the twelve placement and
  // style fields).
  std::string debug() const;
};

}  // namespace loom::window
