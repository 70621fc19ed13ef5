/*
 * Defers one pass over the windows open when it runs; a window that fails to update is skipped.
 */
#include "loom/app/redraw_windows.h"

#include "loom/app/app.h"

namespace loom::app {

void defer_redraw_all_windows(App& app) {
  app.defer([](App& app) {
    for (const auto& handle : app.window_handles()) {
      (void)app.update_window(handle, [](window::Window& w, App&) { w.request_redraw(); });
    }
  });
}

}  // namespace loom::app
