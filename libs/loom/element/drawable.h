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

#include <cstdint>
#include <new>
#include <optional>
#include <utility>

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
// Room for one T, built and destroyed by its owner, which knows when one
// is there.
template <class T>
class Room {
 public:
  Room() = default;
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  T& get() { return *std::launder(reinterpret_cast<T*>(m_bytes)); }
  template <class... A>
  void emplace(A&&... args) {
    ::new (static_cast<void*>(m_bytes)) T(std::forward<A>(args)...);
  }
  void destroy() { get().~T(); }

 private:
  alignas(T) unsigned char m_bytes[sizeof(T)];
};
}  // namespace detail

template <Element E>
class Drawable {
 public:
  using RL = typename E::RequestLayoutState;
  using PP = typename E::PrepaintState;

  explicit Drawable(E&& element) : m_element(std::move(element)) {}
  // The element made in place from `args` (no move of a finished value).
  template <class... A>
  explicit Drawable(std::in_place_t, A&&... args) : m_element {std::forward<A>(args)...} {}
  // Made in place in the arena, and never moved.
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;
  ~Drawable() { drop_states(); }

  E& element() { return m_element; }

  // NOTE: each step marks the drawable as not started while the element
  // runs, so a later step called from inside another is refused as it
  // would be before the first; the step's own values stay in place (no
  // moves), so a second request_layout is refused even from inside a step.
  LayoutId request_layout(window::Window& window, app::App& app) {
    if (std::exchange(m_phase, Phase::Start) != Phase::Start || m_has_state) {
      xstd::panic("must call request_layout only once");
    }
    if (auto own = m_element.id()) m_global_id = window.push_element_id(std::move(*own));
    auto [layout_id, state] =
        detail::guarded(kGuard, [&] { return m_element.request_layout(m_global_id, window, app); });
    if (m_global_id) window.pop_element_id();
    m_place.layout = {layout_id, {}};
    m_state.emplace(std::move(state));
    m_has_state = true;
    m_phase = Phase::LayoutRequested;
    return layout_id;
  }

  Size<Pixels> measure(Size<AvailableSpace> space, window::Window& window, app::App& app) {
    if (m_phase == Phase::Start) request_layout(window, app);
    const Phase phase = std::exchange(m_phase, Phase::Start);
    const LayoutId layout_id = m_place.layout.layout_id;
    if (phase == Phase::LayoutRequested) {
      window.compute_layout(layout_id, space, app);
    } else if (phase == Phase::Measured) {
      const Size<AvailableSpace>& last = m_place.layout.space;
      if (!last.width.same_as(space.width) || !last.height.same_as(space.height)) {
        window.compute_layout(layout_id, space, app);
      }
    } else {
      xstd::panic("cannot measure after painting");
    }
    m_place.layout = {layout_id, space};
    m_phase = Phase::Measured;
    return window.layout_bounds(layout_id).size;
  }

  void prepaint(window::Window& window, app::App& app) {
    const Phase phase = std::exchange(m_phase, Phase::Start);
    if (phase != Phase::LayoutRequested && phase != Phase::Measured) {
      xstd::panic("must call request_layout before prepaint");
    }
    if (m_global_id) window.enter_element_id(*m_global_id);
    const Bounds<Pixels> bounds = window.layout_bounds(m_place.layout.layout_id);
    const dispatch::DispatchNodeId node = window.next_dispatch_tree().push_node();
    m_place.drawn = {bounds, node};
    m_prepaint_state.emplace(
        detail::guarded(kGuard, [&] { return m_element.prepaint(m_global_id, bounds, m_state.get(), window, app); }));
    m_has_prepaint_state = true;
    window.next_dispatch_tree().pop_node();
    if (m_global_id) window.pop_element_id();
    m_phase = Phase::Prepainted;
  }

  void paint(window::Window& window, app::App& app) {
    if (std::exchange(m_phase, Phase::Start) != Phase::Prepainted) xstd::panic("must call prepaint before paint");
    if (m_global_id) window.enter_element_id(*m_global_id);
    window.next_dispatch_tree().make_node_current(m_place.drawn.node);
    detail::guarded(kGuard, [&] {
      m_element.paint(m_global_id, m_place.drawn.bounds, m_state.get(), m_prepaint_state.get(), window, app);
    });
    if (m_global_id) window.pop_element_id();
    m_phase = Phase::Painted;
    // A painted element's states go now, not with the arena.
    drop_states();
    m_global_id.reset();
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
  // Start -> LayoutRequested -> (Measured) -> Prepainted -> Painted.
  enum class Phase : std::uint8_t { Start, LayoutRequested, Measured, Prepainted, Painted };
  // Until prepaint: the layout id, and the space of the last measure.
  struct LayoutPlace {
    LayoutId layout_id;
    Size<AvailableSpace> space;
  };
  // From prepaint on: the bounds and the dispatch node.
  struct DrawnPlace {
    Bounds<Pixels> bounds;
    dispatch::DispatchNodeId node;
  };
  union Place {
    LayoutPlace layout;
    DrawnPlace drawn;
  };

  void drop_states() {
    if (m_has_prepaint_state) m_prepaint_state.destroy();
    if (m_has_state) m_state.destroy();
    m_has_prepaint_state = false;
    m_has_state = false;
  }

  // NOTE: laid out as small as the phases allow: every element of a frame
  // lives in the frame's arena.
  E m_element;
  Phase m_phase { Phase::Start };
  bool m_has_state { false };
  bool m_has_prepaint_state { false };
  Place m_place { LayoutPlace {} };
  std::optional<GlobalElementId> m_global_id;
  detail::Room<RL> m_state;
  detail::Room<PP> m_prepaint_state;
};

// Moves the element into the current element arena (the application's
// during a draw, else the thread's fallback arena); an lvalue is copied.
// NOTE: taken by reference, so the element moves once, straight into the
// arena: elements are built and moved thousands of times a frame.
template <class E>
  requires Element<std::remove_cvref_t<E>>
AnyElement make_element(E&& element) {
  using T = std::remove_cvref_t<E>;
  if constexpr (std::is_lvalue_reference_v<E>) {
    return make_element(T(element));
  } else {
    auto box = arena::current_element_arena().emplace<Drawable<T>>(std::move(element));
    return AnyElement(std::move(box).erase(), &Drawable<T>::kOps);
  }
}

// An E made from `args` in place in the current element arena.
template <Element E, class... A>
AnyElement emplace_element(A&&... args) {
  auto box = arena::current_element_arena().emplace<Drawable<E>>(std::in_place, std::forward<A>(args)...);
  return AnyElement(std::move(box).erase(), &Drawable<E>::kOps);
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
