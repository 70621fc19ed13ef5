/*
 * Builds the prompt's element tree from the inside out: a row of buttons, a panel around the row,
 * and a layer around the panel. Each finished part is moved into the next, so a part can't be
 * changed once it has been handed on. Answers flow back through the click handlers, which pass a
 * button's index to the window.
 */
#include "loom/components/fallback_prompt.h"

#include "loom/components/div.h"

namespace loom::components {

namespace {
geometry::Length fraction(float f) { return geometry::Length(geometry::DefiniteLength::fraction(f)); }
}  // namespace

element::AnyElement fallback_prompt(const window::PromptRequest& request, const focus::FocusHandle& focus) {
  Div buttons = div().style([](style::StyleRefinement& s) {
    s.display = style::Display::Flex;
    s.gap.width = geometry::DefiniteLength(geometry::px(8));
  });
  for (std::size_t i = 0; i < request.buttons.size(); ++i) {
    // The index serves as both element id and answer, so the order of request.buttons must match
    // the order in which the asker numbers its answers. The id also matters for clicking:
    // Interactivity registers click listeners just for elements that have kept state.
    buttons.children.push_back(
        div()
            .with_id(element::ElementId::integer(i))
            .style([](style::StyleRefinement& s) {
              s.mouse_cursor = style::CursorStyle::PointingHand;
              s.size.width = geometry::Length(geometry::px(80));
              s.size.height = geometry::Length(geometry::px(28));
              s.padding.left = geometry::DefiniteLength(geometry::px(12));
              s.padding.right = geometry::DefiniteLength(geometry::px(12));
              s.corner_radii.top_left = geometry::FixedLength(geometry::px(6));
              s.corner_radii.top_right = geometry::FixedLength(geometry::px(6));
              s.corner_radii.bottom_left = geometry::FixedLength(geometry::px(6));
              s.corner_radii.bottom_right = geometry::FixedLength(geometry::px(6));
              s.background = style::Background::solid({0, 0, 0.9f, 1});
            })
            .on_click([i](const ClickEvent&, Window& w, app::App&) { (void)w.answer_prompt(i); })
            .into_element());
  }
  // Tracking the focus handle ties keyboard focus to the panel rather than to a single button.
  Div panel = div()
                  .track_focus(focus)
                  .style([](style::StyleRefinement& s) {
                    s.display = style::Display::Flex;
                    s.flex_direction = style::FlexDirection::Column;
                    s.padding.top = geometry::DefiniteLength(geometry::px(16));
                    s.padding.bottom = geometry::DefiniteLength(geometry::px(16));
                    s.padding.left = geometry::DefiniteLength(geometry::px(16));
                    s.padding.right = geometry::DefiniteLength(geometry::px(16));
                    s.background = style::Background::solid({0, 0, 1, 1});
                  })
                  .child(std::move(buttons).into_element());
  return div()
      .block_mouse()
      .style([](style::StyleRefinement& s) {
        // A fraction of 1 is the whole of the parent's extent, so the layer covers what its
        // container covers.
        s.size.width = fraction(1);
        s.size.height = fraction(1);
        s.background = style::Background::solid({0, 0, 0, 0.4f});
      })
      .flex_col_center()
      .child(std::move(panel).into_element())
      .into_element();
}

}  // namespace loom::components
