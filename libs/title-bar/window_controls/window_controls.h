#pragma once
// WindowControls: the row of caption buttons at the right of the title
// bar: minimise, then restore while the window is maximised (maximise
// otherwise), then close.
//
//   bar.child(WindowControls().into_element());

#include <optional>

#include "headless/components/component.h"

namespace title_bar::window_controls {

class WindowControls : public headless::components::Component<WindowControls> {
 public:
  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// Whether the platform window reports itself maximised or fullscreen.
bool window_is_maximized(const loom::window::Window& window);
bool window_is_fullscreen(const loom::window::Window& window);

}  // namespace title_bar::window_controls
