#pragma once
// ScrollArea: makes a box of content scrollable and lays scrollbars over
// it. It always fills its parent (size it by sizing the parent); inside, a
// viewport scrolls the content through the framework's overflow scrolling,
// and an overlay holds one scrollbar strip per enabled axis. The scroll
// handle is kept in element state across frames, and the viewport captures
// the wheel axes it scrolls so that outer scroll areas stay still.
//
//   ScrollArea(ElementId::name("sidebar")).with_axis(ScrollAxis::Vertical).child(list).into_element();

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <vector>

#include "headless/components/component.h"
#include "loom/components/div.h"
#include "loom/components/scroll_handle.h"


namespace headless::components::scroll_area {

enum class ScrollAxis : std::uint8_t { Vertical = 0, Horizontal = 1, Both = 2 };

// Passed unchanged to the scrollbar.
struct ScrollbarSettings {
  std::optional<loom::geometry::Edges<loom::geometry::AbsoluteLength>> track_padding;
};

using StyleModifier = std::function<loom::style::StyleRefinement(loom::style::StyleRefinement)>;

// The hitbox behaviour that captures the axes the area scrolls in, from
// the offset and maximum of each enabled axis: capture vertical (5),
// horizontal (4), both (3), or pass-through.
loom::window::HitboxBlocking scroll_capture(ScrollAxis axis, loom::geometry::Point<loom::geometry::Pixels> offset,
                                            loom::geometry::Size<loom::geometry::Pixels> max_offset);

class ScrollArea : public Component<ScrollArea> {
 public:
  explicit ScrollArea(loom::element::ElementId id);
  // The caller's source location as the id.
  static ScrollArea new_at_caller(std::source_location where = std::source_location::current());

  ScrollArea&& child(loom::element::AnyElement element) && {
    m_children.push_back(std::move(element));
    return std::move(*this);
  }
  ScrollArea&& with_axis(ScrollAxis axis) && {
    m_axis = axis;
    return std::move(*this);
  }
  ScrollArea&& vertical_scrollbar(ScrollbarSettings settings) && {
    m_vertical_scrollbar = std::move(settings);
    return std::move(*this);
  }
  ScrollArea&& horizontal_scrollbar(ScrollbarSettings settings) && {
    m_horizontal_scrollbar = std::move(settings);
    return std::move(*this);
  }
  ScrollArea&& scroll_handle(const loom::components::ScrollHandle& handle) && {
    m_scroll_handle = handle;
    return std::move(*this);
  }
  ScrollArea&& style_modifier(StyleModifier f) && {
    m_style_modifiers.push_back(std::move(f));
    return std::move(*this);
  }
  ScrollArea&& fill_parent(bool fill) && {
    m_fill_parent = fill;
    return std::move(*this);
  }
  // The base style; the forced 100 % sizes and hidden overflow win over it.
  loom::style::StyleRefinement& style();
  ScrollAxis axis() const { return m_axis; }

  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  std::optional<loom::components::Div> m_base;
  std::vector<StyleModifier> m_style_modifiers;
  std::optional<ScrollbarSettings> m_vertical_scrollbar;
  std::optional<ScrollbarSettings> m_horizontal_scrollbar;
  std::optional<loom::components::ScrollHandle> m_scroll_handle;
  std::vector<loom::element::AnyElement> m_children;
  bool m_fill_parent { false };
  ScrollAxis m_axis { ScrollAxis::Both };
};

}  // namespace headless::components::scroll_area
