/*
 * Finishes the shared KitButton for this application: it picks the kit's styles from the Theme and
 * adds builders for text, icons, tab stops and clipping. The rvalue builders change the button in
 * place and hand the same object on, so a chain must end by consuming it. Those that touch the
 * element base go through inner(), so they have to run while the button still holds it.
 */
#include "quorvel-ui/components/button/button.h"

#include "loom/components/svg.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/button/button.h"
#include "shadow-ui/components/button/button.h"
#include "tabler-icons/tabler_icon_svg.h"
#include "xstd/panic.h"

namespace quorvel_ui::components::button {

namespace {
constexpr float kIconSide = 16;
}

Button Button::make(std::source_location where) {
  return KitButton<Button>::make(loom::element::ElementId::code_location(where));
}

void Button::styles(HeadlessButton& button, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  if (shadow_ui_kit(theme)) {
    shadow_ui::components::button::shadow_ui_button_styles(button, theme);
  } else {
    radicle::components::button::radicle_button_styles(button, theme);
  }
}

Button&& Button::child_str(std::string_view text) && {
  return std::move(*this).child(loom::text::span(xstd::SharedString(std::string(text))));
}

// Goes through icon_child() rather than child(), so the headless button can tell an icon from
// other content.
Button&& Button::icon(tabler_icons::TablerIcon icon) && { return std::move(*this).icon_child(icon_element(icon)); }

Button&& Button::set_value_with_flags(std::int64_t tab_index) && {
  set_tab_stop(inner(), tab_index);
  return std::move(*this);
}

Button&& Button::overflow_hidden() && {
  style_mut().overflow.x = loom::style::Overflow::Hidden;
  style_mut().overflow.y = loom::style::Overflow::Hidden;
  return std::move(*this);
}

loom::components::Interactivity& Button::inner() {
  if (!button.base) xstd::panic("default option value must be present");
  return *button.base;
}

loom::style::StyleRefinement& Button::style_mut() { return *inner().base_style; }

loom::element::AnyElement icon_element(tabler_icons::TablerIcon icon) {
  return loom::components::svg()
      .with_path(xstd::SharedString::from_static(tabler_icons::tabler_icon_asset_path(icon)))
      .style([](loom::style::StyleRefinement& s) {
        s.size.width = loom::geometry::Length(loom::geometry::px(kIconSide));
        s.size.height = loom::geometry::Length(loom::geometry::px(kIconSide));
        // Without this a tight flex row could squeeze the icon below its 16 px width.
        s.flex_shrink = 0;
      })
      .into_element();
}

void set_tab_stop(loom::components::Interactivity& inner, std::int64_t tab_index) {
  inner.focusable = true;
  inner.tab_index = tab_index;
  inner.tab_stop = true;
  // A handle that is already tracked carries its own tab index, so writing the field alone would
  // leave the handle with the old one.
  if (inner.tracked_focus_handle) inner.tracked_focus_handle->set_tab_index(tab_index);
}

}  // namespace quorvel_ui::components::button
