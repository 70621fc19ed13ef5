#pragma once
// MotionValue: an animated number. Components keep one per animated
// quantity, give it targets with animate_to and read `current()` when they
// render. Held as an entity and placed among a component's children as a
// view, it takes one step per render and asks for the next frame while it
// moves (and once more after it comes to rest); inside other state (the
// Motion element's) its owner steps it with `tick`.
//
//   auto opacity = app.new_entity<MotionValue>([](auto&) { return MotionValue(0, ease_in_out_tween(0.15f)); });
//   opacity.update(app, [&](MotionValue& v, auto& cx) { v.animate_to(1, now); });
//   parent.child(AnyView::from(opacity).into_element());
//
// With the theme's reduced-motion flag set, or the value's instant flag, a
// rendered value jumps to its target instead.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/motion/animation_driver/animation_driver.h"
#include "loom/element/any_element.h"

namespace loom::app {
class App;
}
namespace loom::window {
class Window;
}

namespace headless::components::motion {

class MotionValue;
using MotionListener = std::shared_ptr<std::function<void(MotionValue&, loom::app::App&)>>;

// The transition of a value made without one.
inline Spring default_spring() { return Spring {}; }

class MotionValue {
 public:
  explicit MotionValue(float initial = 0, MotionTransition transition = default_spring());
  MotionValue(MotionValue&&) noexcept = default;
  MotionValue& operator=(MotionValue&&) noexcept = default;

  float current() const { return m_current; }
  float target() const { return m_target; }
  float velocity() const { return m_velocity; }
  float previous() const { return m_previous; }
  bool at_rest() const { return m_at_rest; }
  bool instant() const { return m_instant; }
  void set_instant(bool instant) { m_instant = instant; }
  const MotionTransition& transition() const { return m_transition; }
  bool has_driver() const { return m_driver != nullptr; }
  void add_listener(MotionListener listener);

  // Starts moving towards x from the current value and velocity; nothing
  // when it already moves there, a jump when it already stands there. A
  // target that is not a finite number is refused with a log line.
  void animate_to(float x, Instant now);
  // At rest at x at once.
  void jump(float x);
  // Puts the current value at x, keeping the target; the velocity follows
  // from the time since the last change.
  void set(float x, Instant now, loom::app::App& app);
  // One step; true while the value still moves.
  bool tick(Instant now, loom::app::App& app);

  // The view: one step (or the reduced-motion jump), the next frame asked
  // for while it moves; draws nothing.
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  void notify_listeners(loom::app::App& app);

  float m_current { 0 };
  float m_target { 0 };
  float m_velocity { 0 };
  float m_previous { 0 };
  bool m_at_rest { true };
  bool m_instant { false };
  MotionTransition m_transition;
  std::unique_ptr<AnimationDriver> m_driver;
  std::optional<Instant> m_driver_start;
  std::optional<Instant> m_last_step;
  std::optional<std::vector<MotionListener>> m_listeners;
};

}  // namespace headless::components::motion
