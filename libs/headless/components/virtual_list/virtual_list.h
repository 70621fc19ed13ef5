#pragma once
// VirtualList: a row or column of items whose sizes are known in advance.
// The start of every item is kept from frame to frame (rebuilt only when
// the sizes change) and only the items in view, plus one, are rendered. It
// scrolls like a div; give it a scroll handle to drive or share the
// position (the data grid's rows all share one).
//
//   VirtualList::create(ElementId::integer(row), sizes, count, Axis::Horizontal, render_cells)
//       .track_scroll(horizontal)
//       .into_element();

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/virtual_list/virtual_list_offsets.h"
#include "loom/components/interactivity.h"
#include "loom/element/drawable.h"

namespace headless::components::virtual_list {

class VirtualList {
 public:
  using RenderItems =
      std::function<std::vector<loom::element::AnyElement>(std::size_t start, std::size_t end, loom::window::Window&,
                                                           loom::app::App&)>;
  struct RequestLayoutState {
    ElementState offsets;
  };
  struct PrepaintState {
    std::optional<loom::window::Hitbox> hitbox;
    std::vector<loom::element::AnyElement> items;
  };

  static VirtualList create(loom::element::ElementId id, std::shared_ptr<const ItemSizes> item_sizes,
                            std::size_t item_count, Axis axis, RenderItems render_items);
  // A list without an id (stops the program at layout).
  static VirtualList without_id(std::shared_ptr<const ItemSizes> item_sizes, std::size_t item_count, Axis axis,
                                RenderItems render_items);

  template <class F>
  VirtualList&& style(F&& f) && {
    f(*m_interactivity.base_style);
    return std::move(*this);
  }
  VirtualList&& track_scroll(const loom::components::ScrollHandle& handle) && {
    m_interactivity.tracked_scroll_handle = handle;
    return std::move(*this);
  }
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

  std::optional<loom::element::ElementId> id() const { return m_interactivity.element_id; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>& id,
                         loom::geometry::Bounds<loom::geometry::Pixels> bounds, RequestLayoutState& state,
                         loom::window::Window& window, loom::app::App& app);
  void paint(const std::optional<loom::element::GlobalElementId>& id,
             loom::geometry::Bounds<loom::geometry::Pixels> bounds, RequestLayoutState& state, PrepaintState& prepaint,
             loom::window::Window& window, loom::app::App& app);

 private:
  loom::components::Interactivity m_interactivity;
  std::shared_ptr<const ItemSizes> m_item_sizes;
  RenderItems m_render_items;
  std::size_t m_item_count { 0 };
  Axis m_axis { Axis::Vertical };
};

}  // namespace headless::components::virtual_list
