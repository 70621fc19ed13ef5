#pragma once
// The pieces of a list content's render that menus and selects share: their
// style lists folded into a refinement, the separator row, and the finished
// panel (the rows' column in the scroll area, over the backdrop, placed by
// the placement record).

#include "headless/components/popover/popover_anchor.h"
#include "headless/components/popover/popover_content.h"
#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
#include "loom/components/div.h"
#include "loom/style/style_modifiers.h"

namespace headless::components::popover {

// Folds `list` over `style`; nothing for an empty list.
void refine_with(loom::style::StyleRefinement& style, const loom::style::StyleModifiers& list);

loom::element::AnyElement list_separator(const loom::style::StyleModifiers& style);

loom::element::AnyElement list_panel(const PlacementRecord& record,
                                     const loom::entity::WeakEntity<PopoverContentRenderer>& renderer,
                                     sectioned_scroll_area::SectionedScrollArea scroll_area, loom::components::Div column,
                                     loom::window::Window& window);

}  // namespace headless::components::popover
