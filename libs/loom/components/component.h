#pragma once
// Component: the element of a component's rendered child together with
// the component's name. The name is the element's id, so every element
// inside the component carries it in its global identity (its element
// states, hitbox groups and cached views are the component's own).
//
//   auto element = components::component("Toolbar", toolbar_row.into_element());

#include <span>
#include <utility>

#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"
#include "xstd/shared_string.h"

namespace loom::components {

class ComponentElement : public DelegatingElement {
 public:
  ComponentElement(xstd::SharedString name, element::AnyElement child)
      : m_name(std::move(name)), m_child(std::move(child)) {}

  std::optional<element::ElementId> id() const { return element::ElementId::name(m_name); }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app) {
    return layout_child(std::move(m_child), window, app);
  }

 private:
  xstd::SharedString m_name;
  element::AnyElement m_child;
};

inline element::AnyElement component(xstd::SharedString name, element::AnyElement child) {
  return element::make_element(ComponentElement(std::move(name), std::move(child)));
}

// Prepaints the children of a container in order; the focus they report is
// not needed by containers.
void prepaint_elements(std::span<element::AnyElement> children, window::Window& window, app::App& app);

}  // namespace loom::components
