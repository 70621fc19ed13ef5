/*
 * Draws one toast row and ties its shared state to the events of its renderer. An event sent to
 * the renderer is stored as the state's last event by the listener that new_entity installs, which
 * also asks for a redraw. The next render reads that event, turns the motion value towards shown
 * or hidden, and derives the row's offset and opacity from it. Once a close request has faded to
 * zero, render itself sends the event that lets the toaster drop the toast.
 */
#include "headless/components/toaster/toast/toast.h"

#include <cmath>

#include <fmt/format.h>

#include "headless/components/tooltip/tooltip.h"
#include "loom/components/any_view_render.h"

namespace headless::components::toaster {

namespace {
using loom::app::App;
using loom::components::Div;
using loom::geometry::Length;
using loom::geometry::Pixels;
using loom::window::Window;
using popover::PopoverEvent;

void emit(const loom::entity::Entity<ToastElementRenderer>& target, PopoverEvent event, App& app) {
  target.update(app, [&](ToastElementRenderer&, loom::app::Context<ToastElementRenderer>& cx) { cx.emit(std::move(event)); });
}
}  // namespace

std::chrono::nanoseconds ToastDuration::to_nanoseconds() const {
  // The two parts are added as nanoseconds, so 1 s and 500,000,000 ns give 1,500,000,000 ns.
  return std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanos);
}

// Zero nanoseconds are tested first, so an empty duration reads "0s" and not "0ms". Whole
// milliseconds are used only below one second: 1 s and 250,000,000 ns reach the last line and read
// "1.25s".
std::string ToastDuration::debug() const {
  if (nanos == 0) return fmt::format("{}s", seconds);
  if (seconds == 0 && nanos % 1'000'000 == 0) return fmt::format("{}ms", nanos / 1'000'000);
  return fmt::format("{}s", static_cast<double>(seconds) + nanos / 1e9);
}

loom::entity::Entity<Toast> Toast::new_entity(ToastStateRc state, App& app) {
  auto renderer = state->borrow_mut()->event_target.get();
  return app.new_entity<Toast>([&](loom::app::Context<Toast>& cx) {
    // The listener holds the toast weakly because the toast owns the subscription; a strong handle
    // would make the toast keep itself alive.
    auto phase = app.subscribe<ToastElementRenderer, PopoverEvent>(
        renderer, [toast = cx.weak_entity()](loom::entity::Entity<ToastElementRenderer>, const PopoverEvent& event, App& app) {
          auto strong = toast.upgrade();
          if (!strong) return;
          strong->update(app, [&](Toast& t, loom::app::Context<Toast>& cx) {
            // The borrow ends with this statement, before the redraw is requested.
            t.state->borrow_mut()->last_event = event;
            cx.notify();
          });
        });
    return Toast {state, std::move(phase)};
  });
}

loom::element::AnyElement Toast::render(Window& window, App& app) {
  // NOTE: the fields are copied out so that the kit's builders may read the
  // state themselves.
  auto [target, motion, closing, position, duration, icon, modifiers, transforms, content, wrapper, close_button] = [&] {
    auto s = state->borrow_mut();
    return std::tuple(s->event_target.get(), s->motion_value.get(), s->last_event.is(PopoverEvent::Kind::Dismiss),
                      s->position, s->duration, s->icon, s->style_modifiers, s->container_transforms, s->content,
                      s->final_wrapper, s->close_button);
  }();

  // The motion value runs from 0 (hidden) to 1 (in place). It is retargeted only when the target
  // really changes, so renders in mid-flight do not restart the animation.
  const float wanted = closing ? 0.0f : 1.0f;
  const auto now = app.background_executor().now();
  const float u = motion.update(app, [&](motion::MotionValue& v, auto&) {
    if (std::fabs(v.target() - wanted) >= motion::kEps) v.animate_to(wanted, now);
    return v.current();
  });
  if (closing && std::fabs(u) < motion::kEps) emit(target, PopoverEvent::dismiss_completed(), app);

  Div row = loom::components::div();
  if (transforms) {
    // Runs from last to first: with transforms a and b, b gets the bare div and a gets b's result.
    // The layout fields set below then overwrite what the transforms chose for them, while the
    // style modifiers come last and can change those defaults.
    for (auto it = transforms->rbegin(); it != transforms->rend(); ++it) row = (**it)(std::move(row));
  }
  {
    auto& s = *row.interactivity.base_style;
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
    s.gap.width = loom::geometry::DefiniteLength::rems(0.5f);
    s.gap.height = loom::geometry::DefiniteLength::rems(0.5f);
    if (modifiers) loom::style::refine_with_fold(s, modifiers);
  }
  if (icon) row.children.push_back((*icon)(window, app));

  Div text = loom::components::div();
  {
    auto& s = *text.interactivity.base_style;
    s.flex_grow = 1;
    s.overflow.x = loom::style::Overflow::Hidden;
    s.overflow.y = loom::style::Overflow::Hidden;
    s.text.line_clamp = 3;
    s.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
  }
  if (content) text.children.push_back((*content)(window, app));
  row.children.push_back(std::move(text).into_element());

  // A toast with a duration gets no close button, even when a builder for one is set.
  if (!duration && close_button) {
    Div close = loom::components::div()
                    .with_id(loom::element::ElementId::name("CloseButton"))
                    .on_click([target](const loom::components::ClickEvent&, Window& w, App& a) {
                      // The click only requests the close; the row stays until its exit has
                      // played.
                      emit(target, PopoverEvent::dismiss(), a);
                      w.stop_propagation();
                    })
                    .tooltip(tooltip::close_tooltip());
    close.children.push_back((*close_button)(window, app).into_element());
    row.children.push_back(std::move(close).into_element());
  }
  // The wrapper receives the finished row, and the offset and opacity are written to whatever it
  // returns, so the wrapped toast moves as a whole.
  if (wrapper) row = (*wrapper)(std::move(row));

  auto& s = *row.interactivity.base_style;
  s.position = loom::style::Position::Relative;
  const float away = 1.0f - u;
  if (!closing) {
    // The entry is always vertical, from above for positions 0 to 2 and from below for the rest.
    // At u = 0.25 a top toast sits 0.75 × 45 = 33.75 px above its place.
    s.inset.top = Length(Pixels(position < 3 ? away * -45.0f : away * 45.0f));
  } else {
    // On exit the corner toasts leave through their nearer side and the centred ones through the
    // top or bottom edge; position 5 falls under the default.
    switch (position) {
      case 0: s.inset.left = Length(Pixels(-45.0f * away)); break;
      case 1: s.inset.top = Length(Pixels(-45.0f * away)); break;
      case 2: s.inset.left = Length(Pixels(45.0f * away)); break;
      case 3: s.inset.left = Length(Pixels(45.0f * away)); break;
      case 4: s.inset.top = Length(Pixels(45.0f * away)); break;
      default: s.inset.left = Length(Pixels(-45.0f * away)); break;
    }
  }
  s.opacity = u;
  // The value advances as its view is drawn.
  row.children.push_back(loom::components::AnyView::from(motion).into_element());
  return std::move(row).into_element();
}

}  // namespace headless::components::toaster
