/*
 * Assembles the shared parts of a list popover from pieces the caller has already built. The rows
 * go into the scroll area first, and that area is then handed over as the content, next to a
 * backdrop made from the renderer, for the placement record to position.
 */
#include "headless/components/popover/list_panel.h"

#include "headless/components/popover/popover_backdrop.h"

namespace headless::components::popover {

void refine_with(loom::style::StyleRefinement& style, const loom::style::StyleModifiers& list) {
  if (list) loom::style::refine_with_fold(style, list);
}

// A childless div whose whole look comes from the folded style list.
loom::element::AnyElement list_separator(const loom::style::StyleModifiers& style) {
  loom::components::Div separator = loom::components::div();
  refine_with(*separator.interactivity.base_style, style);
  return std::move(separator).into_element();
}

loom::element::AnyElement list_panel(const PlacementRecord& record,
                                     const loom::entity::WeakEntity<PopoverContentRenderer>& renderer,
                                     sectioned_scroll_area::SectionedScrollArea scroll_area, loom::components::Div column,
                                     loom::window::Window& window) {
  (void)std::move(scroll_area).child(std::move(column));
  auto backdrop = popover_backdrop_from_entity(renderer).into_element();
  return popover_anchor(record, std::move(backdrop), std::move(scroll_area).into_element(), window);
}

}  // namespace headless::components::popover
