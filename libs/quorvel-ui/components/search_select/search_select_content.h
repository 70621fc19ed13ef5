#pragma once
// SearchSelectContent: a select list with a search field above its rows
// (the model pickers), at least 12 rems wide. Like the search menu it
// filters nothing: the query callback gets no query once at the first
// render, then the field's whole text after every change. A trailing
// builder may put an element at the right end of the search row.
//
//   auto search = SearchSelectContent::new_entity(app);
//   search.update(app, [](SearchSelectContent& s, auto&) { s.placeholder = xstd::SharedString("Search models…"); });

#include <functional>
#include <optional>

#include "headless/components/text_input/xrenderer.h"
#include "quorvel-ui/components/popover/search_field.h"
#include "quorvel-ui/components/select/select_content.h"

namespace quorvel_ui::components::search_select {

class SearchSelectContent {
 public:
  using QueryCallback = std::function<void(const std::optional<xstd::SharedString>&, SearchSelectContent&, loom::app::App&)>;
  using TrailingBuilder = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

  loom::entity::Entity<select::SelectContent> select;
  headless::components::select::SelectListStateRc list;
  headless::components::popover::PopoverContentStateRc popover;
  loom::entity::Entity<headless::components::text_input::TextInputRenderer> search_input;
  std::optional<xstd::SharedString> placeholder;
  // None: a query changes nothing.
  QueryCallback query;
  TrailingBuilder trailing;
  bool initial_query { true };
  popover::SearchInputWatch watch;
  loom::subscription::Subscription observing;

  static loom::entity::Entity<SearchSelectContent> new_entity(loom::app::App& app);
  const headless::components::popover::PopoverContentStateRc& popover_content_state() const { return popover; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace quorvel_ui::components::search_select
