#pragma once
// The render function of a view type: lease the view's value, render it,
// put it back. Needs the application context.

#include "loom/app/app.h"
#include "loom/components/any_view.h"

namespace loom::components {

template <class V>
element::AnyElement render_view(const AnyView& view, window::Window& window, app::App& app) {
  if (view.entity().entity_type() != type_id<V>()) panic_view_type(type_name<V>());
  auto lease = app.entities().template lease<V>(view.entity_id());
  element::AnyElement element = lease.state().render(window, app);
  app.entities().end_lease(lease);
  return element;
}

}  // namespace loom::components
