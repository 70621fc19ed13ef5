#pragma once
// element_state_entity: the entity a component keeps from frame to frame in
// the window's element state, under the named child "renderer" of the
// component's id (Integer 0 when it has none). Made on first use; while it
// lives, its notifications notify the view that rendered the component, so
// a changed renderer redraws its owner.
//
//   auto renderer = components::element_state_entity<SliderRenderer>(
//       own_id, window, app, [](app::Context<SliderRenderer>&) { return SliderRenderer {}; });

#include <memory>
#include <optional>
#include <utility>

#include "loom/app/app.h"
#include "loom/element/element_id.h"
#include "xlog/xlog.h"

namespace loom::components {

template <class T>
struct ElementStateEntity {
  entity::Entity<T> entity;
  std::shared_ptr<subscription::Subscription> observer;
};

template <class T, class Make>
entity::Entity<T> element_state_entity(const std::optional<element::ElementId>& owner, window::Window& window,
                                       app::App& app, Make&& make,
                                       xstd::SharedString child_name = xstd::SharedString("renderer")) {
  const element::ElementId base = owner ? *owner : element::ElementId::integer(0);
  const element::GlobalElementId key = window.push_element_id(element::ElementId::named_child(base, std::move(child_name)));
  window.pop_element_id();
  return window.template with_element_state<ElementStateEntity<T>>(
      key, [&](std::optional<ElementStateEntity<T>> state, window::Window& w) {
        if (!state) {
          auto made = app.new_entity<T>(std::forward<Make>(make));
          std::shared_ptr<subscription::Subscription> observer;
          if (auto view = w.current_view_if_any()) {
            observer = std::make_shared<subscription::Subscription>(
                app.observe(made, [view = *view](entity::Entity<T>, app::App& a) {
                  XLOG_DEBUG("loom::window::window::element_state",
                             "element_state_entity, notify_entity={}", view.debug());
                  a.notify(view);
                }));
          }
          state = ElementStateEntity<T> {std::move(made), std::move(observer)};
        }
        entity::Entity<T> handle = state->entity;
        return std::pair(std::move(handle), std::move(*state));
      });
}

}  // namespace loom::components
