#include "radicle/components/select/select_trigger.h"

#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "radicle/components/button/button.h"

namespace radicle::components::select {

namespace ks = headless::components::kit_style;
using headless::components::button::Button;
using loom::style::StyleRefinement;

Button radicle_select_trigger(Button b, const theme::Theme& t) {
  using loom::style::push_modifier;
  push_modifier(b.base_modifiers,
                ks::refining_in_place([&](StyleRefinement& r) { r = button::radicle_button_base_style(std::move(r), b, t); }));
  push_modifier(b.focus_modifiers,
                ks::refining_in_place([&](StyleRefinement& r) { r = button::radicle_button_focus_style(std::move(r), b, t); }));
  auto label = loom::components::div().style([](StyleRefinement& s) {
    s.flex_grow = 1;
    s.overflow.x = loom::style::Overflow::Hidden;
    s.overflow.y = loom::style::Overflow::Hidden;
    s.text.white_space = loom::style::WhiteSpace::Nowrap;
  });
  label.children = std::move(b.children);
  b.children.clear();
  b.children.push_back(std::move(label).into_element());
  return b;
}

}  // namespace radicle::components::select
