#include "loom/asset/poll_asset.h"

namespace loom::asset {

void notify_view_next_frame(const app::AsyncWindowContext& cx, std::optional<entity::EntityId> view) {
  // The app or the window may be gone by now; then nothing happens.
  (void)cx.update([view](window::Window& window, app::App&) {
    window.on_next_frame([view](window::Window& w, app::App& app) {
      if (view) {
        app.notify(*view);
      } else {
        w.request_redraw();
      }
    });
  });
}

}  // namespace loom::asset
