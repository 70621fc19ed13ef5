#pragma once
// What a styled kit's overlay and toast entities share: each keeps the headless content
// it dresses (and, for popovers, that content's shared record), re-renders
// whenever the headless content changes, and at every render leases the
// headless content, puts the kit's refinements on its style lists and
// shows the headless view.
//
//   struct DialogContent : KitContent<hc::dialog::DialogContent> { ... };
//   auto kit = new_kit_content<DialogContent>(headless, app);

#include <cstdint>
#include <utility>

#include "headless/components/popover/popover_content.h"
#include "loom/app/app.h"
#include "loom/components/any_view.h"
#include "loom/components/any_view_render.h"
#include "theme/theme.h"

namespace headless::components {

template <class Headless>
struct KitContent {
  loom::entity::Entity<Headless> content;
  loom::subscription::Subscription observing;
};

// A new kit entity over `content`, with `init(Self&)` filling the rest.
template <class Self, class Headless, class Init>
loom::entity::Entity<Self> new_kit_content(loom::entity::Entity<Headless> content, loom::app::App& app, Init&& init) {
  return app.new_entity<Self>([&](loom::app::Context<Self>& cx) {
    Self self;
    self.content = content;
    self.observing = cx.observe(content, [](Self&, loom::entity::Entity<Headless>, loom::app::Context<Self>& cx) {
      cx.notify();
    });
    std::forward<Init>(init)(self);
    return self;
  });
}

// A kit popover content: its size byte and the headless content's shared
// record, which the popover root reads.
template <class Headless>
struct PopoverKitContent : KitContent<Headless> {
  std::uint8_t size { 0 };
  popover::PopoverContentStateRc popover;
  const popover::PopoverContentStateRc& popover_content_state() const { return popover; }
};

template <class Self, class Headless>
loom::entity::Entity<Self> new_popover_kit_content(loom::entity::Entity<Headless> content,
                                                   popover::PopoverContentStateRc popover,
                                                   std::uint8_t size, loom::app::App& app) {
  return new_kit_content<Self>(std::move(content), app, [&](Self& self) {
    self.size = size;
    self.popover = std::move(popover);
  });
}

// Leases the headless content for `dress(Headless&)`, then gives its view.
template <class Headless, class Dress>
loom::element::AnyElement render_kit_content(const loom::entity::Entity<Headless>& content, loom::app::App& app,
                                             Dress&& dress) {
  content.update(app, [&](Headless& headless, loom::app::Context<Headless>&) { std::forward<Dress>(dress)(headless); });
  return loom::components::AnyView::from(content).into_element();
}

// A kit's popover content entity: a new headless content made over the
// shared cell and popover state, dressed with the kit's
// `Self::dress(Headless&, std::uint8_t size, const theme::Theme&)` at every
// render, so a change of mode or scheme shows on the next frame.
//
//   struct MenuContent : KitPopoverContent<MenuContent, hc::menu::MenuContent> {
//     static void dress(hc::menu::MenuContent& c, std::uint8_t size, const theme::Theme& t);
//   };
template <class Self, class Headless>
struct KitPopoverContent : PopoverKitContent<Headless> {
  template <class Cell>
  static loom::entity::Entity<Self> new_entity(Cell cell, popover::PopoverContentStateRc popover, std::uint8_t size,
                                               loom::app::App& app) {
    auto content = Headless::new_entity(std::move(cell), popover, app);
    return new_popover_kit_content<Self>(std::move(content), std::move(popover), size, app);
  }
  loom::element::AnyElement render(loom::window::Window&, loom::app::App& app) {
    const theme::Theme& theme = app.global<theme::Theme>();
    return render_kit_content(this->content, app, [&](Headless& c) { Self::dress(c, this->size, theme); });
  }
};

}  // namespace headless::components
