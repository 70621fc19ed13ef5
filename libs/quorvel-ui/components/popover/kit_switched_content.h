#pragma once
// What the application's popover contents (menu, select, dialog, drawer)
// share: one headless content over the content's shared cell and popover
// state, which the content's view dresses at every render in the kit the
// Theme names, the caller's own panel modifiers placed before the kit's so
// that they win. Nothing of the previous kit stays, and what the headless
// content keeps (highlight, focus, motion, scroll) outlasts a switch.
//
//   struct MenuContent : KitSwitchedContent<hm::MenuContent> { hm::MenuListStateRc list; ... };
//   auto menu = new_kit_switched_content<MenuContent, hm::MenuContent>(list, &MenuContent::list, app);

#include <utility>

#include "headless/components/kit_content.h"
#include "headless/components/popover/popover_content.h"
#include "loom/style/style_modifiers.h"

namespace quorvel_ui::components::popover {

template <class Headless>
struct KitSwitchedContent {
  headless::components::popover::PopoverContentStateRc popover;
  loom::entity::Entity<Headless> inner;
  // Placed before the kit's panel look, so that they win.
  loom::style::StyleModifiers style_modifiers;
  loom::subscription::Subscription observing;

  const headless::components::popover::PopoverContentStateRc& popover_content_state() const { return popover; }
};

// Prepends `first` to a list the kit just filled.
void prepend_modifiers(loom::style::StyleModifiers& list, const loom::style::StyleModifiers& first);

// A new content over `cell` (kept in `field`): a new popover state, the
// headless content over both, and the content redrawn when it changes.
template <class Self, class Headless, class Cell>
loom::entity::Entity<Self> new_kit_switched_content(Cell cell, Cell Self::*field, loom::app::App& app) {
  auto popover = headless::components::popover::new_popover_content(app);
  auto inner = Headless::new_entity(cell, popover, app);
  return app.new_entity<Self>([&](loom::app::Context<Self>& cx) {
    Self self;
    self.*field = std::move(cell);
    self.popover = popover;
    self.inner = inner;
    self.observing =
        cx.observe(inner, [](Self&, loom::entity::Entity<Headless>, loom::app::Context<Self>& cx) { cx.notify(); });
    return self;
  });
}

// `dress(Headless&)` returns the panel's list it filled; the caller's
// modifiers go before the kit's there. Gives the headless view.
template <class Headless, class Dress>
loom::element::AnyElement render_kit_switched(const KitSwitchedContent<Headless>& self, loom::app::App& app, Dress&& dress) {
  return headless::components::render_kit_content(self.inner, app, [&](Headless& c) {
    std::forward<Dress>(dress)(c, [&](loom::style::StyleModifiers& panel) { prepend_modifiers(panel, self.style_modifiers); });
  });
}

}  // namespace quorvel_ui::components::popover
