#pragma once
// KitToast: what the styled kits' toast entities share: the headless toast
// made with it over the same state, re-rendered whenever that toast
// changes, and dressed with the kit's `Self::dress(ToastState&, const
// theme::Theme&)` at every render, so a mode or scheme switch shows on the
// next frame. The toaster shows the kit's toast in the headless one's place:
//
//   struct Toast : KitToast<Toast> { static void dress(ToastState&, const theme::Theme&); };
//   auto kit = Toast::new_entity(state, app);
//   toaster.update(app, [&](Toaster& t, auto& cx) { t.push_toast(kit.read(app).content, AnyView::from(kit), cx); });

#include "headless/components/kit_content.h"
#include "headless/components/toaster/toast/toast.h"
#include "theme/theme.h"

namespace headless::components::toaster {

template <class Self>
struct KitToast : KitContent<Toast> {
  // Creates the headless toast too (its state's renderer must be set).
  static loom::entity::Entity<Self> new_entity(ToastStateRc state, loom::app::App& app) {
    auto content = Toast::new_entity(std::move(state), app);
    return new_kit_content<Self>(std::move(content), app, [](Self&) {});
  }
  loom::element::AnyElement render(loom::window::Window&, loom::app::App& app) {
    const theme::Theme& theme = app.global<theme::Theme>();
    return render_kit_content(this->content, app, [&](Toast& c) { Self::dress(*c.state->borrow_mut(), theme); });
  }
};

}  // namespace headless::components::toaster
