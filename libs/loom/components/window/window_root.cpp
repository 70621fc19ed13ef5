/*
 * Builds the window's element tree at each render and ties a root entity to its window. install
 * registers a callback that yields the root's view, and root_entity recovers the typed entity from
 * the window later.
 */
#include "loom/components/window/window_root.h"

#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/components/div.h"
#include "loom/components/window/window_border.h"
#include "xstd/panic.h"

namespace loom::components::window_root {

element::AnyElement WindowRoot::render(window::Window& window, app::App& app) {
  Div root = div().style([](style::StyleRefinement& s) {
    s.size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
    s.size.height = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
  });
  // Both the pointer and the function are tested, because calling an empty std::function throws.
  // Styling comes before the children are added, so the function receives a div without them.
  if (root_style && *root_style) root = (*root_style)(std::move(root), window, app);
  root.children.push_back(content.into_element());
  // Overlays keep the order they were added in, so later ones follow earlier ones.
  for (const auto& overlay : overlays) root.children.push_back(overlay.view.into_element());
  if (fps_counter) root.children.push_back(AnyView::from(*fps_counter).into_element());
  return window_border::window_border(std::move(root).into_element(), window);
}

std::size_t WindowRoot::remove_overlays(const element::GlobalElementId& key) {
  return std::erase_if(overlays, [&](const OverlayEntry& e) { return e.key == key; });
}

void install(window::Window& window, const entity::Entity<WindowRoot>& root) {
  window.set_root_view(root, [view = AnyView::from(root)](window::Window&, app::App&) { return view.into_element(); });
  window.request_redraw();
}

entity::Entity<WindowRoot> root_entity(const window::Window& window) {
  const auto& view = window.root_view();
  // The type is checked before the untyped entity is converted to a WindowRoot.
  if (!view || view->entity_type() != type_id<WindowRoot>()) xstd::panic("root should be window root");
  return entity::Entity<WindowRoot>::from_any(*view);
}

}  // namespace loom::components::window_root
