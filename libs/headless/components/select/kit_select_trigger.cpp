/*
 * Turns a kit button into a select trigger by adding two style modifiers and rebuilding its child
 * list as a label plus an optional icon. The base check comes first, so a trigger without one
 * stops the program before anything is changed.
 */
#include "headless/components/select/kit_select_trigger.h"

#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "xstd/panic.h"

namespace headless::components::select {

void kit_select_trigger(button::Button& b, const button::ButtonFills& fills, const theme::Theme& t,
                        const SelectElements& elements) {
  if (!b.base) xstd::panic("default option value must be present");
  using loom::style::push_modifier;
  using loom::style::StyleRefinement;
  push_modifier(b.base_modifiers, kit_style::refining_in_place([&](StyleRefinement& r) { fills.base(r, b, t); }));
  push_modifier(b.focus_modifiers, kit_style::refining_in_place([&](StyleRefinement& r) { fills.focus(r, b, t); }));
  auto label = loom::components::div().style([](StyleRefinement& s) {
    // The label takes the spare width, which pushes the icon to the far end.
    s.flex_grow = 1;
    s.overflow.x = loom::style::Overflow::Hidden;
    s.overflow.y = loom::style::Overflow::Hidden;
    s.text.white_space = loom::style::WhiteSpace::Nowrap;
    s.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
  });
  label.children = std::move(b.children);
  // A moved-from vector has unspecified contents, so it is cleared before being refilled.
  b.children.clear();
  b.children.reserve(elements.trigger_icon ? 2 : 1);
  b.children.push_back(std::move(label).into_element());
  if (elements.trigger_icon) b.children.push_back((*elements.trigger_icon)());
}

}  // namespace headless::components::select
