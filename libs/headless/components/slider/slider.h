#pragma once
// Slider: pick a number between a minimum and a maximum by pressing on the
// track or dragging the thumb. The element moves its settings into a
// SliderRenderer each frame (kept in element state under "renderer", or
// given by the owner), whose view builds the outer box, the root box, the
// track with the filled range, and the thumb. The styled kits fill the four
// modifier lists; the style helpers below build what they put in them.
//
//   auto s = Slider::make(ElementId::name("temperature"));
//   s.props.min = 0; s.props.max = 2; s.props.step = 0.1f;
//   s.props.on_change.emplace({std::make_shared<...>([](float v, App&) { ... })});

#include <optional>

#include "headless/components/slider/xrenderer.h"
#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"

namespace headless::components::slider {

class Slider : public loom::components::DelegatingElement {
 public:

  SliderProps props;
  std::optional<loom::entity::Entity<SliderRenderer>> renderer;

  static Slider make(loom::element::ElementId id);
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

// A renderer the owner keeps (instead of element state).
loom::entity::Entity<SliderRenderer> new_slider_renderer(loom::app::App& app);

// ---- Style helpers of the kits' slider recipes
// Horizontal: width 100 %, height a + b, items centred; else width a + b,
// height 100 %, content centred.
loom::style::StyleRefinement root_box_shape(loom::style::StyleRefinement r, bool horizontal, float a, float b);
// Absolute, anchored at the left and bottom, where a value grows from (an
// inverted slider's range moves to the far edge); fully rounded.
loom::style::StyleRefinement range_placement(loom::style::StyleRefinement r, bool horizontal);
// A circle of a + b + 6 px.
loom::style::StyleRefinement thumb_shape(loom::style::StyleRefinement r, float a, float b);
// A pill of thickness t across the axis, 100 % along it.
loom::style::StyleRefinement track_shape(loom::style::StyleRefinement r, bool horizontal, float t);

}  // namespace headless::components::slider
