/*
 * Connects platform callbacks to the application and carries windows from request to removal. The
 * hooks that do work lock a weak reference, borrow the application for the whole call, and flush
 * the effects they caused before returning. A new window is built outside the application's table:
 * platform window first, then its callbacks, the root view and a first draw, and insertion comes
 * last. Closing takes two steps: the window is marked removed, and process_window_requests later
 * takes it out of the table, tells the observers and may ask for a quit. The platform's quit hook
 * does not use that step and empties the table itself.
 */
#include "loom/app/app_manager.h"

#include "loom/app/app.h"
#include "loom/app/frame_request.h"
#include "loom/app/system_window_tab.h"
#include "loom/platform/window_control_hit_test.h"
#include "loom/text/window_text_system.h"
#include "xlog/xlog.h"

namespace loom::app::app_manager {

namespace {
constexpr const char* kTarget = "loom::app::app_manager::app_manager";

// Awaits the tasks one after another in vector order, so it finishes when the last has finished,
// and at once for an empty vector. The vector is taken by value so that the coroutine owns the
// tasks while it is suspended.
Task<void> join_all(std::vector<Task<void>> futures) {
  for (auto& future : futures) co_await future;
}

// The window control area marked at a point of a drawn frame, as a byte.
std::optional<std::uint8_t> window_control_area_at(const window::Frame& frame, geometry::Point<geometry::Pixels> point) {
  // The hit test runs once for the point. If several marked areas are hit, the first in
  // window_control_areas wins, so the order of that list matters.
  const window::HitTest hit = window::hit_test(frame.hitboxes, point);
  for (const auto& [area, id] : frame.window_control_areas) {
    if (hit.contains(id)) return static_cast<std::uint8_t>(area);
  }
  return std::nullopt;
}
// The platform window's five tab commands, each a window update of the
// window that gives it.
void register_tab_commands(platform::PlatformWindow& platform_window, const WeakApp& weak,
                           window::AnyWindowHandle handle) {
  using system_window_tab::SystemWindowTabController;
  // Builds one callback per command. The act parameter is a plain function pointer, so the lambdas
  // passed in cannot capture; that is why the window id reaches them as an argument.
  auto command = [weak, handle](void (*act)(Window&, App&, WindowId)) {
    return [weak, handle, act]() {
      auto done = weak.update_window(handle, [&](Window& window, App& app) { act(window, app, handle.id); });
      if (done.is_error()) XLOG_ERROR("loom::window::window", "{}", done.error().display());
    };
  };
  platform_window.on_move_tab_to_new_window(command([](Window&, App& app, WindowId id) {
    app.global_mut<SystemWindowTabController>().move_tab_to_new_window(id);
  }));
  platform_window.on_merge_all_windows(command([](Window&, App& app, WindowId id) {
    app.global_mut<SystemWindowTabController>().merge_all_windows(id);
  }));
  platform_window.on_select_next_tab(
      command([](Window&, App& app, WindowId id) { system_window_tab::select_next_tab(app, id); }));
  platform_window.on_select_previous_tab(
      command([](Window&, App& app, WindowId id) { system_window_tab::select_previous_tab(app, id); }));
  platform_window.on_toggle_tab_bar(command([](Window& window, App& app, WindowId) {
    // The controller copies the state the platform window reports and does not flip its own flag,
    // so the two cannot drift apart through repeated toggles.
    if (auto* platform = window.platform_window()) {
      app.global_mut<SystemWindowTabController>().set_tab_bar_visible(platform->tab_bar_visible());
    }
  }));
}
}  // namespace

void install_platform_hooks(App& app) {
  std::weak_ptr<AppCell> weak = app.cell();
  auto& platform = app.platform();
  platform.set_clear_pending_input_callback([weak]() {
    auto cell = weak.lock();
    if (!cell) return;
    // The borrow lasts until the lambda returns, so the keystroke clearing, the flush and the
    // window requests all run under it.
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    for (const auto& handle : app.window_handles()) {
      if (Window* window = app.find_window(handle.id)) window->clear_pending_keystrokes(app);
    }
    app.flush_effects();
    app.process_window_requests();
  });
  // Answers false once the application is gone. Otherwise the active window is asked first, and
  // the global listeners count only if it has no answer or there is no such window.
  platform.set_action_availability_callback([weak](const action::Action& action) {
    auto cell = weak.lock();
    if (!cell) return false;
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    bool available = false;
    if (auto active = app.platform().active_window()) {
      if (Window* window = app.find_window(active->id)) available = window->is_action_available(action);
    }
    if (!available) available = app.has_global_action_listener(action.type_id());
    app.flush_effects();
    return available;
  });
  platform.set_menu_action_callback([weak](const action::Action& action) {
    auto cell = weak.lock();
    if (!cell) return;
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    app.dispatch_action(action);
    app.flush_effects();
    app.process_window_requests();
  });
  platform.set_keyboard_layout_callback([weak]() {
    auto cell = weak.lock();
    if (!cell) return;
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    // The new layout is stored before the observers run, so an observer that reads it from the
    // application sees the current one. An observer that returns false is dropped from the set.
    app.set_keyboard_layout(app.platform().keyboard_layout());
    auto observers = app.keyboard_layout_observers();
    observers.retain(Unit {}, [&](xstd::UniqueFunction<bool(App&)>& callback) { return callback(app); });
    app.flush_effects();
    app.process_window_requests();
  });
  platform.set_spare_callback([weak]() {
    (void)weak;  // this platform never calls it
  });
  platform.set_quit_callback([weak]() {
    auto cell = weak.lock();
    if (!cell) return;
    auto borrow = cell->borrow_mut();
    handle_platform_quit(borrow.app());
  });
}

// Works on a base rectangle. With a base at (100, 100) of 800x600 on a work area from (0, 0) to
// (1920, 1040), the result is (125, 125). With the base at (1200, 100), the right edge would be
// 1225 + 800 = 2025, past 1920, so x returns to 0 and y keeps the unshifted 100. If both edges
// pass, the window goes to the work area's origin. The size is never changed.
platform::WindowBounds default_placement(App& app, const window::WindowBuilder& builder) {
  using geometry::px;
  // Stays empty when there is no active window, or when it is not in the table or has no platform
  // window; the display's default bounds then take its place.
  std::optional<platform::WindowBounds> base;
  if (auto active = app.platform().active_window()) {
    if (Window* window = app.find_window(active->id); window && window->platform_window())
      base = window->platform_window()->restorable_bounds();
  }
  std::shared_ptr<platform::PlatformDisplay> display;
  // A requested display that is not found leaves display null, and the 1024x768 fallback then
  // serves as both work area and base. The primary display is used only when no id was requested.
  if (builder.display_id) {
    for (auto& candidate : app.platform().displays())
      if (candidate->id() == *builder.display_id) {
        display = candidate;
        break;
      }
  } else {
    display = app.platform().primary_display();
  }
  const geometry::Bounds<geometry::Pixels> fallback {{px(0), px(0)}, {px(1024), px(768)}};
  const auto work_area = display ? display->visible_bounds() : fallback;
  if (!base) base = platform::WindowBounds {platform::WindowBoundsKind::Windowed, display ? display->default_bounds() : fallback};
  const auto& b = base->bounds;
  const float x = b.origin.x.value + 25, y = b.origin.y.value + 25;
  // The comparison is strict: a window that ends exactly on the work area's edge still counts as
  // fitting.
  const bool right = geometry::total_cmp(x + b.size.width.value, work_area.origin.x.value + work_area.size.width.value) > 0;
  const bool bottom =
      geometry::total_cmp(y + b.size.height.value, work_area.origin.y.value + work_area.size.height.value) > 0;
  geometry::Point<geometry::Pixels> origin {px(x), px(y)};
  if (right && bottom) {
    origin = work_area.origin;
  } else if (right) {
    origin = {work_area.origin.x, b.origin.y};
  } else if (bottom) {
    origin = {b.origin.x, work_area.origin.y};
  }
  // The kind comes from the base too, so a window opened over a maximized one is itself placed as
  // maximized.
  return {base->kind, {origin, b.size}};
}

xstd::Result<window::AnyWindowHandle> open_window(App& app, window::WindowBuilder builder) {
  XLOG_DEBUG(kTarget, "window_builder={}", builder.debug());
  // Must come before the parameters are filled in, since the code below dereferences window_bounds
  // without a check.
  if (!builder.window_bounds) builder.window_bounds = default_placement(app, builder);
  const WindowId id = app.window_ids()->allocate();
  const window::AnyWindowHandle handle {id, builder.root_view_type};

  platform::WindowParams params;
  params.titlebar = builder.titlebar;
  params.bounds = builder.window_bounds->bounds;
  params.display_id = builder.display_id;
  params.min_size = builder.min_window_size;
  params.kind = builder.window_kind;
  params.is_movable = builder.is_movable;
  params.is_resizable = builder.is_resizable;
  params.is_minimizable = builder.is_minimizable;
  params.is_movable_by_window_background = builder.is_movable_by_window_background;
  params.focus = builder.is_focused;
  params.show = builder.is_visible;
  auto opened = app.platform().open_window(handle, params);
  if (opened.is_error()) {
    (void)app.remove_window_from_table(id);
    return std::move(opened).error();
  }
  std::unique_ptr<platform::PlatformWindow> platform_window = std::move(opened).value();
  // The parameters carried only the rectangle, so the maximized or fullscreen state is applied
  // here, once the platform window exists.
  if (builder.window_bounds->kind == platform::WindowBoundsKind::Maximized) platform_window->zoom();
  if (builder.window_bounds->kind == platform::WindowBoundsKind::Fullscreen) platform_window->toggle_fullscreen();
  // Unnamed decorations follow the title bar options the window opened with.
  if (builder.window_decorations)
    platform_window->request_decorations(*builder.window_decorations == platform::WindowDecorations::Client);
  platform_window->set_background_appearance(builder.window_background);

  // System window tabs: the window's tab group, when the platform keeps one.
  {
    auto& tabs = app.global_mut<system_window_tab::SystemWindowTabController>();
    // Opening a window can turn the controller's flag on but not off: the platform is asked only
    // while the flag is false.
    if (!tabs.tab_bar_visible()) tabs.set_tab_bar_visible(platform_window->tab_bar_visible());
    if (auto tabbed = platform_window->tabbed_windows()) tabs.add_tab(id, *tabbed);
  }

  // Callbacks reach the window through a weak application handle.
  const WeakApp weak = app.to_async();
  auto log_error = [](const xstd::Result<void>& result) {
    if (result.is_error()) XLOG_ERROR("loom::window::window", "{}", result.error().display());
  };
  // Uses two separate updates. The second goes through the application and carries only the id, so
  // it does not need to find the window again.
  platform_window->on_close([weak, handle, log_error]() {
    log_error(weak.update_window(handle, [](Window& window, App&) { window.remove_window(); }));
    // The window is out of the table by now: its tab goes without it.
    log_error(weak.update([id = handle.id](App& app) {
      (void)app.global_mut<system_window_tab::SystemWindowTabController>().remove_tab(id);
    }));
  });
  platform_window->on_request_frame([weak, handle](bool require_presentation, bool force_render) {
    frame_request::handle(weak, handle, require_presentation, force_render);
  });
  platform_window->on_resize([weak, handle, log_error]() {
    log_error(weak.update_window(handle, [](Window& window, App& app) { window.bounds_changed(app); }));
  });
  platform_window->on_moved([weak, handle, log_error]() {
    log_error(weak.update_window(handle, [](Window& window, App& app) { window.bounds_changed(app); }));
  });
  platform_window->on_appearance_changed([weak, handle, log_error]() {
    log_error(weak.update_window(handle, [](Window& window, App& app) { window.appearance_changed(app); }));
  });
  // The activation is stamped with the steady clock, so changes to the system time cannot reorder
  // the recorded activations.
  platform_window->on_active_status_change([weak, handle, log_error](bool active) {
    log_error(weak.update_window(handle, [active, id = handle.id](Window& window, App& app) {
      window.active_status_changed(active, app);
      app.global_mut<system_window_tab::SystemWindowTabController>().record_activation(id,
                                                                                   std::chrono::steady_clock::now());
    }));
  });
  platform_window->on_hover_status_change([weak, handle, log_error](bool hovered) {
    log_error(weak.update_window(handle, [hovered](Window& window, App&) { window.set_hovered(hovered); }));
  });
  platform_window->on_input([weak, handle](const window::PlatformInput& input) {
    auto result = weak.update_window(handle, [&](Window& window, App& app) { return window.dispatch_event(input, app); });
    if (result.is_error()) return window::DispatchEventResult {};  // dropped silently, unhandled
    return result.value();
  });

  // Ownership of the platform window moves here; from now on it must be reached through
  // window->platform_window(), as the local pointer is empty.
  auto window = std::make_unique<Window>(handle, std::move(platform_window), app.keymap(), builder.rem_size);
  // NOTE: the platform window belongs to the window and goes with it, so the
  // callback never outlives it; it reads the drawn frame only, and needs no
  // update of the application, which may be borrowed when the system asks.
  if (auto* hit_test = dynamic_cast<platform::WindowControlHitTest*>(window->platform_window())) {
    // The raw pointer stays valid when the window is inserted below, because moving a unique_ptr
    // does not move the object it owns.
    hit_test->on_hit_test_window_control([w = window.get()](geometry::Point<geometry::Pixels> point) {
      return window_control_area_at(w->rendered_frame(), point);
    });
  }
  register_tab_commands(*window->platform_window(), weak, handle);
  if (auto text_system = app.text_system()) window->set_text_system(std::make_shared<text::WindowTextSystem>(text_system));
  // The handle is on the stack of updating windows only while the root view is built. Push and pop
  // must stay paired around that call.
  app.updating_windows().push_back(handle);
  if (builder.build_root_view) window->set_renderer(builder.build_root_view(*window, app));
  app.updating_windows().pop_back();
  window->appearance_changed(app);
  window->draw(app);
  app.element_arena().clear();
  app.insert_window(std::move(window));
  return handle;
}

void process_window_requests(App& app) {
  std::vector<window::WindowBuilder> requests;
  // The queue is emptied into a local list before anything opens, so a request queued during an
  // opening waits for the next run. Taking from the back turns A, B, C into C, B, A. A failed
  // opening is logged and the rest go on.
  auto& queue = app.pending_window_requests();
  requests.reserve(queue.size());
  while (!queue.empty()) {
    requests.push_back(std::move(queue.back()));
    queue.pop_back();
  }
  for (auto& builder : requests) {
    auto opened = open_window(app, std::move(builder));
    if (opened.is_error()) XLOG_ERROR(kTarget, "{}", opened.error().display());
  }
  // Works from a copy of the handles and looks each one up again, since an observer called for an
  // earlier window may have changed the table.
  auto handles = app.window_handles();
  for (const auto& handle : handles) {
    Window* window = app.find_window(handle.id);
    if (!window || !window->removed()) continue;
    // The window leaves the table first but stays alive in this pointer, so the observers get a
    // usable window while window_count no longer includes it.
    auto removed = app.remove_window_from_table(handle.id);
    auto observers = app.window_closed_observers();
    observers.retain(Unit {}, [&](xstd::UniqueFunction<void(Window&, App&, WindowId)>& callback) {
      callback(*removed, app, handle.id);
      return true;
    });
    // Checked after the observers have run, so a window that one of them has already put in the
    // table prevents the quit. With two windows removed in one pass, the count is 1 and then 0,
    // and only the second asks.
    if (app.quit_mode() <= 1 && app.window_count() == 0) app.quit();
    removed.reset();
  }
}

void handle_platform_quit(App& app) {
  std::vector<Task<void>> futures;
  // The callbacks are taken out of the set, so each runs once. They are called while the windows
  // are still in the table; only the tasks they return are waited for later.
  for (auto& callback : app.quit_observers().remove(Unit {})) futures.push_back(callback(app));
  // Windows are destroyed directly here, so this loop neither calls the window-closed observers
  // nor asks for another quit.
  for (const auto& handle : app.window_handles()) {
    auto window = app.remove_window_from_table(handle.id);
    window.reset();
  }
  app.window_ids()->release_all();
  app.flush_effects();
  app.set_quitting(true);
  // One limit covers all the tasks together, not each in turn. The quitting flag is set only
  // around this wait.
  const bool finished = app.foreground_executor().block(join_all(std::move(futures)),
                                                        std::chrono::duration_cast<executor::Duration>(kQuitWaitLimit));
  if (!finished) XLOG_ERROR(kTarget, "timed out waiting on app_will_quit");
  app.set_quitting(false);
  // Delivers the effects queued while the tasks were running, which the flush before the wait
  // could not have seen.
  app.flush_effects();
  app.process_window_requests();
}

}  // namespace loom::app::app_manager
