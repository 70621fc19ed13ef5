#include "shadow-ui/components/select/select_trigger.h"

#include "headless/components/kit_style.h"
#include "headless/components/select/select_trigger_label.h"
#include "loom/app/app.h"
#include "loom/text/span.h"
#include "shadow-ui/components/button/button.h"
#include "xstd/panic.h"

namespace shadow_ui::components::select {

namespace {
namespace ks = headless::components::kit_style;
using headless::components::button::Button;
using loom::style::StyleRefinement;
}  // namespace

Button shadow_ui_select_trigger(Button b, const theme::Theme& t, const headless::components::select::SelectElements& elements) {
  if (!b.base) xstd::panic("default option value must be present");
  using loom::style::push_modifier;
  push_modifier(b.base_modifiers,
                ks::refining_in_place([&](StyleRefinement& r) { r = button::shadow_ui_button_base_style(std::move(r), b, t); }));
  push_modifier(b.focus_modifiers,
                ks::refining_in_place([&](StyleRefinement& r) { r = button::shadow_ui_button_focus_style(std::move(r), b, t); }));
  headless::components::select::select_trigger_label(b, elements);
  return b;
}

SelectTrigger&& SelectTrigger::text(xstd::SharedString text) && {
  if (!button.base) xstd::panic("default option value must be present");
  return std::move(*this).child(loom::text::span(std::move(text)));
}

Button SelectTrigger::styles(Button trigger, loom::app::App& app) {
  return shadow_ui_select_trigger(std::move(trigger), app.global<theme::Theme>(),
                                  app.global<headless::components::select::SelectElements>());
}

}  // namespace shadow_ui::components::select
