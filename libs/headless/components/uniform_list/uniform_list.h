#pragma once
// UniformList: a long list whose items all have the height of one measured
// item. Only the items in view are rendered and laid out; scrolling, hit
// testing and the list's own style come from its interactivity, as for a
// scrolling div.
//
//   UniformList::create(ElementId::name("rows"), 100000,
//                       [](std::size_t start, std::size_t end, Window&, App&) { ... one element per index ... })
//       .track_scroll(handle)
//       .style([](StyleRefinement& s) { s.overflow.y = Overflow::Scroll; ... })
//       .into_element();

#include <functional>
#include <optional>
#include <vector>

#include "headless/components/uniform_list/uniform_list_scroll_handle.h"
#include "loom/components/interactivity.h"
#include "loom/element/drawable.h"

namespace headless::components::uniform_list {

class UniformList {
 public:
  // One element per index of [start, end), in order.
  using RenderItems =
      std::function<std::vector<loom::element::AnyElement>(std::size_t start, std::size_t end, loom::window::Window&,
                                                           loom::app::App&)>;
  // (visible range, bounds, scroll offset, item height, item count) -> an
  // element drawn over the items.
  using Decoration = std::function<loom::element::AnyElement(
      IndexRange, const loom::geometry::Bounds<loom::geometry::Pixels>&, loom::geometry::Point<loom::geometry::Pixels>,
      float item_height, std::size_t item_count, loom::window::Window&, loom::app::App&)>;

  struct RequestLayoutState {};
  struct PrepaintState {
    std::optional<loom::window::Hitbox> hitbox;
    std::vector<loom::element::AnyElement> items;
    std::vector<loom::element::AnyElement> decorations;
  };

  static UniformList create(loom::element::ElementId id, std::size_t item_count, RenderItems render_items);

  template <class F>
  UniformList&& style(F&& f) && {
    f(*m_interactivity.base_style);
    return std::move(*this);
  }
  UniformList&& track_scroll(UniformListScrollHandle handle) && {
    m_interactivity.tracked_scroll_handle = handle.base_handle();
    m_scroll_handle = std::move(handle);
    return std::move(*this);
  }
  UniformList&& with_sizing(ListSizing sizing) && {
    m_sizing = sizing;
    return std::move(*this);
  }
  UniformList&& with_horizontal_sizing(HorizontalSizing sizing) && {
    m_horizontal_sizing = sizing;
    return std::move(*this);
  }
  UniformList&& with_decoration(Decoration decoration) && {
    m_decorations.push_back(std::move(decoration));
    return std::move(*this);
  }
  UniformList&& measure_item_at(std::size_t index) && {
    m_item_to_measure_index = index;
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
  // The size of the item at the measure index laid out as a root with
  // min-content space; (0, 0) for an empty list.
  loom::geometry::Size<loom::geometry::Pixels> measure_item(loom::window::Window& window, loom::app::App& app);

  loom::components::Interactivity m_interactivity;
  std::vector<Decoration> m_decorations;
  RenderItems m_render_items;
  std::size_t m_item_count { 0 };
  std::size_t m_item_to_measure_index { 0 };
  std::optional<UniformListScrollHandle> m_scroll_handle;
  ListSizing m_sizing { ListSizing::FromStyle };
  HorizontalSizing m_horizontal_sizing { HorizontalSizing::FitWidth };
};

}  // namespace headless::components::uniform_list
