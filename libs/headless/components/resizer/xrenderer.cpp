/*
 * Looks up pane renderers by id and moves sizes between the pane entities and the plain PaneSize
 * values used by the layout arithmetic. The display order from current_panes ties the two
 * together: sizes are read, changed and written back by position, so the same pane list must serve
 * both directions.
 */
#include "headless/components/resizer/xrenderer.h"

#include "xstd/panic.h"

namespace headless::components::resizer::resizable::xrenderer {

const ResizableConfig& ResizableRenderer::configuration() const {
  if (!config) xstd::panic("default option value must be present");
  return *config;
}

// Returns a copy, so changes to it reach the entity only through write_pane_sizes.
PaneSize ResizableRenderer::pane_size() const {
  const ResizableConfig& c = configuration();
  return {size, c.min_size, c.max_size, c.flexible};
}

}  // namespace headless::components::resizer::resizable::xrenderer

namespace headless::components::resizer::resizer::xrenderer {

std::optional<loom::app::Entity<ResizableRenderer>> ResizerRenderer::resizable(const loom::element::ElementId& id) const {
  for (const Entry& e : resizables) {
    if (e.id == id) return e.renderer;
  }
  return std::nullopt;
}

std::vector<loom::app::Entity<ResizableRenderer>> ResizerRenderer::current_panes() const {
  std::vector<loom::app::Entity<ResizableRenderer>> out;
  out.reserve(children.size());
  for (const auto& id : children) {
    // An id without an entry is skipped, so positions in the result can differ from those in
    // children.
    if (auto r = resizable(id)) out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace headless::components::resizer::resizer::xrenderer

namespace headless::components::resizer {

std::vector<PaneSize> read_pane_sizes(const std::vector<loom::app::Entity<ResizableRenderer>>& panes,
                                      loom::app::App& app) {
  std::vector<PaneSize> sizes;
  sizes.reserve(panes.size());
  // Every pane needs its configuration by now, since pane_size stops the program without one.
  for (const auto& p : panes) sizes.push_back(p.read(app).pane_size());
  return sizes;
}

void write_pane_sizes(const std::vector<loom::app::Entity<ResizableRenderer>>& panes,
                      const std::vector<PaneSize>& sizes, loom::app::App& app) {
  for (std::size_t i = 0; i < panes.size() && i < sizes.size(); ++i) {
    app.update_entity(panes[i], [&](ResizableRenderer& r, loom::app::Context<ResizableRenderer>&) {
      // Only the size is carried back; limits and flexibility stay as configured.
      r.size = sizes[i].size;
    });
  }
}

}  // namespace headless::components::resizer
