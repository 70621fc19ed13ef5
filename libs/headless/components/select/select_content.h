#pragma once
// SelectContent: the list that opens under a select trigger: a scrolling
// column of rows, one of them the current value, with a highlight that
// follows the pointer and the "SelectContent" key bindings (up, down,
// escape). A click on a row runs the owner's callback and closes the list;
// the list closes at once, without an exit animation.
//
//   auto list = select_content::new_list_state();
//   list->borrow_mut()->entries.push_back(SelectEntry::item(std::move(item)));
//   auto content = SelectContent::new_entity(list, popover::new_popover_content(app), app);

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/popover/popover_content.h"
#include "headless/components/shared_cell.h"
#include "loom/components/div.h"
#include "loom/components/scroll_handle.h"
#include "loom/style/style_modifiers.h"
#include "loom/tooltip/active_tooltip.h"

namespace headless::components::select {

using loom::style::StyleModifiers;

struct SelectItem;
using ItemChildren = std::shared_ptr<const std::function<loom::element::AnyElement(const SelectItem&, loom::window::Window&, loom::app::App&)>>;
using ItemClick = std::shared_ptr<const std::function<void(const loom::components::ClickEvent&, loom::window::Window&, loom::app::App&)>>;

struct SelectItem {
  std::optional<loom::element::ElementId> element_id;
  loom::style::StyleRefinement base_style;
  StyleModifiers row_style;
  StyleModifiers selected_style;
  StyleModifiers focused_style;
  StyleModifiers content_style;
  bool disabled { false };
  ItemChildren children;
  ItemClick on_click;
  // Shown while the row is hovered, a disabled row too.
  loom::tooltip::TooltipBuilder tooltip;
  // The row's name in the frame's named bounds.
  std::optional<std::string> bounds_name;
  // Read by the styled kits.
  std::array<std::uint8_t, 5> appearance { 0, 1, 2, 1, 2 };
  std::uint8_t color { 26 };
  std::size_t index { 0 };
  // Set by the list for the row being built.
  bool selected { false };
  bool focused { false };
};

struct SelectListState;
using SelectListStateRc = SharedCellRc<SelectListState>;
using CustomRow = std::shared_ptr<const std::function<loom::element::AnyElement(const SelectListStateRc&, loom::window::Window&, loom::app::App&)>>;
// Sections placed in the scroll area before the rows.
using SectionsCallback = std::shared_ptr<const std::function<std::vector<loom::components::Div>(const SelectListStateRc&, loom::window::Window&, loom::app::App&)>>;
using TopSection = std::shared_ptr<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>;

struct SelectEntry {
  enum class Kind : std::uint8_t { Item = 0, Custom = 2, Separator = 3 };
  Kind kind { Kind::Separator };
  std::optional<SelectItem> item;
  CustomRow custom;

  static SelectEntry of_item(SelectItem item) { return {Kind::Item, std::move(item), nullptr}; }
  static SelectEntry of_custom(CustomRow row) { return {Kind::Custom, std::nullopt, std::move(row)}; }
  static SelectEntry separator() { return {}; }
  bool selectable() const { return kind == Kind::Item && item && !item->disabled; }
};

struct SelectListState {
  std::optional<std::size_t> focused_index;
  std::optional<std::size_t> selected_index;
  std::vector<SelectEntry> entries;
  StyleModifiers content_style;
  StyleModifiers items_container_style;
  StyleModifiers separator_style;
  loom::components::ScrollHandle scroll_handle;
  SectionsCallback sections;
  // Above the scrolling rows, fixed (a search field).
  TopSection top_section;
  // Kept and released with the state.
  std::shared_ptr<const void> second_callback;
  std::array<std::uint8_t, 4> appearance { 0, 1, 1, 2 };
  std::uint8_t color { 26 };

  std::vector<bool> selectable() const;
};

namespace select_content {
SelectListStateRc new_list_state();
}

class SelectContent {
 public:
  SelectListStateRc list;
  popover::PopoverContentStateRc popover;
  loom::subscription::Subscription forwarding;
  loom::entity::WeakEntity<SelectContent> self;

  static loom::entity::Entity<SelectContent> new_entity(SelectListStateRc list, popover::PopoverContentStateRc popover,
                                                        loom::app::App& app);
  const popover::PopoverContentStateRc& popover_content_state() const { return popover; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// select_content_like: the list actions on a content, all bubble-phase.
namespace select_content_like {
void select_next(const loom::entity::WeakEntity<SelectContent>& content, loom::app::App& app);
void select_previous(const loom::entity::WeakEntity<SelectContent>& content, loom::app::App& app);
void select_first(const loom::entity::WeakEntity<SelectContent>& content, loom::app::App& app);
void select_last(const loom::entity::WeakEntity<SelectContent>& content, loom::app::App& app);
void cancel(const loom::entity::WeakEntity<SelectContent>& content, loom::app::App& app);
}  // namespace select_content_like

}  // namespace headless::components::select
