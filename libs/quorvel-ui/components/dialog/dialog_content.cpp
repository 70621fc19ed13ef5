/*
 * Builds the application's modal dialog and the pieces its body is made of. The entity and the
 * headless dialog share one state cell: the setters write width and body into it, and render()
 * writes the panel's styles there on each pass. The section helpers restyle a div they are given
 * and return it. The buttons close the dialog by emitting a dismiss event on a weak renderer
 * handle, the kind dismiss_target() returns.
 */
#include "quorvel-ui/components/dialog/dialog_content.h"

#include "loom/components/any_view_render.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/dialog/dialog_content.h"
#include "shadow-ui/components/form/form.h"

namespace quorvel_ui::components::dialog {

namespace hd = headless::components::dialog;
namespace hp = headless::components::popover;

loom::entity::Entity<DialogContent> DialogContent::new_entity(loom::app::App& app) {
  // The member pointer tells the helper which field of the new entity is to hold the shared state
  // cell, the one the setters borrow later.
  return popover::new_kit_switched_content<DialogContent, hd::DialogContent>(
      headless::components::SharedCell<hd::DialogState>::make(), &DialogContent::dialog, app);
}

void DialogContent::set_width(loom::geometry::DefiniteLength width) { dialog->borrow_mut()->width = width; }

void DialogContent::set_body(std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)> body) {
  // An empty function is stored as a null pointer, so a reader of the state has to test only the
  // pointer and never calls an empty function.
  dialog->borrow_mut()->body = body ? std::make_shared<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>(std::move(body))
                                    : nullptr;
}

loom::entity::WeakEntity<hp::PopoverContentRenderer> DialogContent::dismiss_target() const { return hp::expect_root_handle(popover); }

loom::element::AnyElement DialogContent::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  return popover::render_kit_switched(*this, app, [&](hd::DialogContent& c, auto&& caller_first) {
    auto d = hd::dialog_content_state_mut(c);
    // NOTE: both kits show the "Radicle" panel.
    radicle::components::dialog::radicle_dialog_content_styles(*d, size, theme);
    // Comes after the panel's styles, so it is handed a content style that already holds them.
    caller_first(d->content_style);
  });
}

loom::components::Div dialog_top_section(loom::components::Div div, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  auto& s = *div.interactivity.base_style;
  // The style is moved through the kit's function and assigned back, so whatever the div already
  // carried reaches that function. Only the chosen branch runs, so the style is moved once.
  s = shadow_ui_kit(t) ? shadow_ui::components::form::shadow_ui_dialog_title(std::move(s), t)
                       : radicle::components::dialog::radicle_dialog_top_section(std::move(s), t);
  return div;
}

loom::components::Div dialog_section(loom::components::Div div, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  auto& s = *div.interactivity.base_style;
  s = shadow_ui_kit(t) ? shadow_ui::components::form::shadow_ui_dialog_section(std::move(s), t)
                       : radicle::components::dialog::radicle_dialog_body_section(std::move(s), t);
  return div;
}

loom::components::Div dialog_actions_section(loom::components::Div div, loom::app::App& app) {
  auto& s = *div.interactivity.base_style;
  // No kit test here: the row of buttons is the same under both.
  s = radicle::components::dialog::dialog_actions_section(std::move(s), app.global<theme::Theme>());
  return div;
}

loom::components::Div cancel_button(loom::components::Div container, loom::entity::WeakEntity<hp::PopoverContentRenderer> target,
                                    std::source_location where) {
  // The id comes from the caller's location. Made from this line instead, the Cancel buttons of
  // different dialogs would share one id.
  auto b = button::Button::make(where);
  b.button.variant = button::ButtonVariant::Soft;
  b.button.role = theme::ColorRole::Muted;
  // The frame records its bounds under this name (for tests).
  b.inner().bounds_name = "cancel_button";
  button::set_tab_stop(b.inner(), 0);
  // The listener holds the weak handle by value, so it doesn't keep the renderer alive.
  b.inner().click_listeners.push_back(
      [target](const loom::components::ClickEvent&, loom::window::Window&, loom::app::App& app) {
        hp::emit_on_renderer(target, hp::PopoverEvent::dismiss(), app);
      });
  container.children.push_back(std::move(b).child_str("Cancel").into_element());
  return container;
}

loom::element::AnyElement delete_dialog_body(xstd::SharedString title, xstd::SharedString question,
                                             std::function<void(loom::window::Window&, loom::app::App&)> confirm,
                                             loom::entity::WeakEntity<hp::PopoverContentRenderer> target, loom::app::App& app) {
  // The target is copied, not moved, because the Delete listener below needs it too. The default
  // location resolves to this line and Delete's to its own, so the two buttons get different ids.
  auto actions = cancel_button(dialog_actions_section(loom::components::div(), app), target);
  auto remove = button::Button::make();
  remove.button.role = theme::ColorRole::Danger;
  button::set_tab_stop(remove.inner(), 0);
  remove.inner().click_listeners.push_back(
      [confirm = std::move(confirm), target](const loom::components::ClickEvent&, loom::window::Window& w, loom::app::App& a) {
        // The action runs before the dismissal, while the dialog has not yet been told to close.
        // With an empty confirm the click just closes the dialog.
        if (confirm) confirm(w, a);
        hp::emit_on_renderer(target, hp::PopoverEvent::dismiss(), a);
      });
  actions.children.push_back(std::move(remove).child_str("Delete").into_element());
  return loom::components::div()
      .child(dialog_top_section(loom::components::div(), app).child(loom::text::span(std::move(title))).into_element())
      .child(dialog_section(loom::components::div(), app).child(loom::text::span(std::move(question))).into_element())
      .child(std::move(actions).into_element())
      .into_element();
}

}  // namespace quorvel_ui::components::dialog
