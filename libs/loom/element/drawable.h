#pragma once
// Drawable<E>: the phase machine around one element value. An element type
// E offers:
//
//   using RequestLayoutState = ...;  using PrepaintState = ...;
//   std::optional<ElementId> id() const;
//   std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<GlobalElementId>&, Window&, App&);
//   PrepaintState prepaint(const std::optional<GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, Window&, App&);
//   void paint(const std::optional<GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&,
//              Window&, App&);
//
// and may set `static constexpr bool kStackGuard = true` to run its three
// steps under the stack guard (containers that nest without limit).
//
//   AnyElement e = element::make_element(Empty {});

#include <utility>
#include <variant>

#include "loom/element/any_element.h"
#include "loom/element/element_id.h"
#include "loom/window/window.h"
#include "xstd/panic.h"
#include "xstd/stack_guard.h"

namespace loom::element {

template <class E>
concept Element = requires(E& e, const E& ce, const std::optional<GlobalElementId>& gid, Bounds<Pixels> bounds,
                           typename E::RequestLayoutState& rl, typename E::PrepaintState& pp, window::Window& w,
                           app::App& app) {
  { ce.id() } -> std::convertible_to<std::optional<ElementId>>;
  { e.request_layout(gid, w, app) } -> std::same_as<std::pair<LayoutId, typename E::RequestLayoutState>>;
  { e.prepaint(gid, bounds, rl, w, app) } -> std::same_as<typename E::PrepaintState>;
  e.paint(gid, bounds, rl, pp, w, app);
};

namespace detail {
template <class E>
constexpr bool stack_guarded() {
  if constexpr (requires { E::kStackGuard; }) {
    return E::kStackGuard;
  } else {
    return false;
  }
}

template <class F>
auto guarded(bool guard, F&& f) {
  using R = std::invoke_result_t<F&>;
  if (!guard) return f();
  if constexpr (std::is_void_v<R>) {
    xstd::with_enough_stack(f);
  } else {
    std::optional<R> out;
    xstd::with_enough_stack([&] { out.emplace(f()); });
    return std::move(*out);
  }
}
}  // namespace detail

template <Element E>
class Drawable {
 public:
  using RL = typename E::RequestLayoutState;
  using PP = typename E::PrepaintState;

  explicit Drawable(E element) : m_element(std::move(element)) {}
  E& element() { return m_element; }

  LayoutId request_layout(window::Window& window, app::App& app) {
    auto phase = std::exchange(m_phase, Start {});
    if (!std::holds_alternative<Start>(phase)) xstd::panic("must call request_layout only once");
    std::optional<GlobalElementId> gid;
    auto own = m_element.id();
    if (own) gid = window.push_element_id(std::move(*own));
    auto [layout_id, state] = detail::guarded(kGuard, [&] { return m_element.request_layout(gid, window, app); });
    if (gid) window.pop_element_id();
    m_phase = LayoutRequested {layout_id, std::move(gid), std::move(state)};
    return layout_id;
  }

  Size<Pixels> measure(Size<AvailableSpace> space, window::Window& window, app::App& app) {
    if (std::holds_alternative<Start>(m_phase)) request_layout(window, app);
    auto phase = std::exchange(m_phase, Start {});
    LayoutId layout_id;
    if (auto* requested = std::get_if<LayoutRequested>(&phase)) {
      layout_id = requested->layout_id;
      window.compute_layout(layout_id, space, app);
      m_phase = Measured {layout_id, std::move(requested->global_id), space, std::move(requested->state)};
    } else if (auto* measured = std::get_if<Measured>(&phase)) {
      layout_id = measured->layout_id;
      if (!measured->space.width.same_as(space.width) || !measured->space.height.same_as(space.height)) {
        window.compute_layout(layout_id, space, app);
      }
      measured->space = space;
      m_phase = std::move(*measured);
    } else {
      xstd::panic("cannot measure after painting");
    }
    return window.layout_bounds(layout_id).size;
  }

