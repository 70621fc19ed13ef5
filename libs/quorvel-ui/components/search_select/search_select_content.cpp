/*
 * Puts a text input above the rows of a SelectContent. The select is created and widened first,
 * then its list and popover handles are shared with this content, and the input takes the
 * popover's focus handle. Typing reaches the caller's query through an observer, while the field
 * and the optional trailing element are drawn through the list's top_section. Rendering hands over
 * to the select after the first query has run.
 */
#include "quorvel-ui/components/search_select/search_select_content.h"

#include "loom/components/any_view_render.h"

namespace quorvel_ui::components::search_select {

namespace hti = headless::components::text_input;

loom::entity::Entity<SearchSelectContent> SearchSelectContent::new_entity(loom::app::App& app) {
  auto select = select::SelectContent::new_entity(app);
  select.update(app, [](select::SelectContent& s, auto&) {
    // Added as a modifier and not written into the list's style, because the select sets its kit's
    // styles again at each render.
    loom::style::push_modifier(s.style_modifiers, select::min_width_12_rems_modifier());
  });
  const select::SelectContent& s = select.read(app);
  auto list = s.list;
  auto popover = s.popover;
  auto input = popover::new_search_input(popover->borrow_mut()->focus_handle, app);
  return app.new_entity<SearchSelectContent>([&](loom::app::Context<SearchSelectContent>& cx) {
    SearchSelectContent content;
    content.select = select;
    content.list = list;
    content.popover = popover;
    content.search_input = input;
    content.observing = cx.observe(input, [](SearchSelectContent& self, loom::entity::Entity<hti::TextInputRenderer> in,
                                             loom::app::Context<SearchSelectContent>& cx) {
      // Notifications that leave the text unchanged end here, so the query is not repeated for
      // them. An emptied field is a change and sends an empty text, not none.
      if (!self.watch.changed_to(in.read(cx.app()).text())) return;
      if (self.query) self.query(xstd::SharedString(self.watch.last_text), self, cx.app());
      cx.notify();
    });
    // Weak because this content owns the list that stores the builder; a strong handle would keep
    // both alive for good.
    auto weak = cx.weak_entity();
    list->borrow_mut()->top_section =
        std::make_shared<const std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>>(
            [weak](loom::window::Window& window, loom::app::App& app) -> loom::element::AnyElement {
              auto strong = weak.upgrade();
              if (!strong) return loom::components::div().into_element();
              const SearchSelectContent& s = strong->read(app);
              // Stays empty without a trailing builder; otherwise the element is built anew each
              // time the section is drawn.
              std::optional<loom::element::AnyElement> trailing;
              if (s.trailing) trailing = s.trailing(window, app);
              // Entry 1 of appearance is what SelectContent::set_size writes, so the search row
              // follows the size chosen for the list.
              return popover::search_field_section(s.search_input, s.placeholder, s.list->borrow_mut()->appearance[1],
                                                   std::move(trailing), app);
            });
    return content;
  });
}

loom::element::AnyElement SearchSelectContent::render(loom::window::Window&, loom::app::App& app) {
  // The first render, not new_entity, runs this query, so the caller has time to set the callback
  // after creating the entity.
  if (initial_query) {
    initial_query = false;
    if (query) query(std::nullopt, *this, app);
  }
  return loom::components::AnyView::from(select).into_element();
}

}  // namespace quorvel_ui::components::search_select
