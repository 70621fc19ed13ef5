#include "radicle/components/select/select_trigger.h"

#include "headless/components/kit_style.h"
#include "headless/components/select/select_trigger_label.h"
#include "radicle/components/button/button.h"

namespace radicle::components::select {

namespace ks = headless::components::kit_style;
using headless::components::button::Button;
using loom::style::StyleRefinement;

Button radicle_select_trigger(Button b, const theme::Theme& t, const headless::components::select::SelectElements& elements) {
  using loom::style::push_modifier;
  push_modifier(b.base_modifiers,
                ks::refining_in_place([&](StyleRefinement& r) { r = button::radicle_button_base_style(std::move(r), b, t); }));
  push_modifier(b.focus_modifiers,
                ks::refining_in_place([&](StyleRefinement& r) { r = button::radicle_button_focus_style(std::move(r), b, t); }));
  headless::components::select::select_trigger_label(b, elements);
  return b;
}

}  // namespace radicle::components::select
