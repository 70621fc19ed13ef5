/*
 * Rebuilds a trigger's child list as one truncating label, followed by an icon when a builder for
 * it is set.
 */
#include "headless/components/select/select_trigger_label.h"

#include "loom/components/div.h"

namespace headless::components::select {

void select_trigger_label(button::Button& trigger, const SelectElements& elements) {
  auto label = loom::components::div().style([](loom::style::StyleRefinement& s) {
    // Growing into the spare width keeps the icon at the far end.
    s.flex_grow = 1;
    s.overflow.x = loom::style::Overflow::Hidden;
    s.overflow.y = loom::style::Overflow::Hidden;
    s.text.white_space = loom::style::WhiteSpace::Nowrap;
    s.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
  });
  label.children = std::move(trigger.children);
  // Moving leaves the vector's contents unspecified, so it is emptied before the label goes in.
  trigger.children.clear();
  trigger.children.reserve(elements.trigger_icon ? 2 : 1);
  trigger.children.push_back(std::move(label).into_element());
  if (elements.trigger_icon) trigger.children.push_back((*elements.trigger_icon)());
}

}  // namespace headless::components::select
