/*
 * Moves a number towards its target through a driver that exists only while an animation runs.
 * animate_to creates the driver, tick samples it and tells the listeners, and coming to rest drops
 * it together with its times. render wraps tick for values placed in the view tree and keeps
 * asking for frames until the value has been seen at rest.
 */
#include "headless/components/motion/motion_value/motion_value.h"

#include <cmath>

#include "loom/app/app.h"
#include "loom/components/empty.h"
#include "theme/theme.h"
#include "xlog/xlog.h"

namespace headless::components::motion {

namespace {
constexpr const char* kTarget = "headless::components::motion::motion_value::motion_value";
}

MotionValue::MotionValue(float initial, MotionTransition transition)
    : m_current(initial), m_target(initial), m_transition(std::move(transition)) {}

void MotionValue::add_listener(MotionListener listener) {
  if (!m_listeners) m_listeners.emplace();
  m_listeners->push_back(std::move(listener));
}

void MotionValue::animate_to(float x, Instant now) {
  // NOTE: a value sent towards NaN or infinity never comes to rest and would
  // ask for frames forever.
  if (!std::isfinite(x)) {
    XLOG_WARN(kTarget, "animate_to refused a target that is not a finite number, target={}", x);
    return;
  }
  // Callers may repeat the same target every frame; keeping the running driver stops its clock
  // from starting over each time.
  if (nearly_equal(m_target, x) && !m_at_rest) return;
  if (nearly_equal(m_current, x)) {
    jump(x);
    return;
  }
  m_target = x;
  m_at_rest = false;
  // The present velocity is passed on, so a change of target in mid-flight can continue the
  // movement.
  m_driver = make_driver(m_transition, m_current, m_target, m_velocity, now);
  m_driver_start = now;
  m_last_step = now;
}

void MotionValue::jump(float x) {
  m_current = m_target = m_previous = x;
  m_velocity = 0;
  m_at_rest = true;
  m_driver.reset();
  m_driver_start.reset();
  m_last_step.reset();
}

void MotionValue::set(float x, Instant now, loom::app::App& app) {
  if (m_last_step) {
    const float elapsed = seconds_between(*m_last_step, now);
    // Going from 0 to 5 in 0.1 s gives 50 per second. With almost no time elapsed the old velocity
    // stays, which avoids dividing by zero.
    if (elapsed > 1e-6f) m_velocity = (x - m_current) / elapsed;
  }
  m_previous = m_current;
  m_last_step = now;
  m_current = x;
  notify_listeners(app);
}

bool MotionValue::tick(Instant now, loom::app::App& app) {
  // NOTE: keyed on the driver rather than the step time, since `set` leaves
  // a step time without one.
  if (!m_driver) {
    if (m_at_rest) return false;
    if (nearly_equal(m_current, m_target)) return false;
    m_driver = make_driver(m_transition, m_current, m_target, m_velocity, now);
    m_driver_start = now;
  }
  const MotionSample sample = m_driver->tick(now, m_current);
  m_last_step = now;
  m_previous = m_current;
  m_current = sample.value;
  m_velocity = sample.velocity;
  // Listeners see the raw sample, before the value is settled on its target below.
  notify_listeners(app);
  if (!sample.done && (!nearly_equal(m_current, m_target) || !nearly_equal(m_velocity, 0))) {
    m_at_rest = false;
    return true;
  }
  // Inertia may stop away from the target it was given, so its target follows the value; the other
  // kinds end exactly on theirs.
  if (std::holds_alternative<Inertia>(m_transition)) {
    m_target = m_current;
  } else {
    m_current = m_target;
  }
  m_velocity = 0;
  m_at_rest = true;
  m_driver.reset();
  m_driver_start.reset();
  m_last_step.reset();
  m_previous = m_current;
  return false;
}

void MotionValue::notify_listeners(loom::app::App& app) {
  if (!m_listeners) return;
  // Iterates over a copy, since a listener may add another one and reallocate the list.
  const std::vector<MotionListener> listeners = *m_listeners;
  for (const auto& listener : listeners) (*listener)(*this, app);
}

loom::element::AnyElement MotionValue::render(loom::window::Window& window, loom::app::App& app) {
  const Instant now = app.background_executor().now();
  const bool reduced = app.global<theme::Theme>().animation_off != 0 || m_instant;
  if (reduced) {
    if (!nearly_equal(m_current, m_target) || !m_at_rest) {
      jump(m_target);
      window.schedule_redraw_next_frame();
    }
  } else {
    const bool was_at_rest = m_at_rest;
    tick(now, app);
    // The step that comes to rest still asks for a frame; the next one, at rest before and after,
    // does not.
    if (!(was_at_rest && m_at_rest)) window.schedule_redraw_next_frame();
  }
  return loom::components::empty();
}

}  // namespace headless::components::motion