  void prepaint(window::Window& window, app::App& app) {
    auto phase = std::exchange(m_phase, Start {});
    LayoutId layout_id;
    std::optional<GlobalElementId> gid;
    RL* state_ptr = nullptr;
    if (auto* requested = std::get_if<LayoutRequested>(&phase)) {
      layout_id = requested->layout_id;
      gid = std::move(requested->global_id);
      state_ptr = &requested->state;
    } else if (auto* measured = std::get_if<Measured>(&phase)) {
      layout_id = measured->layout_id;
      gid = std::move(measured->global_id);
      state_ptr = &measured->state;
    } else {
      xstd::panic("must call request_layout before prepaint");
    }
    RL state = std::move(*state_ptr);
    if (gid) window.enter_element_id(gid->last());
    Bounds<Pixels> bounds = window.layout_bounds(layout_id);
    auto node = window.next_dispatch_tree().push_node();
    PP prepaint_state = detail::guarded(kGuard, [&] { return m_element.prepaint(gid, bounds, state, window, app); });
    window.next_dispatch_tree().pop_node();
    if (gid) window.pop_element_id();
    m_phase = Prepainted {node, std::move(gid), bounds, std::move(state), std::move(prepaint_state)};
  }

  void paint(window::Window& window, app::App& app) {
    auto phase = std::exchange(m_phase, Start {});
    auto* prepainted = std::get_if<Prepainted>(&phase);
    if (!prepainted) xstd::panic("must call prepaint before paint");
    if (prepainted->global_id) window.enter_element_id(prepainted->global_id->last());
    window.next_dispatch_tree().make_node_current(prepainted->node);
    detail::guarded(kGuard, [&] {
      m_element.paint(prepainted->global_id, prepainted->bounds, prepainted->state, prepainted->prepaint_state, window,
                      app);
    });
    if (prepainted->global_id) window.pop_element_id();
    m_phase = Painted {};
  }

  static constexpr DrawableOps kOps {
      +[]() { return type_id<E>(); },
      +[](void* d, window::Window& w, app::App& a) { return static_cast<Drawable*>(d)->request_layout(w, a); },
      +[](void* d, window::Window& w, app::App& a) { static_cast<Drawable*>(d)->prepaint(w, a); },
      +[](void* d, window::Window& w, app::App& a) { static_cast<Drawable*>(d)->paint(w, a); },
      +[](void* d, Size<AvailableSpace> s, window::Window& w, app::App& a) {
        return static_cast<Drawable*>(d)->measure(s, w, a);
      },
      +[](void* d) -> void* { return &static_cast<Drawable*>(d)->m_element; },
  };

 private:
  static constexpr bool kGuard = detail::stack_guarded<E>();
  struct Start {};
  struct LayoutRequested {
    LayoutId layout_id;
    std::optional<GlobalElementId> global_id;
    RL state;
  };
  struct Measured {
    LayoutId layout_id;
    std::optional<GlobalElementId> global_id;
    Size<AvailableSpace> space;
    RL state;
  };
  struct Prepainted {
    dispatch::DispatchNodeId node;
    std::optional<GlobalElementId> global_id;
    Bounds<Pixels> bounds;
    RL state;
    PP prepaint_state;
  };
  struct Painted {};

  E m_element;
  std::variant<Start, LayoutRequested, Measured, Prepainted, Painted> m_phase;
};

// Moves the element into the current element arena (the application's
// during a draw, else the thread's fallback arena).
template <Element E>
AnyElement make_element(E element) {
  auto box = arena::current_element_arena().alloc(Drawable<E>(std::move(element)));
  return AnyElement(box.erase(), &Drawable<E>::kOps);
}

// A pass-through element around another handle: each phase runs the
// wrapped one's; the wrapped prepaint's focus answer is dropped.
struct PassThrough {
  struct RequestLayoutState {};
  struct PrepaintState {};
  AnyElement inner;

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<GlobalElementId>&, window::Window& w,
                                                         app::App& app) {
    return {inner.request_layout(w, app), {}};
  }
  PrepaintState prepaint(const std::optional<GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, window::Window& w,
                         app::App& app) {
    (void)inner.prepaint(w, app);
    return {};
  }
  void paint(const std::optional<GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&,
             window::Window& w, app::App& app) {
    inner.paint(w, app);
  }
};

inline AnyElement wrap_any_element(AnyElement element) { return make_element(PassThrough {std::move(element)}); }

}  // namespace loom::element
