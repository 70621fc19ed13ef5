#pragma once
// SearchMenuContent: a menu with a search field above its rows. It filters
// nothing itself: the caller's query callback gets no query once at the
// first render, then the field's whole text after every change (an empty
// text once the field is emptied), and rewrites the rows. The field holds
// the focus while the menu is open; escape closes the menu.
//
//   auto search = SearchMenuContent::new_entity(app);
//   search.update(app, [](SearchMenuContent& s, auto&) {
//     s.placeholder = xstd::SharedString("Search prompts…");
//     s.query = [](const std::optional<xstd::SharedString>& q, SearchMenuContent& s, App& app) { refill(s, q); };
//   });

#include <functional>
#include <optional>

#include "headless/components/text_input/xrenderer.h"
#include "quorvel-ui/components/menu/menu_content.h"
#include "quorvel-ui/components/popover/search_field.h"

namespace quorvel_ui::components::search_menu {

class SearchMenuContent {
 public:
  using QueryCallback = std::function<void(const std::optional<xstd::SharedString>&, SearchMenuContent&, loom::app::App&)>;

  loom::entity::Entity<menu::MenuContent> menu;
  headless::components::menu::MenuListStateRc list;
  headless::components::popover::PopoverContentStateRc popover;
  loom::entity::Entity<headless::components::text_input::TextInputRenderer> search_input;
  std::optional<xstd::SharedString> placeholder;
  QueryCallback query;
  // Set: the next render runs the query with none first.
  bool initial_query { true };
  popover::SearchInputWatch watch;
  loom::subscription::Subscription observing;

  static loom::entity::Entity<SearchMenuContent> new_entity(loom::app::App& app);
  const headless::components::popover::PopoverContentStateRc& popover_content_state() const { return popover; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace quorvel_ui::components::search_menu
