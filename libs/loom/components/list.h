#pragma once
// List: the virtualised list element. It shows the items of a ListState,
// rendering through its callback only the items in and near its viewport,
// and scrolls by item-relative positions, so a thread of thousands of
// messages costs per frame what the visible messages cost.
//
//   ListState state(messages.size(), ListAlignment::Bottom, px(1024));
//   auto thread = components::list(state, [](std::size_t ix, Window& w, App& app) { return render_message(ix, w, app); })
//                     .with_style([](StyleRefinement& s) { s.size.height = Length(DefiniteLength::fraction(1)); })
//                     .into_element();
//
// Measured lists size themselves from their items; style-sized ones fill
// what their style gives them.

#include <optional>
#include <utility>
#include <variant>

#include "loom/components/list_state.h"
#include "loom/element/drawable.h"
#include "loom/style/style.h"
#include "loom/window/hitbox.h"

namespace loom::components {

class List {
 public:
  enum class Sizing : std::uint8_t { Measured, StyleSized };
  struct RequestLayoutState {};
  struct PrepaintState {
    window::Hitbox hitbox;
    ListLayout layout;
  };

  List(ListState state, ListState::RenderItem render_item, Sizing sizing = Sizing::Measured)
      : m_state(std::move(state)), m_render_item(std::move(render_item)), m_sizing(sizing) {}

  style::StyleRefinement style;

  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
                         window::Window& window, app::App& app);
  void paint(const std::optional<element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
             PrepaintState& prepaint, window::Window& window, app::App& app);

  // Lays out and prepaints the visible items. With `autoscroll`, a
  // descendant's request to be scrolled into view yields the position to
  // scroll to instead, and everything the attempt registered is undone.
  static std::variant<ListLayout, ListOffset> prepaint_items(const ListState& state, Bounds<Pixels> bounds,
                                                             Edges<Pixels> padding, bool autoscroll,
                                                             const ListState::RenderItem& render_item,
                                                             window::Window& window, app::App& app);

  template <class F>
  List&& with_style(F&& f) && {
    f(style);
    return std::move(*this);
  }
  List&& with_sizing(Sizing sizing) && {
    m_sizing = sizing;
    return std::move(*this);
  }
  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }

 private:
  ListState m_state;
  ListState::RenderItem m_render_item;
  Sizing m_sizing;
};

inline List list(ListState state, ListState::RenderItem render_item) {
  return List(std::move(state), std::move(render_item));
}

}  // namespace loom::components
