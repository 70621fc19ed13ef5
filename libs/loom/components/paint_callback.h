#pragma once
// PaintCallbackElement<T>: a styled leaf that hands its bounds to two
// one-shot callbacks: one at prepaint, whose result T the other receives at
// paint, drawing inside the painting of the element's style (its box,
// clip and transformation). The window border uses it; so does anything
// that paints by hand.
//
//   auto el = components::canvas<Hitbox>(
//       [](Bounds<Pixels> b, Window& w, App&) { return w.insert_hitbox(b, HitboxBlocking::PassThrough); },
//       [](Bounds<Pixels>, Hitbox& hitbox, Window& w, App&) { ... });

#include <functional>
#include <optional>
#include <utility>

#include "loom/components/box_paint.h"
#include "loom/element/drawable.h"
#include "loom/style/style.h"

namespace loom::components {

template <class T>
class PaintCallbackElement {
 public:
  struct RequestLayoutState {};
  using PrepaintState = std::optional<T>;
  using Prepaint = std::function<T(Bounds<Pixels>, window::Window&, app::App&)>;
  using Paint = std::function<void(Bounds<Pixels>, T&, window::Window&, app::App&)>;

  style::StyleRefinement style;
  Prepaint on_prepaint;
  Paint on_paint;

  std::optional<element::ElementId> id() const { return std::nullopt; }

  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app) {
    style::Style s;
    s.refine(style);
    return {window.request_layout(s, {}, app), {}};
  }

  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
                         window::Window& window, app::App& app) {
    if (!on_prepaint) return std::nullopt;
    return std::exchange(on_prepaint, {})(bounds, window, app);
  }

  void paint(const std::optional<element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
             PrepaintState& prepainted, window::Window& window, app::App& app) {
    auto paint_fn = std::exchange(on_paint, {});
    // Without a prepaint result there is nothing to hand over.
    if (!paint_fn || !prepainted) return;
    style::Style s;
    s.refine(style);
    auto body = [&] { paint_box(s, bounds, window, [&] { paint_fn(bounds, *prepainted, window, app); }); };
    auto transform = element_transform(s, bounds, window.scale_factor());
    if (transform.is_identity()) {
      body();
    } else {
      window.with_transformation(transform, body);
    }
  }

  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }
};

template <class T>
PaintCallbackElement<T> canvas(typename PaintCallbackElement<T>::Prepaint prepaint,
                               typename PaintCallbackElement<T>::Paint paint, style::StyleRefinement style = {}) {
  PaintCallbackElement<T> out;
  out.style = std::move(style);
  out.on_prepaint = std::move(prepaint);
  out.on_paint = std::move(paint);
  return out;
}

}  // namespace loom::components
