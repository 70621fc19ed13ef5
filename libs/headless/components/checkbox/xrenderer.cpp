/*
 * Builds the box for the state shown and attaches the click listener that stores the next state.
 * The renderer's props are used up by drawing: render moves out the base and the mark it shows, so
 * they have to be supplied again before the next render. The clicked state is kept apart from the
 * props and is not touched by that.
 */
#include "headless/components/checkbox/xrenderer.h"

#include "loom/app/app.h"
#include "loom/components/animable_element.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::checkbox {

namespace {
constexpr const char* kTarget = "headless::components::checkbox::xrenderer";
}

std::string_view checked_state_name(CheckedState state) {
  switch (state) {
    case CheckedState::Unchecked:
      return "Unchecked";
    case CheckedState::Intermediate:
      return "Intermediate";
    case CheckedState::Checked:
      return "Checked";
  }
  // Reached only for a value outside the three enumerators, such as one made by a cast.
  return "Unchecked";
}

CheckedState toggled(CheckedState state) {
  return state == CheckedState::Checked ? CheckedState::Unchecked : CheckedState::Checked;
}

// A stored click wins over the default, and the default over unchecked. With a default of Checked,
// the first click stores Unchecked, and that stays in force though later props still say Checked.
CheckedState CheckboxRenderer::shown() const {
  if (state) return *state;
  if (props && props->default_state) return *props->default_state;
  return CheckedState::Unchecked;
}

loom::element::AnyElement CheckboxRenderer::render(loom::window::Window&, loom::app::App&) {
  // A new renderer has no props until a Checkbox moves some in, so drawing it before that stops
  // the program.
  if (!props) xstd::panic("default option value must be present");
  CheckboxProps& p = *props;
  const CheckedState state_shown = shown();

  loom::components::Div root;
  if (p.base) {
    root.interactivity = std::move(*p.base);
    // A moved-from optional still counts as set; the reset marks the base as used.
    p.base.reset();
  }
  // The shared modifiers go in before those of the state shown, so that a state can refine what
  // the base set.
  loom::style::refine_with_fold(*root.interactivity.base_style, p.base_style_modifiers);

  auto inner_with = [](std::optional<loom::element::AnyElement>& mark) {
    loom::components::Div inner;
    if (mark) {
      inner.children.push_back(std::move(*mark));
      mark.reset();
    }
    return inner;
  };
  switch (state_shown) {
    case CheckedState::Checked: {
      loom::style::refine_with_fold(*root.interactivity.base_style, p.checked_style_modifiers);
      // Only the checked mark is wrapped in an animation, which writes its eased progress into the
      // opacity of the inner div; the other two marks are added as they are.
      auto fading = loom::components::AnimableElement::wrap(loom::element::ElementId::name("Checkbox"),
                                                            inner_with(p.checked_mark),
                                                            loom::components::Animation::lasting(0.15f))
                        .with_animator([](loom::components::Div d, float eased, loom::window::Window&, loom::app::App&) {
                          d.interactivity.base_style->opacity = eased;
                          return d;
                        });
      root.children.push_back(std::move(fading).into_element());
      break;
    }
    case CheckedState::Intermediate:
      loom::style::refine_with_fold(*root.interactivity.base_style, p.intermediate_style_modifiers);
      root.children.push_back(inner_with(p.intermediate_mark).into_element());
      break;
    case CheckedState::Unchecked:
      loom::style::refine_with_fold(*root.interactivity.base_style, p.unchecked_style_modifiers);
      root.children.push_back(inner_with(p.unchecked_mark).into_element());
      break;
  }

  if (!p.disabled) {
    // The step starts from the state this render drew, captured by value. The next state is worked
    // out before the entity update, so the caller's callback does not run inside it. A disabled
    // box gets no listener but is drawn with the same styles.
    root.interactivity.click_listeners.push_back(
        [weak = self, state_shown, next = p.next_state](const loom::components::ClickEvent& event,
                                                        loom::window::Window& w, loom::app::App& app) {
          XLOG_DEBUG(kTarget, "checkbox_check={}", checked_state_name(state_shown));
          const CheckedState after = next ? (*next)(state_shown, event, w, app) : toggled(state_shown);
          // NOTE: stored without a redraw; the new state shows at the next render.
          (void)weak.update(app, [after](CheckboxRenderer& r, loom::app::Context<CheckboxRenderer>&) { r.state = after; });
        });
  }
  return std::move(root).into_element();
}

}  // namespace headless::components::checkbox
