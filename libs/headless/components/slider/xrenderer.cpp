/*
 * Holds the arithmetic between pointer positions, keys and slider values, and the one path by
 * which input changes a value. A position or key is first turned into a candidate by a free
 * function that touches no state, then rounded and clamped, and then stored, which emits the
 * event, asks for a redraw and calls the listeners. In the other direction the stored value
 * becomes a fraction of the range and then a pixel offset for drawing.
 */
#include "headless/components/slider/xrenderer.h"

#include <cmath>

#include "headless/components/tooltip/tooltip.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::slider {

namespace {
constexpr const char* kSliderRendererTarget = "headless::components::slider::xrenderer";

using loom::geometry::Pixels;
using loom::geometry::px;

float clamp_checked(float v, float min, float max) {
  // Checked before comparing, as crossed limits have no sensible result. A NaN value fails both
  // comparisons and comes back unchanged.
  if (min > max) xstd::panic("slider min must not exceed max");
  return v < min ? min : (v > max ? max : v);
}
}  // namespace

const SliderProps& SliderRenderer::settings() const {
  if (!props) xstd::panic("default option value must be present");
  return *props;
}

float SliderRenderer::current_value() const {
  const SliderProps& p = settings();
  // Clamped on reading, without touching the stored value. With 8 stored and max lowered to 5 this
  // gives 5, and 8 again once max is raised.
  return clamp_checked(value ? *value : (p.default_value ? *p.default_value : 0.0f), p.min, p.max);
}

float SliderRenderer::fraction() const {
  const SliderProps& p = settings();
  const float range = p.max - p.min;
  // NOTE: an empty range would divide by zero; the thumb stays at the start.
  if (range == 0) return 0;
  // For 15 in a range of 10 to 30 this is 5 / 20 = 0.25, which thumb_offset turns into 50 px on a
  // track of 200 px.
  return (current_value() - p.min) / range;
}

float SliderRenderer::thumb_offset() const {
  const float length = settings().orientation == Axis::Horizontal ? track_bounds.size.width.value
                                                                  : track_bounds.size.height.value;
  return fraction() * length;
}

namespace {
// Rounded to the step and clamped, negative zero as zero.
float snapped(const SliderProps& p, float t) {
  // NOTE: a step of 0 would give NaN; the value is then taken unrounded.
  float v = p.step != 0 ? std::round(t / p.step) * p.step : t;
  // Rounding can leave the range: with max 1 and step 0.6, t = 1 rounds to 1.2 and is brought back
  // to 1. Steps count from 0, not from min.
  v = clamp_checked(v, p.min, p.max);
  // Negative zero compares equal to 0, so this assignment drops its sign.
  if (v == 0) v = 0;
  return v;
}

// Stores the value and tells the listeners, as every input does.
void store(SliderRenderer& r, float v, loom::app::Context<SliderRenderer>& cx) {
  const SliderProps& p = r.settings();
  // Written first, so whoever reacts to the event or the notification reads the new value. An
  // unchanged value is announced as well.
  r.value = v;
  XLOG_DEBUG(kSliderRendererTarget, "percentage={}", r.fraction());
  XLOG_DEBUG(kSliderRendererTarget, "value={}", v);
  XLOG_DEBUG(kSliderRendererTarget, "default_value={}", p.default_value ? loom::geometry::shortest_decimal(*p.default_value) : "None");
  XLOG_DEBUG(kSliderRendererTarget, "min={}", p.min);
  XLOG_DEBUG(kSliderRendererTarget, "max={}", p.max);
  cx.emit(SliderChangeEvent {v});
  cx.notify();
  if (p.on_change) {
    // Looping over a copy keeps the list intact if a listener causes the settings to be replaced.
    const auto listeners = *p.on_change;
    for (const auto& listener : listeners) (*listener)(v, cx.app());
  }
}
}  // namespace

float value_from_position(const SliderProps& p, const loom::geometry::Bounds<Pixels>& track,
                          loom::geometry::Point<Pixels> position) {
  const bool horizontal = p.orientation == Axis::Horizontal;
  const float start = horizontal ? track.origin.x.value : track.origin.y.value;
  const float length = horizontal ? track.size.width.value : track.size.height.value;
  const float along = (horizontal ? position.x.value : position.y.value) - start;
  const float clamped = along < 0 ? 0 : (along > length ? length : along);
  // A track without length, as before its first layout, counts as its start instead of dividing by
  // zero.
  float q = length > 0 ? clamped / length : 0;
  if (p.inverted) q = 1 - q;
  // Vertical positions grow downwards while values grow upwards. In a range of 0 to 1, a pointer a
  // quarter of the way down gives 0.75, or 0.25 when inverted.
  const float t = horizontal ? p.min + (p.max - p.min) * q : p.max - (p.max - p.min) * q;
  return snapped(p, t);
}

std::optional<float> value_from_key(const SliderProps& p, float current, std::string_view key) {
  // Returned before the sign flip below, so home and end keep their meaning on an inverted slider.
  if (key == "home") return snapped(p, p.min);
  if (key == "end") return snapped(p, p.max);
  // NOTE: without a step a key moves by a hundredth of the range.
  const float step = p.step != 0 ? p.step : (p.max - p.min) / 100;
  float steps = 0;
  if (key == "left" || key == "down") steps = -1;
  else if (key == "right" || key == "up") steps = 1;
  else if (key == "pagedown") steps = -10;
  else if (key == "pageup") steps = 10;
  else return std::nullopt;
  // An inverted slider grows from the far edge: its keys follow its look.
  if (p.inverted) steps = -steps;
  // May overshoot: page up from 0.5 with step 0.1 asks for 1.5, which snapped cuts to a max of 1.
  return snapped(p, current + steps * step);
}

void SliderRenderer::set_from_position(loom::geometry::Point<Pixels> position, loom::app::Context<SliderRenderer>& cx) {
  store(*this, value_from_position(settings(), track_bounds, position), cx);
}

bool SliderRenderer::set_from_key(std::string_view key, loom::app::Context<SliderRenderer>& cx) {
  // Starts from the clamped current value, so the first key moves on from the default.
  const auto v = value_from_key(settings(), current_value(), key);
  if (!v) return false;
  store(*this, *v, cx);
  return true;
}

loom::element::AnyElement ThumbDrag::render(loom::window::Window&, loom::app::App&) { return loom::components::empty(); }

}  // namespace headless::components::slider
