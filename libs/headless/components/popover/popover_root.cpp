/*
 * Carries a popover from opening to close on the window's side, whatever the content type. Opening
 * remembers the focused element, subscribes to the content's renderer, adds the overlay to the
 * window root and defers the focus move. On DismissCompleted the subscription undoes this: it
 * restores the focus and removes the overlays kept under the root's path.
 */
#include "headless/components/popover/popover_root.h"

#include "loom/components/window/window_root.h"

namespace headless::components::popover {

namespace {
constexpr const char* kElementTarget = "headless::components::popover::popover_root::xelement";
}

PlacementRecord PopoverRootRenderer::placement_rc() {
  if (!placement) placement = new_placement_record(anchor_settings.value_or(PopoverAnchor {}));
  return *placement;
}

void record_popover_trigger_bounds(const loom::entity::Entity<PopoverRootRenderer>& renderer,
                                   const loom::geometry::Bounds<loom::geometry::Pixels>& bounds, loom::app::App& app) {
  XLOG_DEBUG(kElementTarget, "prepaint, popover_trigger_bounds=Bounds {{ origin: ({}, {}), size: ({}, {}) }}",
             bounds.origin.x.value, bounds.origin.y.value, bounds.size.width.value, bounds.size.height.value);
  // Only the shared record is carried out of the update, so the entity is no longer being updated
  // when the record is borrowed.
  auto record = renderer.update(app, [](PopoverRootRenderer& r, auto&) { return r.placement_rc(); });
  record->borrow_mut()->component_bounds = bounds;
}

namespace detail {

void open_content(loom::components::AnyView view, const PopoverContentStateRc& state,
                  const loom::element::GlobalElementId& root_path, loom::window::Window& window, loom::app::App& app) {
  // Read before the content takes the focus; afterwards it would name the content, and closing
  // could not return the focus to where it was.
  std::optional<loom::focus::FocusHandle> previous =
      loom::focus::FocusHandle::for_optional_id(window.focused(), app.focus_map());
  loom::focus::FocusHandle content_focus = state->borrow_mut()->focus_handle;
  auto renderer = expect_root_handle(state).upgrade();
  // Without a renderer nothing could report the end, so the function leaves before any overlay or
  // focus change is made.
  if (!renderer) return;

  const auto handle = window.handle();
  // NOTE: one opening ends once: a content that reports its end again, or
  // is opened anew by a builder that keeps it, does not move the focus or
  // touch the overlays a second time through this subscription.
  auto ended = std::make_shared<bool>(false);
  app.subscribe<PopoverContentRenderer, PopoverEvent>(
         *renderer,
         [handle, root_path, previous, ended](loom::entity::Entity<PopoverContentRenderer>, const PopoverEvent& event,
                                              loom::app::App& app) {
           if (*ended) return;
           loom::window::Window* w = app.find_window(handle.id);
           if (!w) {
             XLOG_ERROR(kRootLikeTarget, "window is released");
             *ended = true;
             return;
           }
           // Dismiss arrives here too and has no effect, so the overlay stays while the content
           // runs its exit.
           if (!event.is(PopoverEvent::Kind::DismissCompleted)) return;
           *ended = true;
           XLOG_DEBUG(kRootLikeTarget, "on completed dismiss");
           XLOG_DEBUG(kRootLikeTarget, "unique_element_id={}", root_path.debug());
           // Nothing had the focus before opening, so it is cleared rather than left on the
           // content being removed.
           if (!previous) {
             w->blur();
             w->request_redraw();
           } else {
             XLOG_DEBUG(kRootLikeTarget, "focus on previous element");
             XLOG_DEBUG(kRootLikeTarget, "focus_handle={}", previous->id().debug());
             w->focus(*previous, app);
           }
           loom::components::window_root::root_entity(*w).update(
               app, [&](loom::components::window_root::WindowRoot& root, auto& cx) {
                 root.remove_overlays(root_path);
                 cx.notify();
               });
         })
      .detach();

  loom::components::window_root::root_entity(window).update(
      app, [&](loom::components::window_root::WindowRoot& root, auto& cx) {
        root.add_overlay(root_path, std::move(view));
        cx.notify();
      });

  // The window is looked up again by its handle because it may have closed before the deferred
  // call runs; `previous` is captured for the log line only.
  app.defer([handle, previous, content_focus](loom::app::App& app) {
    loom::window::Window* w = app.find_window(handle.id);
    if (!w) {
      XLOG_ERROR(kRootLikeTarget, "window is released");
      return;
    }
    XLOG_DEBUG(kRootLikeTarget, "focus_handle={}", previous ? previous->id().debug() : std::string("None"));
    XLOG_DEBUG(kRootLikeTarget, "new_focus_handle={}", content_focus.id().debug());
    w->focus(content_focus, app);
  });
  window.request_redraw();
}

}  // namespace detail

}  // namespace headless::components::popover
