/*
 * Forwards each phase to the drawable in the arena through its operations table, adding focus
 * detection around prepaint and the offset or measuring that roots and shifted elements need.
 */
#include "loom/element/any_element.h"

#include "loom/app/app.h"
#include "loom/window/window.h"

namespace loom::element {

LayoutId AnyElement::request_layout(window::Window& window, app::App& app) {
  return m_ops->request_layout(m_box.get(), window, app);
}

std::optional<focus::FocusHandle> AnyElement::prepaint(window::Window& window, app::App& app) {
  void* drawable = m_box.get();
  // The focus belongs to the whole frame, so it is sampled before the call: only a change from
  // none to some can be credited to this subtree.
  bool had_focus = window.next_frame_focus().has_value();
  m_ops->prepaint(drawable, window, app);
  if (had_focus) return std::nullopt;
  auto focus = window.next_frame_focus();
  if (!focus) return std::nullopt;
  return focus::FocusHandle::for_id(*focus, app.focus_map());
}

void AnyElement::paint(window::Window& window, app::App& app) { m_ops->paint(m_box.get(), window, app); }

Size<Pixels> AnyElement::measure(Size<AvailableSpace> space, window::Window& window, app::App& app) {
  return m_ops->measure(m_box.get(), space, window, app);
}

void AnyElement::prepaint_at(Point<Pixels> offset, window::Window& window, app::App& app) {
  window.with_element_offset(offset, [&] { (void)prepaint(window, app); });
}

Size<Pixels> AnyElement::layout_as_root(Size<AvailableSpace> space, window::Window& window, app::App& app) {
  return measure(space, window, app);
}

// Measuring comes first because it requests layout if that has not happened and computes the
// bounds that prepaint reads; the returned size is not needed.
void AnyElement::prepaint_as_root(Point<Pixels> origin, Size<AvailableSpace> space, window::Window& window,
                                  app::App& app) {
  (void)measure(space, window, app);
  window.with_absolute_element_offset(origin, [&] { (void)prepaint(window, app); });
}

}  // namespace loom::element
