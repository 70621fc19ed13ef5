#pragma once
// What the Motion element animates: thirteen style properties, the target
// records that give them values and transitions, the merge of a base target
// with a variant, the choice of each property's transition, the live record
// of animated values, and the writes of those values into a box's style.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "headless/components/motion/motion_value/motion_value.h"
#include "loom/geometry/geometry.h"
#include "loom/style/style.h"

namespace headless::components::motion {

enum class MotionProperty : std::uint8_t {
  Top = 0,
  TranslateX = 1,
  TranslateY = 2,
  ScaleX = 3,
  ScaleY = 4,
  Rotate = 5,
  Opacity = 6,
  Width = 7,
  Height = 8,
  MaxW = 9,
  MaxH = 10,
  Radius = 11,
  BorderColor = 12,
};
// The properties with one number each (all but the border colour).
inline constexpr std::size_t kScalarProperties = 12;

// Where a property's value starts: 1 for scale and opacity, else 0.
float rest_value(MotionProperty property);
// A spring for top, translation, scale and rotation; the 0.3 s ease-in-out
// tween for the rest.
Transition builtin_transition(MotionProperty property);

// An optional value per property; rotation in radians, lengths in pixels.
struct MotionStyleValues {
  std::array<std::optional<float>, kScalarProperties> values {};
  std::optional<color::Hsla> border_color;

  std::optional<float>& operator[](MotionProperty p) { return values[static_cast<std::size_t>(p)]; }
  const std::optional<float>& operator[](MotionProperty p) const { return values[static_cast<std::size_t>(p)]; }
};

using TransitionMap = std::map<MotionProperty, Transition>;

struct MotionTarget {
  std::optional<Transition> transition;
  TransitionMap transitions;
  MotionStyleValues values;
};

struct MotionVariant : MotionTarget {
  std::shared_ptr<std::function<void(loom::window::Window&, loom::app::App&)>> on_start;
  std::shared_ptr<std::function<void(loom::app::App&)>> on_complete;
};

// The variant's values and transitions over the base's.
MotionTarget resolve_target(const MotionTarget& base, const MotionVariant* variant);
// The first of: the variant's entry for p, the variant's default, the
// resolved target's entry, the element's entry, the resolved target's
// default, the element's default, the built-in transition.
Transition resolve_transition(MotionProperty p, const MotionVariant* variant, const MotionTarget& resolved,
                              const TransitionMap& element_transitions,
                              const std::optional<Transition>& element_transition);

// The live animated values of one Motion.
struct MotionStyle {
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> bounds;
  std::array<std::optional<MotionValue>, kScalarProperties> values {};
  // Hue, saturation, lightness and alpha.
  std::optional<std::array<MotionValue, 4>> border_color;

  std::optional<MotionValue>& operator[](MotionProperty p) { return values[static_cast<std::size_t>(p)]; }
  const std::optional<MotionValue>& operator[](MotionProperty p) const { return values[static_cast<std::size_t>(p)]; }
  // "MotionStyle { bounds: None, top: Some(1.0), ... }", the current values.
  std::string debug() const;
  template <class F>
  void for_each_value(F&& f) {
    for (auto& v : values) {
      if (v) f(*v);
    }
    if (border_color) {
      for (auto& v : *border_color) f(v);
    }
  }
};

// Every present value at rest (all four border channels when present).
// Logs "is_completed=" when debug logging is on.
bool is_completed(const MotionStyle& style);

// The values' current state written into `out`, property by property; a
// property without a value leaves the field alone.
void write_motion_style(const MotionStyle& style, loom::style::StyleRefinement& out);
// The debug logs of re-targeting the rotation and the radius.
void log_rotation_target(const MotionStyle& style, float target);
void log_radius_target(const MotionStyle& style, float target);

}  // namespace headless::components::motion
