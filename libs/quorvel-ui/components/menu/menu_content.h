#pragma once
// MenuContent: a popover list of commands, one headless menu dressed at
// every render by the kit the Theme names. The rows, the highlight and the
// popover's focus live in the shared cells, so a kit switch while the menu
// is open redraws it next frame with the highlight in place. Up and down
// move the highlight past custom rows, separators and disabled rows
// without wrapping; enter runs the highlighted row and closes the menu.
// Past three quarters of the window the rows scroll under the top section.
//
//   auto menu = MenuContent::new_entity(app);
//   menu.update(app, [&](MenuContent& m, auto&) {
//     m.push_item(menu_item("Rename", on_rename));
//     m.push_separator();
//     m.push_item(menu_item("Delete", on_delete));
//   });

#include <cstdint>
#include <functional>
#include <source_location>

#include "headless/components/menu/menu_content.h"
#include "quorvel-ui/components/popover/kit_switched_content.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::menu {

class MenuContent : public popover::KitSwitchedContent<headless::components::menu::MenuContent> {
 public:
  headless::components::menu::MenuListStateRc list;

  static loom::entity::Entity<MenuContent> new_entity(loom::app::App& app);

  void push_item(headless::components::menu::MenuItem item);
  void push_separator();
  // Rows drawn soft (the variant byte 1) instead of solid.
  void soft_variant();
  // The size byte of the panel and its rows (0 to 2).
  void set_size(std::uint8_t size);
  // A clone of the focus handle the menu takes when it opens.
  loom::focus::FocusHandle focus_handle() const;

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// A row with a text label whose click (or enter) runs `on_choose`; its id
// is the caller's source location.
headless::components::menu::MenuItem menu_item(xstd::SharedString label,
                                               std::function<void(loom::window::Window&, loom::app::App&)> on_choose,
                                               std::source_location where = std::source_location::current());

}  // namespace quorvel_ui::components::menu
