/*
 * Passes a checkbox's configuration for one frame to a renderer entity that outlives the element.
 * request_layout calls render, which picks the owner's entity or the one in element state, moves
 * the props into it and returns the handle whose view is then laid out. The props are moved out,
 * so an element is good for one render.
 */
#include "headless/components/checkbox/checkbox.h"

#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "headless/components/element_state_entity.h"

namespace headless::components::checkbox {

namespace {
constexpr const char* kComponentName = "headless::components::checkbox::checkbox::Checkbox";

CheckboxRenderer make_renderer(loom::app::Context<CheckboxRenderer>& cx) {
  CheckboxRenderer r;
  // The handle to itself is weak, since a strong one would keep the entity alive for ever.
  r.self = cx.weak_entity();
  return r;
}
}  // namespace

loom::entity::Entity<CheckboxRenderer> new_checkbox_renderer(loom::app::App& app) {
  return app.new_entity<CheckboxRenderer>(make_renderer);
}

Checkbox Checkbox::make(loom::element::ElementId id) {
  Checkbox c;
  c.props.base.emplace();
  c.props.base->element_id = std::move(id);
  return c;
}

loom::element::AnyElement Checkbox::into_element() && { return loom::element::make_element(std::move(*this)); }

std::optional<loom::element::ElementId> Checkbox::id() const { return loom::element::ElementId::name(kComponentName); }

loom::entity::Entity<CheckboxRenderer> Checkbox::render(loom::window::Window& window, loom::app::App& app) {
  // The id is copied before the update below moves the props away.
  const std::optional<loom::element::ElementId> own = props.base ? props.base->element_id : std::nullopt;
  loom::entity::Entity<CheckboxRenderer> handle =
      renderer ? *renderer
               : components::element_state_entity<CheckboxRenderer>(own ? *own : loom::element::ElementId::integer(0),
                                                                     window, app);
  app.update_entity(handle, [&](CheckboxRenderer& r, loom::app::Context<CheckboxRenderer>& cx) {
    // An entity that was not built by make_renderer may have no handle to itself yet, and the
    // click listener needs one to store the new state.
    if (!r.self.upgrade()) r.self = cx.weak_entity();
    r.props = std::move(props);
  });
  return handle;
}

std::pair<loom::element::LayoutId, Checkbox::RequestLayoutState> Checkbox::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  return layout_child(loom::components::AnyView::from(render(window, app)).into_element(), window, app);
}

}  // namespace headless::components::checkbox
