/*
 * Opens a test window whose own root draws nothing, so that a test can run element phases by hand
 * inside `ElementWindow::frame`. Probe and Box are the elements to drive: Probe logs each phase
 * with the state passed along from the one before, and Box forwards each phase to its children.
 * Elements made in the frame's arena must not be used after the callback returns.
 */
#pragma once
// A test window and a frame scope for driving elements by hand.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "loom/app/app.h"
#include "loom/element/drawable.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"

namespace loom::tests {

struct ElementWindow {
  loom_testing::TestAppContext cx;
  window::AnyWindowHandle handle;
  // The scale factor the frames run at.
  float update_scale = 1.0f;

  ElementWindow() {
    window::WindowBuilder builder;
    builder.build_root_view = [](window::Window&, app::App&) -> window::Window::Renderer {
      return [](window::Window&, app::App&) {};
    };
    handle = cx.update([&](app::App& app) { return app.open_window(std::move(builder)).value(); });
  }

  // Runs `f(Window&, App&)` as a frame: the element arena current, a root
  // dispatch node open; the arena and the layout engine are emptied after.
  template <class F>
  void frame(F&& f) {
    // The inner block ends the arena scope before the arena is cleared, so the arena is no longer
    // current when it is emptied.
    cx.update([&](app::App& app) {
      app.update_window(handle, [&](window::Window& w, app::App& a) {
           {
             // The platform window takes the new scale first, then `bounds_changed` makes the
             // Window pick it up. Both happen before `f`, so the whole frame sees one scale
             // factor.
             if (update_scale != w.scale_factor()) {
               cx.platform().window(handle)->set_scale_factor(update_scale);
               w.bounds_changed(a);
             }
             arena::ElementArenaScope scope(a.element_arena());
             // Clearing first removes nodes left by an earlier frame, so the root pushed next is
             // the tree's first node. `f` must balance its own pushes and pops, or the pop after
             // it closes the wrong node.
             w.next_dispatch_tree().clear();
             w.next_dispatch_tree().push_node();
             f(w, a);
             w.next_dispatch_tree().pop_node();
           }
           w.layout_engine().clear();
           a.element_arena().clear();
         })
          .value();
    });
  }
};

// A leaf of a fixed size that records its phases.
struct Probe {
  // The tokens prove that state travels between phases: `request_layout` returns 7, `prepaint`
  // adds 1 to get 8, and `paint` logs both as "paint 7 8".
  struct RequestLayoutState {
    int token { 0 };
  };
  struct PrepaintState {
    int token { 0 };
  };
  std::optional<element::ElementId> own_id;
  geometry::Size<geometry::Pixels> size {};
  // Shared so that several probes can write to one log and show their relative order. When null,
  // nothing is recorded.
  std::shared_ptr<std::vector<std::string>> log;

  std::optional<element::ElementId> id() const { return own_id; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>& gid,
                                                                  window::Window& w, app::App& app) {
    record("request_layout", gid, w);
    style::Style s;
    s.size = {geometry::Length(size.width), geometry::Length(size.height)};
    return {w.request_layout(s, {}, app), {7}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>& gid, element::Bounds<element::Pixels>,
                         RequestLayoutState& rl, window::Window& w, app::App&) {
    record("prepaint", gid, w);
    return {rl.token + 1};
  }
  void paint(const std::optional<element::GlobalElementId>& gid, element::Bounds<element::Pixels>,
             RequestLayoutState& rl, PrepaintState& pp, window::Window& w, app::App&) {
    record("paint " + std::to_string(rl.token) + " " + std::to_string(pp.token), gid, w);
  }
  // An entry holds the phase, the current id depth and, if the element has a global id, its debug
  // text. Without an id, a prepaint at depth 0 gives "prepaint depth=0".
  void record(const std::string& what, const std::optional<element::GlobalElementId>& gid, window::Window& w) {
    if (log) log->push_back(what + " depth=" + std::to_string(w.element_id_depth()) + (gid ? " " + gid->debug() : ""));
  }
};

// A container laid out with a style, its children in order.
struct Box {
  struct RequestLayoutState {};
  struct PrepaintState {};
  static constexpr bool kStackGuard = true;
  std::optional<element::ElementId> own_id;
  style::Style style;
  std::vector<element::AnyElement> children;
  // Runs before any child is prepainted, so it can change window state that the children will see.
  // An empty function is skipped.
  std::function<void(window::Window&)> on_prepaint;

  std::optional<element::ElementId> id() const { return own_id; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& w, app::App& app) {
    // Children are laid out first because the container's own layout request needs their ids, in
    // child order.
    std::vector<element::LayoutId> ids;
    for (auto& child : children) ids.push_back(child.request_layout(w, app));
    return {w.request_layout(style, ids, app), {}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window& w, app::App& app) {
    if (on_prepaint) on_prepaint(w);
    for (auto& child : children) (void)child.prepaint(w, app);
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>, RequestLayoutState&,
             PrepaintState&, window::Window& w, app::App& app) {
    for (auto& child : children) child.paint(w, app);
  }
};

inline xtaffy::AvailableSpace def(float v) { return xtaffy::AvailableSpace::definite(geometry::px(v)); }

}  // namespace loom::tests
