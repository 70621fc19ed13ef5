/*
 * Lays out a List by building a flex column of numbered or bulleted ListItem rows and handing it
 * to layout_child. The children are moved into the rows.
 */
#include "headless/typography/list/list.h"

#include "loom/components/div.h"

namespace headless::typography::list {

std::pair<loom::element::LayoutId, List::RequestLayoutState> List::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  auto column = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.align_items = loom::style::AlignItems::FlexStart;
    // Applied last, so the caller's settings win over the defaults above.
    s.refine(style);
  });
  const std::uint64_t first = start.value_or(0);
  for (std::size_t i = 0; i < children.size(); ++i) {
    list_item::ListItem item;
    // With `start` at 5 the rows get 5, 6, 7.
    item.number = first + i;
    item.kind = kind;
    item.depth = depth;
    // FlexStart would otherwise shrink each row to its content.
    item.style.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1.0f));
    item.content = std::move(children[i]);
    column.children.push_back(std::move(item).into_element());
  }
  children.clear();
  return layout_child(std::move(column).into_element(), window, app);
}

loom::element::AnyElement List::into_element() && { return loom::element::make_element(std::move(*this)); }

}  // namespace headless::typography::list
