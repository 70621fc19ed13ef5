#pragma once
// The "Radicle" toast box: 20 rem wide, 0.5 rem × 1 rem padding, 8 px
// corners, a 1 px border in the inherited colour, the panel background,
// shadow level 3; and its close button, a ghost size-1 button holding the
// radix cross.

#include "headless/components/toaster/kit_toast.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace radicle::components::toaster {

void fill_toast_box(loom::style::StyleRefinement& r, const theme::Theme& theme);
// Replaces the kit's box list and the close button builder.
void radicle_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& theme);

// The kit's toast entity over a headless toast, dressed by radicle_toast_styles.
struct Toast : headless::components::toaster::KitToast<Toast> {
  static void dress(headless::components::toaster::ToastState& toast, const theme::Theme& theme) {
    radicle_toast_styles(toast, theme);
  }
};

}  // namespace radicle::components::toaster
