/*
 * Turns a button record into a laid-out div, folding the modifier lists that fit its state into
 * the div's styles. Layout moves the element base and children out of the record, so
 * button_is_icon_only and set_button_box must run before it. A disabled button gets its base
 * modifiers but skips the other state lists and the hold listeners.
 */
#include "headless/components/button/button.h"

#include "headless/components/button/xcomponents/holdable_button.h"
#include "loom/components/svg.h"
#include "loom/app/app.h"
#include "xstd/panic.h"

namespace headless::components::button {

namespace {
constexpr const char* kComponentName = "headless::components::button::button::Button";
}

Button Button::make(loom::element::ElementId id) {
  Button b;
  // The id is kept twice: this copy outlives the base and keys the hold state at layout, while the
  // one in the base travels into the div.
  b.element_id = id;
  b.base.emplace();
  b.base->element_id = std::move(id);
  return b;
}

loom::element::AnyElement Button::into_element() && { return loom::element::make_element(std::move(*this)); }

// The same id for every button; the caller's own id sits on the inner div.
std::optional<loom::element::ElementId> Button::id() const { return loom::element::ElementId::name(kComponentName); }

loom::style::StyleRefinement button_flex_row_center(loom::style::StyleRefinement r) {
  set_flex_row_center(r);
  return r;
}

void set_flex_row_center(loom::style::StyleRefinement& r) {
  r.display = loom::style::Display::Flex;
  r.flex_direction = loom::style::FlexDirection::Row;
  r.align_items = loom::style::AlignItems::Center;
  r.justify_content = loom::style::AlignContent::Center;
}

bool button_is_icon_only(const Button& button) {
  // Tested before the flag, so a call after layout stops even for a button marked icon-only.
  if (!button.base) xstd::panic("default option value must be present");
  if (button.icon_only) return true;
  // The lone child must itself be an Svg; one wrapped in another element does not count.
  return button.children.size() == 1 && button.children.front().downcast<loom::components::Svg>() != nullptr;
}

void strip_listeners(loom::components::Interactivity& base) {
  base.mouse_down_listeners.clear();
  base.mouse_up_listeners.clear();
  base.mouse_move_listeners.clear();
  base.scroll_wheel_listeners.clear();
  base.key_down_listeners.clear();
  base.key_up_listeners.clear();
  base.drop_listeners.clear();
  base.can_drop = nullptr;
  base.click_listeners.clear();
  base.secondary_click_listeners.clear();
  base.drag_listener.reset();
  base.hover_listener = nullptr;
}

std::pair<loom::element::LayoutId, Button::RequestLayoutState> Button::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  if (!base) xstd::panic("default option value must be present");
  loom::components::Div div {std::move(*base), std::move(children), {}, {}};
  // A moved-from optional still holds a value, so this reset is what makes a second layout fail
  // the check above.
  base.reset();
  children.clear();
  if (disabled) strip_listeners(div.interactivity);
  using loom::style::refine_with_fold;
  using loom::style::StyleRefinement;
  refine_with_fold(*div.interactivity.base_style, base_modifiers);

  if (hold_delay && on_hold) {
    auto state = hold_state(element_id, window);
    if (!disabled) add_hold_listeners(div.interactivity, state, *hold_delay, repeat_interval, on_hold);
  }

  if (!disabled) {
    auto& i = div.interactivity;
    // Focus modifiers apply only when the div can take focus. The new refinement replaces a focus
    // style already set on the base, as happens below for hover and active.
    if (focus_modifiers && (i.focusable || i.tracked_focus_handle)) {
      i.focus_style = std::make_unique<StyleRefinement>();
      refine_with_fold(*i.focus_style, focus_modifiers);
    }
    if (hover_modifiers || (selected && selected_modifiers)) {
      i.hover_style = std::make_unique<StyleRefinement>();
      refine_with_fold(*i.hover_style, hover_modifiers);
      // Folded after the hover list so that selected wins: if both set a background, the selected
      // one shows while hovered.
      if (selected) refine_with_fold(*i.hover_style, selected_modifiers);
    }
    if (selected) {
      refine_with_fold(*i.base_style, selected_modifiers);
    } else if (active_modifiers) {
      i.active_style = std::make_unique<StyleRefinement>();
      refine_with_fold(*i.active_style, active_modifiers);
    }
  }

  return layout_child(loom::element::make_element(std::move(div)), window, app);
}

void set_button_box(loom::style::StyleRefinement& r, const Button& b, float side, float pad, float gap) {
  const auto length = loom::geometry::Length(loom::geometry::px(side));
  // Equal minimum and maximum pin the height. With side 32 and pad 12, an icon-only button is 32
  // by 32 and its padding and gap stay untouched; others keep a free width with 12 at each side.
  r.min_size.height = length;
  r.max_size.height = length;
  if (button_is_icon_only(b)) {
    r.min_size.width = length;
    r.max_size.width = length;
    return;
  }
  r.padding.left = loom::geometry::DefiniteLength(loom::geometry::px(pad));
  r.padding.right = loom::geometry::DefiniteLength(loom::geometry::px(pad));
  r.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(gap));
  r.gap.height = loom::geometry::DefiniteLength(loom::geometry::px(gap));
}

}  // namespace headless::components::button
