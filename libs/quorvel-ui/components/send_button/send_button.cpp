/*
 * Appends the send button to the given row and returns the row. Hover makes a round trip through a
 * bool in the window's element state: the listener writes it and notifies, and the next call reads
 * it to pick the scale the arrow's spring heads for.
 */
#include "quorvel-ui/components/send_button/send_button.h"

#include "headless/components/element_state_entity.h"
#include "headless/components/motion/motion/motion.h"

namespace quorvel_ui::components::send_button {

namespace hm = headless::components::motion;

loom::components::Div send_button_element(loom::components::Div row, button::Button b, loom::window::Window& window,
                                          loom::app::App& app) {
  // Kept under a fixed name, as the button itself is built anew on each call and could not
  // remember the hover.
  const auto flag = headless::components::named_element_state_entity<bool>(
      loom::element::ElementId::name("send_button"), "is_hovered", window, app, [] { return false; });
  const bool hovered = flag.read(app);

  auto arrow = loom::components::div()
                   .style([](loom::style::StyleRefinement& s) {
                     s.display = loom::style::Display::Flex;
                     // The origin is the middle of the bottom edge, so the base stays put: a 16 px
                     // arrow at scale 1.25 is 20 px tall, with the extra 4 px on top.
                     s.transform_origin = loom::geometry::Point<loom::geometry::DefiniteLength> {
                         loom::geometry::DefiniteLength::fraction(0.5f), loom::geometry::DefiniteLength::fraction(1.0f)};
                   })
                   .child(button::icon_element(tabler_icons::TablerIcon::ArrowNarrowUp));
  auto motion = hm::Motion::from(std::move(arrow));
  motion.settings.element_id = loom::element::ElementId::name("send_button_arrow");
  motion.settings.transition = hm::Spring {100, 10, 1, 0.01f, 0.01f};
  motion.settings.animate.values[hm::MotionProperty::ScaleX] = 1.0f;
  motion.settings.animate.values[hm::MotionProperty::ScaleY] = hovered ? kHoveredArrowScale : 1.0f;

  // These settings overwrite the caller's; others, such as disabled, pass through untouched.
  b.button.icon_only = true;
  (void)std::move(b).overflow_hidden();
  b.button.size = button::ButtonSize::Size3;
  b.button.role = theme::ColorRole::Primary;
  b.button.radius = theme::RadiusKind::Full;
  b.inner().hover_listener = [flag](bool now_hovered, loom::window::Window&, loom::app::App& app) {
    flag.update(app, [&](bool& v, auto& cx) {
      v = now_hovered;
      cx.notify();
    });
  };
  row.children.push_back(std::move(b).child(std::move(motion).into_element()).into_element());
  return row;
}

}  // namespace quorvel_ui::components::send_button
