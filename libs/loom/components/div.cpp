/*
 * Runs a container through layout, prepaint and paint, with Interactivity wrapping each phase and
 * calling back to handle the children. Layout records one id per child; prepaint turns those ids
 * into bounds, measures the content, settles a pending scroll request and places the children at
 * the scroll offset. The hitbox made in prepaint is carried to paint. The image cache provider is
 * asked again in each phase, so it can run three times a frame.
 */
#include "loom/components/div.h"

#include <limits>

#include "loom/app/app.h"
#include "xstd/total_order.h"

namespace loom::components {

namespace {
// The offset that brings the child into the viewport on one axis.
float scroll_into_view(float offset, float child_start, float child_extent, float view_start, float view_extent,
                       bool to_top) {
  if (to_top) return view_start - child_start;
  // A child larger than the viewport cannot fit, so its start is shown.
  if (child_extent > view_extent) return view_start - child_start;
  // Moves only as far as needed: at offset -50 a child at 20 sits at -30, before a viewport
  // starting at 0, and the offset becomes -20.
  if (child_start + offset < view_start) return view_start - child_start;
  // For a viewport from 0 to 100 and offset 0, a child from 120 to 150 ends too far down, giving
  // -50.
  if (child_start + child_extent + offset > view_start + view_extent) {
    return view_start + view_extent - (child_start + child_extent);
  }
  return offset;
}
}  // namespace

std::optional<image::ImageCacheHandle> Div::provided_image_cache(Window& window, app::App& app) const {
  if (!image_cache_provider) return std::nullopt;
  return image_cache_provider(window, app);
}

std::pair<element::LayoutId, Div::RequestLayoutState> Div::request_layout(const std::optional<GlobalElementId>& id,
                                                                          Window& window, app::App& app) {
  RequestLayoutState state;
  state.child_layout_ids.reserve(children.size());
  element::LayoutId layout_id;
  auto image_cache = provided_image_cache(window, app);
  // The window gets a pointer into the local optional, which has to outlive this call.
  window.with_image_cache(image_cache ? &*image_cache : nullptr, [&] {
    layout_id = interactivity.request_layout(id, window, app, [&](const style::Style& style, Window& w, app::App& a) {
      // Ids are pushed in child order, so a position in the bounds list read by prepaint is also
      // the child's index.
      for (auto& child : children) state.child_layout_ids.push_back(child.request_layout(w, a));
      return w.request_layout(style, state.child_layout_ids, a);
    });
  });
  return {layout_id, std::move(state)};
}

Div::PrepaintState Div::prepaint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds,
                                 RequestLayoutState& state, Window& window, app::App& app) {
  auto image_cache = provided_image_cache(window, app);
  // Taking off the element offset removes the scrolling of the parents: a div at y 70 under an
  // offset of -30 is stored as 100.
  if (auto& anchor = interactivity.scroll_anchor) *anchor->origin = bounds.origin - window.element_offset();
  std::vector<Bounds<Pixels>> child_bounds;
  geometry::Size<Pixels> content = bounds.size;
  if (!state.child_layout_ids.empty()) {
    const float big = std::numeric_limits<float>::max();
    float min_x = big;
    float min_y = big;
    float max_x = 0;
    float max_y = 0;
    window.layout_bounds(state.child_layout_ids, child_bounds);
    for (const auto& b : child_bounds) {
      min_x = xstd::total_min(min_x, b.origin.x.value);
      min_y = xstd::total_min(min_y, b.origin.y.value);
      max_x = xstd::total_max(max_x, (b.origin.x + b.size.width).value);
      max_y = xstd::total_max(max_y, (b.origin.y + b.size.height).value);
    }
    // The extent spans the outermost child edges: children at 10 to 40 and 30 to 90 make a width
    // of 80. Without children the div's own size stands in.
    content = {Pixels(max_x - min_x), Pixels(max_y - min_y)};
  }
  if (auto& handle = interactivity.tracked_scroll_handle) {
    auto& s = handle->state();
    s.child_bounds = child_bounds;
    // An index past the last child leaves the request pending, so a later prepaint with more
    // children can still serve it.
    if (s.pending_scroll && s.pending_scroll->child < s.child_bounds.size()) {
      const auto& child = s.child_bounds[s.pending_scroll->child];
      const bool to_top = s.pending_scroll->kind == ScrollHandle::PendingScroll::Kind::ToTop;
      auto& offset = *s.offset;
      // A ToTop request moves y even when that axis is not set to Scroll; x moves only under
      // Scroll and by the least distance.
      if (s.overflow.y == style::Overflow::Scroll || to_top) {
        offset.y = Pixels(scroll_into_view(offset.y.value, child.origin.y.value, child.size.height.value,
                                           s.bounds.origin.y.value, s.bounds.size.height.value, to_top));
      }
      if (s.overflow.x == style::Overflow::Scroll) {
        offset.x = Pixels(scroll_into_view(offset.x.value, child.origin.x.value, child.size.width.value,
                                           s.bounds.origin.x.value, s.bounds.size.width.value, false));
      }
      s.pending_scroll.reset();
    }
  }
  PrepaintState out;
  out.hitbox = interactivity.prepaint(
      id, bounds, content, window, app,
      [&](const style::Style&, Point<Pixels> scroll, const std::optional<Hitbox>&, Window& w, app::App& a) {
        auto prepaint_children = [&] {
          for (auto& child : children) (void)child.prepaint(w, a);
        };
        w.with_image_cache(image_cache ? &*image_cache : nullptr, [&] {
          if (scroll == Point<Pixels> {}) {
            prepaint_children();
          } else {
            w.with_element_offset(scroll, prepaint_children);
          }
        });
        // Comes after the children's prepaint. With a tracked scroll handle the list passed is
        // empty, and the bounds are found in the handle's state.
        if (children_prepainted) children_prepainted(interactivity.tracked_scroll_handle ? std::vector<Bounds<Pixels>> {} : child_bounds, w, a);
      });
  return out;
}

void Div::paint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState&,
                PrepaintState& prepaint, Window& window, app::App& app) {
  auto image_cache = provided_image_cache(window, app);
  window.with_image_cache(image_cache ? &*image_cache : nullptr, [&] {
    interactivity.paint(id, bounds, prepaint.hitbox, window, app, [&](const style::Style&, Window& w, app::App& a) {
      for (auto& child : children) child.paint(w, a);
    });
  });
}

}  // namespace loom::components
