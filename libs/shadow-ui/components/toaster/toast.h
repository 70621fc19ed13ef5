#pragma once
// The "Shadow UI" toast box: 20 rem wide whatever its content, two fixed
// black outer shadows, 8 px smoothed corners, a 1 px gray step 6 border,
// muted step 2; and its close button, a ghost size-1 button holding the
// lucide "x".

#include "headless/components/toaster/kit_toast.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace shadow_ui::components::toaster {

void fill_toast_box(loom::style::StyleRefinement& r, const theme::Theme& theme);
// Replaces the kit's box list and the close button builder.
void shadow_ui_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& theme);

// The kit's toast entity over a headless toast, dressed by shadow_ui_toast_styles.
struct Toast : headless::components::toaster::KitToast<Toast> {
  static void dress(headless::components::toaster::ToastState& toast, const theme::Theme& theme) {
    shadow_ui_toast_styles(toast, theme);
  }
};

}  // namespace shadow_ui::components::toaster
