/*
 * Builds a toast in both kits over one shared state cell and shows the one whose kit was current
 * when it was made. Text, duration and the element hook are written to that cell, so they apply
 * whichever kit is shown. push_toast gives the toaster the shown kit's headless toast together
 * with a view of the outer Toast. The last two functions supply the text and the click of the
 * update toast.
 */
#include "quorvel-ui/components/toaster/toast.h"

#include "xstd/uuid.h"
#include "headless/components/motion/motion_value/motion_value.h"
#include "loom/components/any_view_render.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/kit.h"
#include "xupdate/semantic_version.h"

namespace quorvel_ui::components::toaster::toast {

loom::entity::Entity<Toast> Toast::new_entity(loom::app::App& app) {
  auto state = headless::components::SharedCell<ht::ToastState>::make();
  {
    // The inner scope ends this mutable borrow before the cell is handed to the two kits' toasts,
    // so they are free to borrow it.
    auto s = state->borrow_mut();
    s->event_target.set(app.new_entity<ht::ToastElementRenderer>([](auto&) { return ht::ToastElementRenderer {}; }));
    s->motion_value.set(app.new_entity<headless::components::motion::MotionValue>([](auto&) {
      return headless::components::motion::MotionValue(0, headless::components::motion::ease_in_out_tween(0.15f));
    }));
    // A random id keeps toasts with the same text apart.
    s->toast_id = loom::element::ElementId::name(xstd::SharedString(xstd::random_uuid_v4()));
    // NOTE: the errors and notices of the application stay until closed
    // unless their maker gives them a duration.
    s->duration = std::nullopt;
  }
  auto radicle_toast = radicle::components::toaster::Toast::new_entity(state, app);
  auto shadow_ui_toast = shadow_ui::components::toaster::Toast::new_entity(state, app);
  // The kit is read once, here; render and shown_toast go by this stored flag and not by the
  // Theme.
  const bool shadow = shadow_ui_kit(app);
  return app.new_entity<Toast>([&](auto&) {
    return Toast {state, std::move(radicle_toast), std::move(shadow_ui_toast), shadow, std::nullopt};
  });
}

void Toast::set_text(xstd::SharedString t) {
  // Copied first, because the closure below takes t by move. The closure draws its own string, so
  // assigning the text field directly would not change what is shown.
  text = t;
  state->borrow_mut()->content = std::make_shared<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>(
      [t = std::move(t)](loom::window::Window&, loom::app::App&) { return loom::text::span(t); });
}

void Toast::set_element_hook(std::function<loom::components::Div(loom::components::Div)> hook) {
  // An empty hook is stored as a null pointer, since a pointer to an empty std::function would
  // look set and throw when called.
  state->borrow_mut()->final_wrapper = hook ? std::make_shared<const std::function<loom::components::Div(loom::components::Div)>>(std::move(hook)) : nullptr;
}

loom::entity::Entity<ht::Toast> Toast::shown_toast(loom::app::App& app) const {
  return shows_shadow_ui ? shadow_ui.read(app).content : radicle.read(app).content;
}

loom::element::AnyElement Toast::render(loom::window::Window&, loom::app::App&) {
  if (shows_shadow_ui) return loom::components::AnyView::from(shadow_ui).into_element();
  return loom::components::AnyView::from(radicle).into_element();
}

void toast_set_no_duration(const loom::entity::Entity<Toast>& toast, loom::app::App& app) {
  toast.update(app, [](Toast& t, auto&) { t.state->borrow_mut()->duration.reset(); });
}

void push_toast(const loom::entity::Entity<ht::Toaster>& toaster, const loom::entity::Entity<Toast>& toast, loom::app::App& app) {
  // The headless toast is picked before the toaster's update begins, and the view passed with it
  // is the outer Toast, whose render chooses the same kit.
  auto shown = toast.read(app).shown_toast(app);
  toaster.update(app, [&](ht::Toaster& t, loom::app::Context<ht::Toaster>& cx) {
    t.push_toast(shown, loom::components::AnyView::from(toast), cx);
  });
}

xstd::SharedString update_toast_text(const xupdate::SemanticVersion& version) {
  // Version 1.4.0 reads "Click to update to v1.4.0".
  return xstd::SharedString("Click to update to v" + version.to_string());
}

// Takes and returns a Div, so it can be passed to Toast::set_element_hook as it is.
loom::components::Div restart_on_click(loom::components::Div div) {
  div.interactivity.bounds_name = "update_toast";
  return std::move(div)
      .with_id(loom::element::ElementId::name("Toast"))
      .on_click([](const loom::components::ClickEvent&, loom::window::Window&, loom::app::App& app) { app.restart(); });
}

}  // namespace quorvel_ui::components::toaster::toast
