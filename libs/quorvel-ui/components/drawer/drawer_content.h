#pragma once
// DrawerContent: a panel that slides in from a window edge over a dimmed
// backdrop (thread settings, message editing, renaming, bookmarks): the
// headless drawer dressed at every render by the kit the Theme names.
// 27.5 rem wide by default (size 2), never more than 80 % of the window;
// it enters 2 rem from beyond its edge while fading in. Escape closes it.
//
//   auto drawer = DrawerContent::new_entity(app);
//   drawer.update(app, [&](DrawerContent& d, auto&) {
//     d.set_header([](Window& w, App& app) { return title_row(w, app); });
//     d.set_body([](Window& w, App& app) { return form(w, app); });
//   });

#include <cstdint>
#include <functional>

#include "headless/components/drawer/drawer_content.h"
#include "quorvel-ui/components/popover/kit_switched_content.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::drawer {

using Builder = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

class DrawerContent : public popover::KitSwitchedContent<headless::components::drawer::DrawerContent> {
 public:
  headless::components::drawer::DrawerStateRc drawer;
  // 0 to 4: 20, 23.75, 27.5, 38.75 or 48.75 rem across; 2 by default.
  std::uint8_t size { 2 };

  static loom::entity::Entity<DrawerContent> new_entity(loom::app::App& app);

  void set_side(headless::components::popover::DrawerPlacement side);
  void set_header(Builder header);
  void set_body(Builder body);
  loom::entity::WeakEntity<headless::components::popover::PopoverContentRenderer> dismiss_target() const;

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The title row: padding 16, 16, 24, 24, 32 px by size, a row spread
// apart, 20 / 28 px at weight 700.
loom::components::Div drawer_top_section_style(loom::components::Div div, std::uint8_t size, loom::app::App& app);
// The title row with the title and the ghost "x" button (tooltip "Close")
// that closes the drawer of `target`.
loom::element::AnyElement drawer_header(xstd::SharedString title,
                                        const loom::entity::WeakEntity<headless::components::popover::PopoverContentRenderer>& target,
                                        std::uint8_t size, loom::app::App& app);
// A body section: 4 px above and below at sizes 0 and 1, else 8 px.
loom::components::Div drawer_content_section_style(loom::components::Div div, std::uint8_t size, loom::app::App& app);

}  // namespace quorvel_ui::components::drawer
