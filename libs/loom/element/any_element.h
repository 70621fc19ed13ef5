#pragma once
// AnyElement: the handle of one element of the frame being drawn. The
// element itself lives in the frame's element arena, wrapped in a Drawable
// that records how far it has come through the frame's phases:
//
//   request_layout -> (measure)* -> prepaint -> paint
//
// Each wrong order stops the program with a fixed message. Dropping a
// handle destroys nothing: the arena does that when it is cleared, and a
// handle used after that stops the program.

#include <optional>

#include "loom/arena/arena.h"
#include "loom/focus/focus_handle.h"
#include "loom/geometry/geometry.h"
#include "loom/util/type_id.h"
#include "loom/xtaffy/layout_engine.h"

namespace loom::app {
class App;
}
namespace loom::window {
class Window;
}

namespace loom::element {

using geometry::Bounds;
using geometry::Pixels;
using geometry::Point;
using geometry::Size;
using xtaffy::AvailableSpace;
using xtaffy::LayoutId;

// The operations every Drawable<E> offers behind a handle.
struct DrawableOps {
  TypeId (*type)();
  LayoutId (*request_layout)(void* drawable, window::Window&, app::App&);
  void (*prepaint)(void* drawable, window::Window&, app::App&);
  void (*paint)(void* drawable, window::Window&, app::App&);
  Size<Pixels> (*measure)(void* drawable, Size<AvailableSpace> space, window::Window&, app::App&);
  void* (*inner)(void* drawable);
};

class AnyElement {
 public:
  AnyElement() = default;
  AnyElement(arena::ArenaBox<void> box, const DrawableOps* ops) : m_box(std::move(box)), m_ops(ops) {}

  bool empty() const { return m_ops == nullptr; }
  LayoutId request_layout(window::Window& window, app::App& app);
  // Returns a handle for the window's focus when this element's subtree
  // recorded it, and no earlier element of the frame had.
  std::optional<focus::FocusHandle> prepaint(window::Window& window, app::App& app);
  void paint(window::Window& window, app::App& app);
  Size<Pixels> measure(Size<AvailableSpace> space, window::Window& window, app::App& app);

  // Prepaint with `offset` added to the element offsets.
  void prepaint_at(Point<Pixels> offset, window::Window& window, app::App& app);
  // Measures in `space`, then prepaints at `origin` (a root, a deferred
  // element, an overlay).
  Size<Pixels> layout_as_root(Size<AvailableSpace> space, window::Window& window, app::App& app);
  void prepaint_as_root(Point<Pixels> origin, Size<AvailableSpace> space, window::Window& window, app::App& app);

  // The wrapped element when it is an E.
  TypeId element_type() const { return m_ops->type(); }
  template <class E>
  E* downcast() const {
    return m_ops && m_ops->type() == type_id<E>() ? static_cast<E*>(m_ops->inner(m_box.get())) : nullptr;
  }

 private:
  arena::ArenaBox<void> m_box;
  const DrawableOps* m_ops { nullptr };
};

}  // namespace loom::element
