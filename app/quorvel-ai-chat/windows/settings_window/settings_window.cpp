/*
 * Opens the settings window or brings the open one forward, using the handle kept in AppState to
 * tell which. A new window is queued as a builder; when its root view is built,
 * build_settings_window stores the handle, creates the tab, state, sidebar and view entities, and
 * starts the prompt read. A close subscription clears the handle again, which lets the next open
 * make a new window. Rendering reads AppState and the window state afresh and places the content
 * beside the sidebar.
 */
#include "windows/settings_window/settings_window.h"

#include "app/app_state/xread_prompt_vec_entity.h"
#include "loom/app/log_error.h"
#include "loom/components/any_view_render.h"
#include "quorvel-ui/components/window/window_root.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/settings_window/xcomponents/settings_content/settings_content.h"
#include "xapp/app_release.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::settings_window {

using app::app_state::AppState;
using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::geometry::Pixels;
using loom::window::Window;
using xcomponents::settings_sidebar::SettingsSidebar;

namespace {

// The system's appearance into the theme mode, without a notification:
// neither the code themes nor the settings file change through it.
void follow_window_appearance(Window& window, const Entity<AppState>& app_state, App& app) {
  using loom::platform::WindowAppearance;
  // Both dark appearances count as dark; any other value gives the light mode.
  const bool dark = window.appearance() == WindowAppearance::Dark || window.appearance() == WindowAppearance::VibrantDark;
  // The entity handle is copied out, so the reference into AppState is not needed during the
  // update that follows.
  auto theme_mode_state = app_state.read(app).theme_mode_state;
  theme_mode_state.update(app, [&](quorvel_ui::xtheme::ThemeModeState& s, auto& cx) {
    s.system_theme_mode = dark ? xstd::ThemeMode::Dark : xstd::ThemeMode::Light;
    quorvel_ui::xtheme::change_theme_mode(s, cx.app());
  });
}

Entity<SettingsWindow> build_settings_window(const Entity<AppState>& app_state, Window& window, App& app) {
  const loom::window::AnyWindowHandle handle = window.handle();
  // From here on, open() finds this window and activates it instead of queueing another.
  app_state.update(app, [&](AppState& s, Context<AppState>&) { s.settings_window = handle; });
  auto tab = app.new_entity<SettingsContentTab>([](auto&) { return SettingsContentTab {}; });
  auto state = app.new_entity<SettingsWindowState>([&](auto&) { return SettingsWindowState {tab, 0.0f}; });
  // Detached, so the window is built without waiting for the prompts; a failed read is only
  // logged.
  loom::app::task_detach_and_log_err(app, app::app_state::xread_prompt_vec_entity(app.to_async(), app_state));

  SettingsSidebar sidebar_value;
  sidebar_value.version = xapp::build_release().version;
  sidebar_value.tabs.assign(kSettingsContentTabs.begin(), kSettingsContentTabs.end());
  // This is the same entity the window state holds, so the sidebar and the content always agree on
  // the selected tab.
  sidebar_value.selected = tab;
  // Copied by value: a later change of the inset in the window state would not reach the sidebar
  // by itself.
  sidebar_value.vertical_inset = state.read(app).vertical_inset;
  auto sidebar = app.new_entity<SettingsSidebar>([&](auto&) { return std::move(sidebar_value); });

  SettingsWindow view;
  view.app_state = app_state;
  view.state = state;
  view.sidebar = sidebar;
  // Both subscriptions are stored in the view, which ties them to the life of its entity.
  view.subscriptions.push_back(window.observe_appearance(
      [app_state](Window& w, App& app) {
        follow_window_appearance(w, app_state, app);
        return true;
      },
      app));
  // The callback receives the id of whichever window closed, so other windows are filtered out
  // first. The stored handle is then compared as well, so that a handle to a different window is
  // never cleared.
  view.subscriptions.push_back(app.on_window_closed([app_state, handle](Window&, App& app, loom::window::WindowId closed) {
    if (closed != handle.id) return;
    app_state.update(app, [&](AppState& s, Context<AppState>&) {
      if (s.settings_window == handle) s.settings_window.reset();
    });
  }));
  return app.new_entity<SettingsWindow>([&](auto&) { return std::move(view); });
}

}  // namespace

loom::window::WindowBuilder settings_window_builder(Entity<AppState> app_state, App& app) {
  loom::window::WindowBuilder builder;
  builder.titlebar = loom::platform::TitlebarOptions {xstd::SharedString("Settings"), false};
  const loom::geometry::Size<Pixels> size {Pixels(kSettingsWindowWidth), Pixels(kSettingsWindowHeight)};
  // Without a primary display the window opens at the origin.
  if (auto primary = app.platform().primary_display()) {
    builder.window_bounds = ai_chat_window::centered_window_bounds(primary.get(), size);
  } else {
    builder.window_bounds = loom::platform::WindowBounds {loom::platform::WindowBoundsKind::Windowed, {{Pixels(0), Pixels(0)}, size}};
  }
  builder.window_kind = loom::platform::WindowKind::Normal;
  builder.is_resizable = true;
  builder.is_minimizable = true;
  builder.is_visible = true;
  builder.rem_size = 16.0f;
  builder.root_view_type = loom::type_id<loom::components::window_root::WindowRoot>();
  // Runs when the window exists, not when the builder is made, so no entity is created and no
  // handle stored for a window that is merely queued. The closure owns the AppState handle for
  // that reason. The view is attached through WindowRoot, and the returned renderer is empty.
  builder.build_root_view = [app_state = std::move(app_state)](Window& window, App& app) -> Window::Renderer {
    Entity<SettingsWindow> view = build_settings_window(app_state, window, app);
    quorvel_ui::components::window::window_root::new_entity(loom::components::AnyView::from(view), window, app);
    return {};
  };
  return builder;
}

void SettingsWindow::open(const Entity<AppState>& app_state, App& app) {
  if (auto handle = app_state.read(app).settings_window) {
    // Activation is deferred rather than done within the current update, and the closure takes a
    // copy of the handle because it runs after this function has returned.
    app.defer([handle = *handle](App& app) {
      auto found = app.update_window(handle, [](Window& w, App&) {
        if (auto* platform = w.platform_window()) platform->activate();
      });
      // If the window has gone before the deferred call runs, the error is logged and this call
      // opens no replacement.
      if (found.is_error()) loom::app::log_error_with_location(xstd::Error("window is released"));
    });
    return;
  }
  app.queue_window_open(settings_window_builder(app_state, app));
}

// The sidebar is embedded as a lasting entity, whereas the content element is built anew on each
// render from the current state. A fraction of 1 means the full width and height of the parent.
loom::element::AnyElement SettingsWindow::render(Window&, App& app) {
  const AppState& app_state_value = app_state.read(app);
  const SettingsWindowState& window_state = state.read(app);
  return loom::components::div()
      .with_id(loom::element::ElementId::name("SettingsWindow"))
      .style([](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Row;
        s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
        s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
      })
      .child(loom::components::AnyView::from(sidebar).into_element())
      .child(xcomponents::settings_content::SettingsContent(app_state_value, window_state).into_element())
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::settings_window
