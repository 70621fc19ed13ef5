#pragma once
// The entities behind a resizer: ResizerRenderer per resizer (the pane
// renderers by pane id, the pane being dragged, the last bounds) and
// ResizableRenderer per pane (its configuration and its size).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/axis.h"
#include "headless/components/resizer/resizer_layout.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/element/element_id.h"

namespace headless::components::resizer {

// A pane's configuration, handed over at each layout.
struct ResizableConfig {
  std::optional<float> min_size { 100.0f };
  std::optional<float> max_size;
  std::optional<float> default_size;
  bool flexible { false };
  Axis axis { Axis::Vertical };
};

}  // namespace headless::components::resizer

// NOTE: the nested namespaces give the entities the type paths that lease
// conflicts name.
namespace headless::components::resizer::resizable::xrenderer {

class ResizableRenderer {
 public:
  std::optional<ResizableConfig> config;
  std::optional<float> size;
  std::size_t index { 0 };

  // Stops the program when no layout handed a configuration over yet.
  const ResizableConfig& configuration() const;
  PaneSize pane_size() const;
};

}  // namespace headless::components::resizer::resizable::xrenderer

namespace headless::components::resizer::resizer::xrenderer {

using resizable::xrenderer::ResizableRenderer;

class ResizerRenderer {
 public:
  struct Entry {
    loom::element::ElementId id;
    loom::app::Entity<ResizableRenderer> renderer;
  };

  std::optional<loom::element::ElementId> resizing_element_id;
  loom::geometry::Bounds<loom::geometry::Pixels> bounds {};
  // Every pane seen while the renderer lives, in the order first seen; a
  // pane that leaves keeps its entry and size.
  std::vector<Entry> resizables;
  // The panes among the children of the last render, in display order.
  // NOTE: only these take part in the sizes and drags, so that a pane that
  // left (a closed thread) leaves no gap behind.
  std::vector<loom::element::ElementId> children;

  // The pane's renderer, or none.
  std::optional<loom::app::Entity<ResizableRenderer>> resizable(const loom::element::ElementId& id) const;
  // The current panes' renderers in display order.
  std::vector<loom::app::Entity<ResizableRenderer>> current_panes() const;
};

}  // namespace headless::components::resizer::resizer::xrenderer

namespace headless::components::resizer {
using resizable::xrenderer::ResizableRenderer;
using resizer::xrenderer::ResizerRenderer;

using ResizeCallback = std::function<void(const loom::app::Entity<ResizerRenderer>&, loom::app::App&)>;
using HandleRenderer = std::function<loom::components::Div(loom::components::Div, loom::window::Window&, loom::app::App&)>;

// The sizes of `panes` (display order) as the arithmetic sees them, and
// back; `index` is refreshed on the way.
std::vector<PaneSize> read_pane_sizes(const std::vector<loom::app::Entity<ResizableRenderer>>& panes,
                                      loom::app::App& app);
void write_pane_sizes(const std::vector<loom::app::Entity<ResizableRenderer>>& panes,
                      const std::vector<PaneSize>& sizes, loom::app::App& app);
}  // namespace headless::components::resizer
