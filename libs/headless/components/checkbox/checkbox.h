#pragma once
// Checkbox: a box showing one of three marks and stepping through the
// states when clicked. The element moves its configuration into a
// CheckboxRenderer every frame (kept in element state under "renderer", or
// given by the owner) and lays out the renderer's view; the stored state
// survives every new configuration.
//
//   auto c = Checkbox::make(ElementId::name("web-search"));
//   c.props.checked_mark = check_icon();
//   parent.child(std::move(c).into_element());

#include <optional>

#include "headless/components/checkbox/xrenderer.h"
#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"

namespace headless::components::checkbox {

class Checkbox : public loom::components::DelegatingElement {
 public:

  CheckboxProps props;
  std::optional<loom::entity::Entity<CheckboxRenderer>> renderer;

  static Checkbox make(loom::element::ElementId id);
  loom::element::AnyElement into_element() &&;
  // Moves this frame's configuration into the renderer; its handle.
  loom::entity::Entity<CheckboxRenderer> render(loom::window::Window& window, loom::app::App& app);

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

loom::entity::Entity<CheckboxRenderer> new_checkbox_renderer(loom::app::App& app);

}  // namespace headless::components::checkbox
