#pragma once
// WindowRoot: the root view of every application window: a full-size div
// holding the application's content view, the window's overlay views and,
// last, the frame-rate counter. An application's root style function (its
// font, text colour and background) dresses that div at every frame.
//
//   auto root = app.new_entity<WindowRoot>([&](auto&) { return WindowRoot {content, {}, fps}; });
//   window_root::install(window, root);
//   window_root::root_entity(window).update(app, ...);

#include <functional>
#include <memory>
#include <vector>

#include "loom/components/any_view.h"
#include "loom/components/div.h"
#include "loom/components/window/fps_counter.h"
#include "loom/entity/any_entity.h"

namespace loom::components::window_root {

// A view drawn over the content, keyed by the global id of the element
// that opened it (a popover root), so that its owner can take it away.
struct OverlayEntry {
  element::GlobalElementId key;
  AnyView view;
};

// What an application gives every root div; it reads its theme at each call.
using RootStyle = std::function<Div(Div, window::Window&, app::App&)>;

struct WindowRoot {
  AnyView content;
  std::vector<OverlayEntry> overlays;
  std::optional<entity::Entity<FpsCounter>> fps_counter;
  std::shared_ptr<const RootStyle> root_style {};

  element::AnyElement render(window::Window& window, app::App& app);
  void add_overlay(element::GlobalElementId key, AnyView view) { overlays.push_back({std::move(key), std::move(view)}); }
  // Removes every entry under the key; how many went.
  std::size_t remove_overlays(const element::GlobalElementId& key);
};

// Makes `root` the view each frame of the window starts from.
void install(window::Window& window, const entity::Entity<WindowRoot>& root);
// The window's root view; stops with "root should be window root" when the
// window has none or another kind.
entity::Entity<WindowRoot> root_entity(const window::Window& window);

}  // namespace loom::components::window_root
