#pragma once
// The renderer entity a stateful component keeps in the window's element
// state under (its id, "renderer"): created on first use and observed, so
// that notifying it redraws the view that rendered the component.

#include <memory>
#include <utility>

#include "loom/app/app.h"
#include "loom/element/element_id.h"
#include "loom/window/window.h"

namespace headless::components {

template <class T>
struct RendererSlot {
  loom::app::Entity<T> entity;
  std::shared_ptr<loom::subscription::Subscription> observation;
};

// The same under (its id, `child`) for entities other than the renderer.
template <class T, class Make>
loom::app::Entity<T> named_element_state_entity(const loom::element::ElementId& owner, xstd::SharedString child,
                                                loom::window::Window& window, loom::app::App& app, Make&& make) {
  auto gid = window.push_element_id(loom::element::ElementId::named_child(owner, std::move(child)));
  auto entity = window.with_element_state<RendererSlot<T>>(
      gid, [&](std::optional<RendererSlot<T>> kept, loom::window::Window& w) {
        if (!kept) {
          auto created = app.new_entity<T>([&](loom::app::Context<T>&) { return make(); });
          std::shared_ptr<loom::subscription::Subscription> observation;
          if (auto view = w.current_view_if_any()) {
            observation = std::make_shared<loom::subscription::Subscription>(
                app.observe(created, [view = *view](loom::app::Entity<T>, loom::app::App& a) { a.notify(view); }));
          }
          kept = RendererSlot<T> {std::move(created), std::move(observation)};
        }
        loom::app::Entity<T> handle = kept->entity;
        return std::pair(std::move(handle), std::move(*kept));
      });
  window.pop_element_id();
  return entity;
}

template <class T, class Make>
loom::app::Entity<T> element_state_entity(const loom::element::ElementId& owner, loom::window::Window& window,
                                          loom::app::App& app, Make&& make) {
  return named_element_state_entity<T>(owner, "renderer", window, app, std::forward<Make>(make));
}

template <class T>
loom::app::Entity<T> element_state_entity(const loom::element::ElementId& owner, loom::window::Window& window,
                                          loom::app::App& app) {
  return element_state_entity<T>(owner, window, app, [] { return T {}; });
}

}  // namespace headless::components
