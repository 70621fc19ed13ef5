/*
 * Shows a looping text animation by wrapping a styled empty div in a repeating animation whose
 * animator adds one span of text. Layout chooses between that and a plain box, and the animator
 * turns the progress it is given into a list position through frame_index.
 */
#include "headless/components/async_pattern/async_pattern.h"

#include <cmath>
#include <cstdint>

#include "loom/components/animable_element.h"
#include "loom/text/span.h"

namespace headless::components::async_pattern {

namespace {
constexpr const char* kComponentName = "headless::components::async_pattern::async_pattern::AsyncPattern";
constexpr float kFrameSeconds = 0.15f;
}

std::size_t frame_index(float progress, std::size_t n) {
  // Leaves before the modulo below, which would divide by zero.
  if (n == 0) return 0;
  const float k = std::floor(progress * static_cast<float>(n));
  std::uint64_t index = 0;
  // Casting a float outside the 64-bit range is undefined, so large products are pinned here;
  // negative and NaN ones fail both tests and stay at 0.
  if (k >= 18446744073709551615.0f) {
    index = UINT64_MAX;
  } else if (k > 0) {
    index = static_cast<std::uint64_t>(k);
  }
  // With n = 10, a progress of 0.37 gives 3, and 1.0 gives 10, which wraps to 0.
  return static_cast<std::size_t>(index % n);
}

std::optional<loom::element::ElementId> AsyncPattern::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, AsyncPattern::RequestLayoutState> AsyncPattern::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  loom::components::Div box;
  box.interactivity.base_style->refine(style);
  loom::element::AnyElement child;
  if (frames.empty()) {
    // NOTE: nothing to step through: an empty box, no frames asked for.
    child = std::move(box).into_element();
  } else {
    loom::components::Animation animation = loom::components::Animation::lasting(
        static_cast<float>(frames.size()) * kFrameSeconds);
    animation.repeat = true;
    // The animator captures its own copy of the list, so it does not depend on this element's
    // lifetime.
    child = loom::components::AnimableElement::wrap(loom::element::ElementId::name("AsyncPattern"), std::move(box),
                                                    std::move(animation))
                .with_animator([frames = frames](loom::components::Div d, float p, loom::window::Window&, loom::app::App&) {
                  d.children.push_back(loom::text::span(frames[frame_index(p, frames.size())]));
                  return d;
                })
                .into_element();
  }
  return layout_child(std::move(child), window, app);
}

}  // namespace headless::components::async_pattern
