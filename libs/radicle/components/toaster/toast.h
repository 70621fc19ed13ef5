#pragma once
// The "Radicle" toast box: 20 rem wide, 0.5 rem × 1 rem padding, 8 px
// corners, a 1 px border in the inherited colour, the panel background,
// shadow level 3; and its close button, a ghost size-1 button holding the
// radix cross.

#include "headless/components/toaster/toast/toast.h"
#include "loom/style/style.h"
#include "theme/theme.h"
#include "headless/components/kit_content.h"

namespace radicle::components::toaster {

void fill_toast_box(loom::style::StyleRefinement& r, const theme::Theme& theme);
// Replaces the kit's box list and the close button builder.
void radicle_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& theme);

// The kit's toast entity, made together with the headless toast, which it
// dresses at each render; the toaster shows it in the headless toast's
// place (`push_toast(toast.content, AnyView::from(kit), cx)`).
struct Toast : headless::components::KitContent<headless::components::toaster::Toast> {
  // Creates the headless toast too (its state's renderer must be set).
  static loom::entity::Entity<Toast> new_entity(headless::components::toaster::ToastStateRc state, loom::app::App& app);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace radicle::components::toaster
