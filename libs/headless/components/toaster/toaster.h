#pragma once
// Toaster: a window's stack of transient notifications. Code of the window
// pushes Toast entities into it; its view shows the five newest in a
// column pinned to one of six places of the window, drawn after the rest
// of the frame, starts a dismissal timer for each toast with a duration,
// and forgets a toast once it reports that its exit has ended.
//
//   auto toaster = Toaster::new_entity(ToastPlacement::TopRight, app);
//   toaster.update(app, [&](Toaster& t, auto& cx) { t.push_toast(toast, cx); });
//   // A kit's toast over the same headless toast is shown in its place:
//   toaster.update(app, [&](Toaster& t, auto& cx) { t.push_toast(kit.read(app).content, AnyView::from(kit), cx); });
//   root.child(AnyView::from(toaster).into_element());

#include <cstdint>
#include <vector>

#include "headless/components/toaster/toast/toast.h"
#include "loom/components/any_view.h"

namespace headless::components::toaster {

enum class ToastPlacement : std::uint8_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  BottomRight = 3,
  BottomCenter = 4,
  BottomLeft = 5,
};

// One pushed toast: the headless toast whose state the toaster reads and
// writes, and the view it shows for it (the toast's own, or a styled kit's
// toast that dresses it).
struct ToastEntry {
  loom::entity::Entity<Toast> toast;
  loom::components::AnyView view;
};

// The toasts in push order, oldest first.
struct ToastList {
  std::vector<ToastEntry> toasts;
};

struct Toaster {
  loom::entity::Entity<ToastList> toasts;
  ToastPlacement placement { ToastPlacement::TopRight };

  static loom::entity::Entity<Toaster> new_entity(ToastPlacement placement, loom::app::App& app);
  // Takes a fully configured toast: sets its position, starts its timer
  // when it has a duration, appends it and listens for its end.
  void push_toast(const loom::entity::Entity<Toast>& toast, loom::app::Context<Toaster>& cx);
  // The same, showing `view` in the toast's row.
  void push_toast(const loom::entity::Entity<Toast>& toast, loom::components::AnyView view,
                  loom::app::Context<Toaster>& cx);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

inline constexpr std::size_t kShownToasts = 5;

}  // namespace headless::components::toaster
