#pragma once
// DialogContent: the application's modal dialog (the delete
// confirmations): the headless dialog (backdrop, slide and fade, the
// "DialogContent" key context, escape to cancel) in the "Radicle" panel in
// both kits, kept 16 px off the window's edges; only its sections' text
// follows the kit. Callers set the width and the body builder and open it
// from a dialog root.
//
//   auto dialog = DialogContent::new_entity(app);
//   dialog.update(app, [&](DialogContent& d, auto&) {
//     d.set_width(loom::geometry::DefiniteLength::pixels(400));
//     d.set_body([](Window& w, App& app) { return delete_dialog_body(...); });
//   });

#include <cstdint>
#include <functional>

#include "headless/components/dialog/dialog_content.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/popover/kit_switched_content.h"

namespace quorvel_ui::components::dialog {

class DialogContent : public popover::KitSwitchedContent<headless::components::dialog::DialogContent> {
 public:
  headless::components::dialog::DialogStateRc dialog;
  // 0 to 3: padding and corners; 2 by default.
  std::uint8_t size { 2 };

  static loom::entity::Entity<DialogContent> new_entity(loom::app::App& app);

  void set_width(loom::geometry::DefiniteLength width);
  void set_body(std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)> body);
  // A weak handle of the popover renderer: what the dialog's buttons close.
  loom::entity::WeakEntity<headless::components::popover::PopoverContentRenderer> dismiss_target() const;

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The title section: 12 px below, 20 / 28 px at weight 700.
loom::components::Div dialog_top_section(loom::components::Div div, loom::app::App& app);
// A body section: 16 px below, 14 / 20 px.
loom::components::Div dialog_section(loom::components::Div div, loom::app::App& app);
// The row of the dialog's buttons, packed at its end, 8 px apart.
loom::components::Div dialog_actions_section(loom::components::Div div, loom::app::App& app);

// Appends "Cancel" (Soft, Muted, a tab stop) whose click closes `target`.
loom::components::Div cancel_button(
    loom::components::Div container,
    loom::entity::WeakEntity<headless::components::popover::PopoverContentRenderer> target,
    std::source_location where = std::source_location::current());

// The body of a delete confirmation: the title, the question, then Cancel
// and a Danger "Delete" (a tab stop) that runs `confirm` and closes the dialog.
loom::element::AnyElement delete_dialog_body(
    xstd::SharedString title, xstd::SharedString question, std::function<void(loom::window::Window&, loom::app::App&)> confirm,
    loom::entity::WeakEntity<headless::components::popover::PopoverContentRenderer> target, loom::app::App& app);

// The width of the delete dialogs.
inline constexpr float kDeleteDialogWidth = 400;

}  // namespace quorvel_ui::components::dialog
