#pragma once
// The "Shadow UI" toast box: 20 rem wide whatever its content, two fixed
// black outer shadows, 8 px smoothed corners, a 1 px gray step 6 border,
// muted step 2; and its close button, a ghost size-1 button holding the
// lucide "x".

#include "headless/components/kit_content.h"
#include "headless/components/toaster/toast/toast.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace shadow_ui::components::toaster {

void fill_toast_box(loom::style::StyleRefinement& r, const theme::Theme& theme);
// Replaces the kit's box list and the close button builder.
void shadow_ui_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& theme);

// The kit's toast entity, made together with the headless toast, which it
// dresses at each render; the toaster shows it in the headless toast's
// place (`push_toast(toast.content, AnyView::from(kit), cx)`).
struct Toast : headless::components::KitContent<headless::components::toaster::Toast> {
  // Creates the headless toast too (its state's renderer must be set).
  static loom::entity::Entity<Toast> new_entity(headless::components::toaster::ToastStateRc state, loom::app::App& app);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace shadow_ui::components::toaster
