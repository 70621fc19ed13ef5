#pragma once
// Scrollbar: a thin rounded thumb along one edge of a scrolled area that
// follows the scroll position; dragging it, clicking the track or turning
// the wheel over the strip scrolls. No track background, no arrows. The
// thumb shows while the pointer moves over the viewport and hides one
// second after the last move.
//
//   holder.child(Scrollbar::vertical(ElementId::name("rows-scrollbar"), handle).into_element());
//
// The element is rebuilt every frame; its ScrollbarRenderer entity keeps
// the state between frames.

#include <optional>
#include <source_location>

#include "headless/components/component.h"
#include "headless/components/scrollbar/xrenderer.h"

namespace headless::components::scrollbar {

class Scrollbar : public Component<Scrollbar> {
 public:
  static Scrollbar vertical(loom::element::ElementId id, ScrollbarHandle handle);
  static Scrollbar horizontal(ScrollbarHandle handle, std::source_location where = std::source_location::current());

  Scrollbar&& with_axis(Axis axis) && {
    m_config->axis = axis;
    return std::move(*this);
  }
  Scrollbar&& track_padding(loom::geometry::Edges<loom::geometry::AbsoluteLength> padding) && {
    m_config->track_padding = padding;
    return std::move(*this);
  }
  Scrollbar&& renderer(loom::app::Entity<ScrollbarRenderer> renderer) && {
    m_renderer = std::move(renderer);
    return std::move(*this);
  }

  // The component's name id, pushed for each of its phases.
  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  Scrollbar(ScrollbarConfig config) : m_config(std::move(config)) {}  // NOLINT
  std::optional<ScrollbarConfig> m_config;
  std::optional<loom::app::Entity<ScrollbarRenderer>> m_renderer;
};

}  // namespace headless::components::scrollbar
