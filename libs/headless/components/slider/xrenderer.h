#pragma once
// SliderRenderer: the state behind one slider and its value model. The
// slider element copies its settings in every frame; pointer input on the
// track or the thumb sets the value from a position within the track's
// last bounds, rounded to the step (halves away from zero) and clamped;
// the arrow, page, home and end keys on the focused slider move it too.
//
//   renderer.update(app, [&](SliderRenderer& r, auto& cx) { r.set_from_position(point, cx); });

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "headless/components/axis.h"
#include "loom/components/interactivity.h"
#include "loom/entity/any_entity.h"
#include "loom/style/style_modifiers.h"

namespace loom::app {
class App;
template <class T>
class Context;
}  // namespace loom::app

namespace headless::components::slider {

using components::Axis;

using ChangeListener = std::shared_ptr<const std::function<void(float, loom::app::App&)>>;

struct SliderProps {
  std::optional<loom::components::Interactivity> base;
  loom::style::StyleModifiers root_style_modifiers;
  loom::style::StyleModifiers track_style_modifiers;
  loom::style::StyleModifiers range_style_modifiers;
  loom::style::StyleModifiers thumb_style_modifiers;
  std::optional<std::vector<ChangeListener>> on_change;
  std::optional<float> default_value { 0.5f };
  float min { 0 };
  float max { 1 };
  float step { 0.1f };
  bool disabled { false };
  Axis orientation { Axis::Horizontal };
  // The value grows from the far edge.
  bool inverted { false };
  // The value in a tooltip on the thumb.
  bool show_value { false };
};

// Emitted by the renderer entity on every set from a position.
struct SliderChangeEvent {
  float value { 0 };
};

class SliderRenderer {
 public:
  std::optional<SliderProps> props;
  std::optional<float> value;
  loom::geometry::Bounds<loom::geometry::Pixels> track_bounds {};
  loom::entity::WeakEntity<SliderRenderer> self;

  const SliderProps& settings() const;
  // The stored value, else the default, else 0, clamped to [min, max].
  float current_value() const;
  // Where the current value lies in the range; 0 for an empty range.
  float fraction() const;
  // The fraction of the track's length along the axis.
  float thumb_offset() const;
  void set_from_position(loom::geometry::Point<loom::geometry::Pixels> position,
                         loom::app::Context<SliderRenderer>& cx);
  // The keyboard's moves: steps from the current value, or the range's ends;
  // false for a key that moves nothing.
  bool set_from_key(std::string_view key, loom::app::Context<SliderRenderer>& cx);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The value a pointer position gives (before it is stored).
float value_from_position(const SliderProps& props, const loom::geometry::Bounds<loom::geometry::Pixels>& track,
                          loom::geometry::Point<loom::geometry::Pixels> position);

// The value a key gives from `current`: left and down one step less,
// right and up one more, page down and page up ten steps, home the
// minimum, end the maximum (rounded to the step and clamped as a press
// is); none for another key.
std::optional<float> value_from_key(const SliderProps& props, float current, std::string_view key);

// The drag of a thumb: the renderer it moves. Also the view that follows
// the pointer, which shows nothing.
struct ThumbDrag {
  loom::entity::EntityId renderer_id;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace headless::components::slider
