#include "loom/app/app_manager.h"

#include "loom/app/app.h"
#include "xlog/xlog.h"

namespace loom::app::app_manager {

namespace {
constexpr const char* kTarget = "loom::app::app_manager::app_manager";

Task<void> join_all(std::vector<Task<void>> futures) {
  for (auto& future : futures) co_await future;
}
}  // namespace

void install_platform_hooks(App& app) {
  std::weak_ptr<AppCell> weak = app.cell();
  auto& platform = app.platform();
  platform.set_clear_pending_input_callback([weak]() {
    auto cell = weak.lock();
    if (!cell) return;
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    app.flush_effects();
    app.process_window_requests();
  });
  platform.set_action_availability_callback([weak](const action::Action&) {
    auto cell = weak.lock();
    if (!cell) return false;
    auto borrow = cell->borrow_mut();
    borrow.app().flush_effects();
    return false;
  });
  platform.set_menu_action_callback([weak](const action::Action&) {
    auto cell = weak.lock();
    if (!cell) return;
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    app.flush_effects();
    app.process_window_requests();
  });
  platform.set_keyboard_layout_callback([weak]() {
    auto cell = weak.lock();
    if (!cell) return;
    auto borrow = cell->borrow_mut();
    App& app = borrow.app();
    app.set_keyboard_layout(app.platform().keyboard_layout());
    auto observers = app.keyboard_layout_observers();
    observers.retain(Unit {}, [&](UniqueFunction<bool(App&)>& callback) { return callback(app); });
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

void process_window_requests(App& app) {
  // Window opening joins with the windows of the application.
  auto handles = app.window_handles();
  for (const auto& handle : handles) {
    Window* window = app.find_window(handle.id);
    if (!window || !window->removed()) continue;
    auto removed = app.remove_window_from_table(handle.id);
    auto observers = app.window_closed_observers();
    observers.retain(Unit {}, [&](UniqueFunction<void(Window&, App&, WindowId)>& callback) {
      callback(*removed, app, handle.id);
      return true;
    });
    if (app.quit_mode() <= 1 && app.window_count() == 0) app.quit();
    removed.reset();
  }
}

void handle_platform_quit(App& app) {
  std::vector<Task<void>> futures;
  for (auto& callback : app.quit_observers().remove(Unit {})) futures.push_back(callback(app));
  for (const auto& handle : app.window_handles()) {
    auto window = app.remove_window_from_table(handle.id);
    window.reset();
  }
  app.window_ids()->release_all();
  app.flush_effects();
  app.set_quitting(true);
  const bool finished = app.foreground_executor().block(join_all(std::move(futures)),
                                                        std::chrono::duration_cast<executor::Duration>(kQuitWaitLimit));
  if (!finished) XLOG_ERROR(kTarget, "timed out waiting on app_will_quit");
  app.set_quitting(false);
  app.flush_effects();
  app.process_window_requests();
}

}  // namespace loom::app::app_manager
