/*
 * Joins a MenuContent and a text input into one entity. The input is drawn through the list's
 * top_section, so it appears as part of the menu, and an observer passes its text to the caller's
 * query. The menu's list and popover handles are kept here as well, so a query callback can
 * rewrite the rows through the content it is given.
 */
#include "quorvel-ui/components/search_menu/search_menu_content.h"

#include "loom/components/any_view_render.h"

namespace quorvel_ui::components::search_menu {

namespace hti = headless::components::text_input;

// The menu comes first because the input is built on the menu's focus handle.
loom::entity::Entity<SearchMenuContent> SearchMenuContent::new_entity(loom::app::App& app) {
  auto menu = menu::MenuContent::new_entity(app);
  const menu::MenuContent& m = menu.read(app);
  auto list = m.list;
  auto popover = m.popover;
  auto input = popover::new_search_input(m.focus_handle(), app);
  return app.new_entity<SearchMenuContent>([&](loom::app::Context<SearchMenuContent>& cx) {
    SearchMenuContent content;
    content.menu = menu;
    content.list = list;
    content.popover = popover;
    content.search_input = input;
    content.observing = cx.observe(
        input, [](SearchMenuContent& self, loom::entity::Entity<hti::TextInputRenderer> in, loom::app::Context<SearchMenuContent>& cx) {
          // The observer runs on every notification from the input, also those that leave the text
          // alone; changed_to lets only a new text through. It must run before the query, which is
          // given watch.last_text.
          if (!self.watch.changed_to(in.read(cx.app()).text())) return;
          if (self.query) self.query(xstd::SharedString(self.watch.last_text), self, cx.app());
          cx.notify();
        });
    // The content holds the list and the list holds this builder, so a strong handle here would be
    // a cycle that keeps all of them alive.
    auto weak = cx.weak_entity();
    list->borrow_mut()->top_section = std::make_shared<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>(
        [weak](loom::window::Window&, loom::app::App& app) -> loom::element::AnyElement {
          auto strong = weak.upgrade();
          // Once the content is gone, a list that lives on gets an empty div in place of the
          // field.
          if (!strong) return loom::components::div().into_element();
          const SearchMenuContent& s = strong->read(app);
          return popover::search_field_section(s.search_input, s.placeholder, s.list->borrow_mut()->appearance[2], std::nullopt, app);
        });
    return content;
  });
}

loom::element::AnyElement SearchMenuContent::render(loom::window::Window&, loom::app::App& app) {
  if (initial_query) {
    // Cleared before the call, so a callback that sets it again gets another run without a query
    // at the next render.
    initial_query = false;
    if (query) query(std::nullopt, *this, app);
  }
  return loom::components::AnyView::from(menu).into_element();
}

}  // namespace quorvel_ui::components::search_menu
