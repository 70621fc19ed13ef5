#pragma once
// Resizer: panes side by side (Horizontal) or stacked (Vertical), filling
// the parent, each with a thin handle at its trailing edge from which the
// boundary is dragged. The sizes live in a ResizerRenderer entity, one per
// pane id, and survive from frame to frame.
//
//   Resizer(ElementId::name("main"))
//       .with_axis(Axis::Horizontal)
//       .child(Resizable().with_id(ElementId::name("sidebar")).default_size(240).child(sidebar))
//       .child(Resizable().with_id(ElementId::name("content")).child(content))
//       .into_element();

#include <optional>
#include <source_location>
#include <vector>

#include "headless/components/component.h"
#include "headless/components/resizer/xrenderer.h"

namespace headless::components::resizer {

// One pane.
class Resizable {
 public:
  explicit Resizable(std::source_location where = std::source_location::current())
      : m_id(loom::element::ElementId::code_location(where)) {}

  Resizable&& with_id(loom::element::ElementId id) && {
    m_id = std::move(id);
    return std::move(*this);
  }
  Resizable&& min_size(std::optional<float> size) && {
    m_config.min_size = size;
    return std::move(*this);
  }
  Resizable&& max_size(std::optional<float> size) && {
    m_config.max_size = size;
    return std::move(*this);
  }
  Resizable&& default_size(std::optional<float> size) && {
    m_config.default_size = size;
    return std::move(*this);
  }
  Resizable&& flexible(bool flexible) && {
    m_config.flexible = flexible;
    return std::move(*this);
  }
  Resizable&& handle_renderer(HandleRenderer renderer) && {
    m_handle_renderer = std::make_shared<HandleRenderer>(std::move(renderer));
    return std::move(*this);
  }
  Resizable&& child(loom::element::AnyElement element) && {
    m_children.push_back(std::move(element));
    return std::move(*this);
  }

 private:
  friend class Resizer;
  std::optional<loom::element::ElementId> m_id;
  ResizableConfig m_config;
  std::vector<loom::element::AnyElement> m_children;
  std::shared_ptr<HandleRenderer> m_handle_renderer;
};

class Resizer : public Component<Resizer> {
 public:
  explicit Resizer(loom::element::ElementId id) : m_id(std::move(id)) {}

  Resizer&& with_axis(Axis axis) && {
    m_axis = axis;
    return std::move(*this);
  }
  Resizer&& child(Resizable pane) && {
    m_children.push_back(std::move(pane));
    return std::move(*this);
  }
  Resizer&& on_resize(ResizeCallback f) && {
    m_on_resize.push_back(std::move(f));
    return std::move(*this);
  }
  Resizer&& on_resize_end(ResizeCallback f) && {
    m_on_resize_end.push_back(std::move(f));
    return std::move(*this);
  }
  Resizer&& renderer(loom::app::Entity<ResizerRenderer> renderer) && {
    m_renderer = std::move(renderer);
    return std::move(*this);
  }
  // Applied last to first over an empty refinement.
  Resizer&& style_modifier(std::function<loom::style::StyleRefinement(loom::style::StyleRefinement)> f) && {
    m_style_modifiers.push_back(std::move(f));
    return std::move(*this);
  }

  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  Axis m_axis { Axis::Vertical };
  std::vector<Resizable> m_children;
  std::vector<ResizeCallback> m_on_resize;
  std::vector<ResizeCallback> m_on_resize_end;
  std::vector<std::function<loom::style::StyleRefinement(loom::style::StyleRefinement)>> m_style_modifiers;
  std::optional<loom::app::Entity<ResizerRenderer>> m_renderer;
};

// The width of a handle's grab area: 4 px either side of the 1 px line.
inline constexpr float kHandleGrabWidth = 9.0f;

}  // namespace headless::components::resizer
