#pragma once
// Window: the application's side of one open window. Owned by the
// application's window table; reached by its handle through
// App::update_window. Main thread only.

#include <memory>
#include <optional>

#include "loom/util/unique_function.h"
#include "loom/window/window_id.h"
#include "loom/window/window_invalidator.h"

namespace loom::app {
class App;
}
namespace loom::platform {
class PlatformWindow;
}

namespace loom::window {

class Window {
 public:
  explicit Window(AnyWindowHandle handle);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  AnyWindowHandle handle() const { return m_handle; }
  WindowId window_id() const { return m_handle.id; }

  // Marks the window for removal at the end of the current update.
  void remove_window() { m_removed = true; }
  bool removed() const { return m_removed; }

  WindowInvalidator& invalidator() { return m_invalidator; }
  bool refreshing() const { return m_refreshing; }
  void set_refreshing(bool refreshing) { m_refreshing = refreshing; }
  // Marks the window dirty unless it is drawing.
  void request_redraw();

  // Draws a frame: runs the root renderer with the entity map's access
  // record cleared, then links the entities it read to this window.
  void draw(app::App& app);
  // Set by the window's owner: renders the window's content.
  void set_renderer(UniqueFunction<void(Window&, app::App&)> renderer) { m_renderer = std::move(renderer); }
  std::uint64_t draw_count() const { return m_draw_count; }

 private:
  AnyWindowHandle m_handle;
  WindowInvalidator m_invalidator;
  UniqueFunction<void(Window&, app::App&)> m_renderer;
  std::uint64_t m_draw_count { 0 };
  bool m_refreshing { false };
  bool m_removed { false };
};

}  // namespace loom::window
