#pragma once
// MenuContent: the popover list of commands opened from a menu trigger (a
// button, or a right-click target for a context menu): a scrolling column
// of rows with a highlight moved by the pointer and the "MenuContent" key
// bindings. Every choice runs its command and closes the menu at once.
// Unlike a select, a menu has no current value, its rows are tab stops,
// and a row may replace its whole rendering.
//
//   auto list = menu_content::new_list_state();
//   list->borrow_mut()->entries.push_back(MenuEntry::of_item(std::move(item)));
//   auto content = MenuContent::new_entity(list, popover::new_popover_content(app), app);

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/popover/popover_content.h"
#include "headless/components/shared_cell.h"
#include "headless/components/uniform_list/uniform_list_scroll_handle.h"
#include "loom/components/div.h"
#include "loom/components/scroll_handle.h"
#include "loom/style/style_modifiers.h"

namespace headless::components::menu {

using loom::style::StyleModifiers;

struct MenuItem;
using ItemBuilder =
    std::shared_ptr<const std::function<loom::element::AnyElement(const MenuItem&, loom::window::Window&, loom::app::App&)>>;
using ItemClick =
    std::shared_ptr<const std::function<void(const loom::components::ClickEvent&, loom::window::Window&, loom::app::App&)>>;

struct MenuItem {
  std::optional<loom::element::ElementId> element_id;
  loom::style::StyleRefinement base_style;
  StyleModifiers row_style;
  StyleModifiers focused_style;
  ItemBuilder children;
  // Replaces the whole row when set.
  ItemBuilder render_override;
  ItemClick on_click;
  // Filled by the menu for the row being built: closes the menu.
  ItemClick internal_click;
  bool disabled { false };
  // Read by the styled kits.
  std::array<std::uint8_t, 4> appearance { 0, 0, 1, 2 };
  std::uint8_t color { 26 };
  std::size_t index { 0 };
  // The list's highlighted row, copied in for the row being built.
  std::optional<std::size_t> highlighted;
};

struct MenuListState;
using MenuListStateRc = SharedCellRc<MenuListState>;
// The kit's look of one row, given to the row as it is built, so a long
// list dresses only the rows it draws.
using ItemStyler = std::shared_ptr<const std::function<void(MenuItem&, const MenuListState&)>>;
using CustomRow = std::shared_ptr<
    const std::function<loom::element::AnyElement(const MenuListStateRc&, loom::window::Window&, loom::app::App&)>>;
using SectionsCallback = std::shared_ptr<const std::function<std::vector<loom::components::Div>(
    const MenuListStateRc&, loom::window::Window&, loom::app::App&)>>;
using TopSection = std::shared_ptr<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>;

struct MenuEntry {
  enum class Kind : std::uint8_t { Item = 0, Custom = 2, Separator = 3 };
  Kind kind { Kind::Separator };
  std::optional<MenuItem> item;
  CustomRow custom;

  static MenuEntry of_item(MenuItem item) { return {Kind::Item, std::move(item), nullptr}; }
  static MenuEntry of_custom(CustomRow row) { return {Kind::Custom, std::nullopt, std::move(row)}; }
  static MenuEntry separator() { return {}; }
  bool selectable() const { return kind == Kind::Item && item && !item->disabled; }
};

struct MenuListState {
  std::optional<std::size_t> focused_index;
  std::vector<MenuEntry> entries;
  StyleModifiers content_style;
  StyleModifiers items_container_style;
  StyleModifiers separator_style;
  ItemStyler style_item;
  loom::components::ScrollHandle scroll_handle;
  // A long list of plain items renders only the rows in view, scrolled here.
  uniform_list::UniformListScrollHandle rows_scroll;
  // The highlight last scrolled into view in a long list.
  std::optional<std::size_t> revealed_index;
  SectionsCallback sections;
  // Above the scrolling rows, fixed (a search field).
  TopSection top_section;
  // Kept and released with the state.
  std::shared_ptr<const void> second_callback;
  std::array<std::uint8_t, 4> appearance { 0, 0, 1, 2 };
  std::uint8_t color { 26 };

  std::vector<bool> selectable() const;
};

namespace menu_content {
MenuListStateRc new_list_state();
}

struct MenuContent {
  MenuListStateRc list;
  popover::PopoverContentStateRc popover;
  loom::subscription::Subscription forwarding;
  loom::entity::WeakEntity<MenuContent> self;

  static loom::entity::Entity<MenuContent> new_entity(MenuListStateRc list, popover::PopoverContentStateRc popover,
                                                      loom::app::App& app);
  const popover::PopoverContentStateRc& popover_content_state() const { return popover; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// From this many rows on, a menu of items alone draws only those in view.
inline constexpr std::size_t kVirtualRowsFrom = 64;

// The row of an item (the list's appearance and highlight already copied in).
loom::element::AnyElement render_menu_item(MenuItem item, loom::window::Window& window, loom::app::App& app);

namespace menu_content_like {
void select_next(const loom::entity::WeakEntity<MenuContent>& content, loom::app::App& app);
void select_previous(const loom::entity::WeakEntity<MenuContent>& content, loom::app::App& app);
void select_first(const loom::entity::WeakEntity<MenuContent>& content, loom::app::App& app);
void select_last(const loom::entity::WeakEntity<MenuContent>& content, loom::app::App& app);
void cancel(const loom::entity::WeakEntity<MenuContent>& content, loom::app::App& app);
}  // namespace menu_content_like

}  // namespace headless::components::menu
