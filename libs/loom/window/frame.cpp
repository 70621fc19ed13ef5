/*
 * Empties one frame's lists and maps in place and resets its focus and tab stops, so that a draw
 * can fill the same object again.
 */
#include "loom/window/frame.h"

namespace loom::window {

void Frame::clear() {
  accessed_element_states.clear();
  mouse_listeners.clear();
  dispatch_tree.clear();
  scene.clear();
  hitboxes.clear();
  window_control_areas.clear();
  deferred_draws.clear();
  input_handlers.clear();
  tooltip_requests.clear();
  cursor_requests.clear();
  tab_stops = focus::TabStops();
  focus.reset();
  if (!named_bounds.empty()) named_bounds.clear();
  if (!bounds_lists.empty()) bounds_lists.clear();
}

}  // namespace loom::window
