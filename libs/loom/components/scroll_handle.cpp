/*
 * Stores the new position in the offset cell that copies of the handle share, so each of them
 * reads it.
 */
#include "loom/components/scroll_handle.h"

#include "xlog/xlog.h"

namespace loom::components {

void ScrollHandle::set_offset(Point<Pixels> position) {
  XLOG_DEBUG("loom::components::scroll::scroll_handle", "set_offset, position={},{}", position.x.value, position.y.value);
  *m_state->offset = position;
}

}  // namespace loom::components
