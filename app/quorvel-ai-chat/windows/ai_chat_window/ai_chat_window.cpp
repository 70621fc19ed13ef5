/*
 * Builds the chat window and ties its state to the rest of the program. The builder picks the
 * bounds and, once the window exists, calls AIChatWindow::create, which makes the state entities,
 * starts the background reads and subscribes to window and update events. Rendering then lays out
 * title bar, sidebar, content and toaster from those entities. Changes to the window's bounds and
 * the sidebar's width flow back into the saved configuration. A new conversation is begun by
 * changing the content tab, and an observer of that tab clears the conversation.
 */
#include "windows/ai_chat_window/ai_chat_window.h"

#include "models/conversation/delete_temporary_conversations.h"
#include "windows/ai_chat_window/actions.h"

#include "app/app_state/xread_prompt_vec_entity.h"
#include "app/app_state/xschedule_update_models.h"
#include "headless/components/element_state_entity.h"
#include "loom/components/any_view_render.h"
#include "quorvel-ui/components/sidebar/sidebar_motion.h"
#include "quorvel-ui/components/window/window_root.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_content/ai_chat_content.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/ai_chat_sidebar.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/ai_chat_title_bar.h"
#include "windows/xtoaster/xtoaster.h"
#include "db/conversation/delete_temporary_conversations.h"
#include "db/main_db.h"
#include "loom/app/log_error.h"
#include "quorvel-ui/xkeychain/read_api_key.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/ai_chat_window/xread_state.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"
#include "xupdate/update_manager.h"

namespace quorvel_ai_chat::windows::ai_chat_window {

using app::app_config_state::AppConfigState;
using app::app_state::AppState;
using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::app::EntityList;
using loom::geometry::Pixels;
using loom::window::Window;

namespace {

void save_window_bounds(Window& window, const Entity<AppConfigState>& config, App& app) {
  loom::platform::PlatformWindow* platform_window = window.platform_window();
  // Without a platform window there are no bounds to read, so the configuration keeps its earlier
  // values.
  if (!platform_window) return;
  // The restorable bounds are stored together with their kind, so a maximized window is recorded
  // as maximized.
  loom::platform::WindowBounds bounds = platform_window->restorable_bounds();
  std::optional<std::uint32_t> display_id;
  if (auto display = platform_window->display()) display_id = display->id().value;
  XLOG_DEBUG(kTarget, "window_display_id={}", display_id ? std::to_string(*display_id) : std::string("None"));
  if (bounds.kind == loom::platform::WindowBoundsKind::Maximized) XLOG_DEBUG(kTarget, "window_bounds={}", bounds.debug());
  config.update(app, [&](AppConfigState& c, Context<AppConfigState>&) {
    c.ai_chat_window_display_id = display_id;
    c.ai_chat_window_bounds = bounds;
    // A failed save is only logged; the new values stay in the configuration entity for the rest
    // of the run.
    loom::app::ok_or_log_error(c.save());
  });
}

// Carries the desktop's light or dark setting into the theme and then into syntax colours. The
// order matters, as the syntax theme takes the mode that the first update returns.
void sync_window_appearance(Window& window, const Entity<AppState>& app_state, App& app) {
  using loom::platform::WindowAppearance;
  const AppState& state = app_state.read(app);
  auto theme_mode_state = state.theme_mode_state;
  auto syntax_theme_state = state.syntax_theme_state;
  bool dark = window.appearance() == WindowAppearance::Dark || window.appearance() == WindowAppearance::VibrantDark;
  // The system mode is stored before change_theme_mode runs, and the mode is read back after it,
  // so the result is the one in force and not simply what the window reported.
  xstd::ThemeMode effective = theme_mode_state.update(app, [&](quorvel_ui::xtheme::ThemeModeState& s, auto& cx) {
    s.system_theme_mode = dark ? xstd::ThemeMode::Dark : xstd::ThemeMode::Light;
    quorvel_ui::xtheme::change_theme_mode(s, cx.app());
    return s.theme_mode;
  });
  syntax_theme_state.update(app, [&](quorvel_ui::xtheme::SyntaxThemeState& s, auto& cx) {
    // Follows the effective mode rather than the window's appearance, so code blocks match the
    // rest of the interface.
    s.is_dark = effective == xstd::ThemeMode::Dark;
    cx.notify();
  });
  window.request_redraw();
}

}  // namespace

// Puts the middle of the window on the middle of the display. On a 1920 by 1080 display at 0,0, a
// 1000 by 700 window gets x = 960 - 500 = 460 and y = 540 - 350 = 190. The display's own origin is
// added, which matters for one that does not start at 0,0. A null display counts as an empty area
// at 0,0, so the origin becomes minus half the size.
loom::platform::WindowBounds centered_window_bounds(const loom::platform::PlatformDisplay* display,
                                                    loom::geometry::Size<Pixels> size) {
  loom::geometry::Bounds<Pixels> area {};
  if (display) area = display->bounds();
  loom::geometry::Point<Pixels> origin {
      Pixels(area.origin.x.value + area.size.width.value / 2.0f - size.width.value / 2.0f),
      Pixels(area.origin.y.value + area.size.height.value / 2.0f - size.height.value / 2.0f)};
  return {loom::platform::WindowBoundsKind::Windowed, {origin, size}};
}

loom::window::WindowBuilder chat_window_builder(const AppConfigState& config, Entity<AppState> app_state, App& app) {
  loom::window::WindowBuilder builder;
  builder.titlebar = loom::platform::TitlebarOptions {xstd::SharedString("Quorvel AI Chat"), true};
  // Saved bounds are used as they are; centring is for a configuration that has none yet.
  if (config.ai_chat_window_bounds) {
    builder.window_bounds = *config.ai_chat_window_bounds;
  } else {
    auto primary = app.platform().primary_display();
    builder.window_bounds =
        centered_window_bounds(primary.get(), {Pixels(kDefaultWindowWidth), Pixels(kDefaultWindowHeight)});
  }
  if (config.ai_chat_window_display_id) builder.display_id = loom::platform::DisplayId {*config.ai_chat_window_display_id};
  builder.min_window_size = loom::geometry::Size<Pixels> {Pixels(800.0f), Pixels(200.0f)};
  builder.root_view_type = loom::type_id<loom::components::window_root::WindowRoot>();
  // Runs later, when the window is built, so the closure owns its app_state handle. The view
  // reaches the window through window_root::new_entity, which is why the returned renderer is
  // empty.
  builder.build_root_view = [app_state = std::move(app_state)](Window& window, App& app) -> Window::Renderer {
    Entity<AIChatWindow> view = AIChatWindow::create(app_state, window, app);
    quorvel_ui::components::window::window_root::new_entity(loom::components::AnyView::from(view), window, app);
    return {};
  };
  return builder;
}

// Writes the width to two places: the shared float, which the next render reads as its default,
// and the configuration, from which a later window starts.
void save_sidebar_width(float completed_width, const std::shared_ptr<float>& sidebar_width,
                        const Entity<AppConfigState>& config, App& app) {
  XLOG_DEBUG(kTarget, "completed_sidebar_width={}", completed_width);
  *sidebar_width = completed_width;
  config.update(app, [&](AppConfigState& c, Context<AppConfigState>&) {
    c.ai_chat_sidebar_width = completed_width;
    loom::app::ok_or_log_error(c.save());
  });
}

void xread_provider_api_keys(App& app, const Entity<AppState>& app_state,
                             const Entity<headless::components::toaster::Toaster>& toaster) {
  EntityList<ai::provider::Provider> providers = app_state.read(app).providers.read(app);
  // The callback holds the toaster weakly, so a pending key read does not keep it alive. If the
  // toaster has gone by then, the error is still logged and only the toast is dropped.
  quorvel_ui::xkeychain::read_api_keys(app, providers, [toaster = toaster.downgrade()](const xstd::Error& error, App& app) {
    const std::string text = std::string(kKeyringFailure) + error.display_chain();
    XLOG_ERROR(kTarget, "{}", text);
    if (auto shown = toaster.upgrade()) xtoaster::show_toast(app, *shown, xstd::SharedString(text));
  });
}

namespace {
// The temporary conversations of earlier runs, with their stored files.
scheduler::Task<xstd::Result<void>> delete_temporary_conversations(xdb::sqlite::Pool pool, std::filesystem::path files_dir,
                                                                   std::int64_t last_id) {
  auto deleted =
      co_await db::conversation::delete_temporary_conversations(std::move(pool), std::move(files_dir), last_id);
  // Passes on the error and drops the success value, because the caller's logging helper needs
  // only to know whether the task failed.
  if (deleted.is_error()) co_return std::move(deleted).error();
  co_return xstd::Result<void> {};
}
}  // namespace

namespace {
// The chat window's state, for the key that begins a new conversation.
struct NewConversationWindow {
  // Weak, so that this global does not keep the state of a closed window alive.
  loom::entity::WeakEntity<AIChatWindowState> state;
};
}  // namespace

// Does not clear the conversation itself. Setting the tab to 1 and notifying wakes the observer
// registered in create, which calls reset_conversation_on_new_tab. Without the notify, the old
// conversation would stay on screen.
void begin_new_conversation(const Entity<AIChatWindowState>& window_state, App& app) {
  models::conversation::delete_temporary_conversations(app, window_state);
  window_state.read(app).ai_chat_content_tab_entity.update(app, [](AIChatContentTab& t, auto& cx) {
    t.value = 1;
    cx.notify();
  });
}

void listen_for_new_conversation(App& app) {
  app.on_action<NewConversation>([](const NewConversation&, loom::window::DispatchPhase phase, App& app) {
    // Acts in the bubble phase alone. The global is missing until a first chat window has been
    // created, and the key then does nothing.
    if (phase != loom::window::DispatchPhase::Bubble || !app.has_global<NewConversationWindow>()) return;
    if (auto state = app.global<NewConversationWindow>().state.upgrade()) begin_new_conversation(*state, app);
  });
}

// Order matters here: the entities come first, then the observers that capture them, then the move
// into the state entity, and last the readers and tasks that need that entity.
Entity<AIChatWindow> AIChatWindow::create(const Entity<AppState>& app_state, Window& window, App& app) {
  // The handle is stored so that the application state knows its open chat window; the close
  // handler below clears it again.
  app_state.update(app, [&](AppState& state, Context<AppState>&) { state.ai_chat_window = window.handle(); });
  const AppState& state = app_state.read(app);
  // Handles are copied out of the borrowed state here, so that nothing below needs the reference
  // while the app is being changed.
  Entity<AppConfigState> config = state.app_config_state;
  Entity<ai::provider::Provider> open_router = state.open_router_provider;
  Entity<ai::provider::Provider> ollama = state.ollama_provider;
  Entity<ai::provider::Provider> lm_studio = state.lm_studio_provider;
  Entity<xupdate::UpdateState> update_state = state.update_state;

  // The sidebar width lives behind a shared pointer, so the resize handler can change it without
  // updating the whole state entity.
  AIChatWindowState window_state;
  *window_state.sidebar_width = config.read(app).ai_chat_sidebar_width.value_or(kDefaultSidebarWidth);
  window_state.message_task_manager_entity = app.new_entity<MessageTaskManager>([](auto&) { return MessageTaskManager {}; });
  // Filled before its own entity is made, because its file list is an entity too and needs the app
  // to create it.
  models::conversation::TransientConversation transient;
  transient.file_path_vec_entity = app.new_entity<EntityList<models::conversation::AttachedFile>>(
      [](auto&) { return EntityList<models::conversation::AttachedFile> {}; });
  window_state.transient_conversation_entity =
      app.new_entity<models::conversation::TransientConversation>([&](auto&) { return std::move(transient); });
  window_state.conversation_preview_vec_entity =
      app.new_entity<EntityList<models::ConversationPreview>>([](auto&) { return EntityList<models::ConversationPreview> {}; });
  window_state.bookmarked_message_vec_entity =
      app.new_entity<EntityList<models::message::Message>>([](auto&) { return EntityList<models::message::Message> {}; });
  auto placeholder = conversation_placeholder(app);
  window_state.conversation_entity =
      app.new_entity<models::conversation::Conversation>([&](auto&) { return std::move(placeholder); });
  window_state.ai_chat_content_tab_entity = app.new_entity<AIChatContentTab>([](auto&) { return AIChatContentTab {}; });
  window_state.transient_thread_entity =
      app.new_entity<models::thread::TransientThread>([](auto&) { return models::thread::TransientThread {}; });
  window_state.toaster_entity = xtoaster::new_toaster(app);
  // The observer captures the conversation's handle and not the window state, which at this point
  // is still a local value about to be moved. The subscription is stored in that state, so the two
  // last equally long.
  window_state.subscriptions.push_back(app.observe(
      window_state.ai_chat_content_tab_entity, [conversation = window_state.conversation_entity](Entity<AIChatContentTab> tab, App& app) {
        reset_conversation_on_new_tab(tab, conversation, app);
      }));
  window_state.conversation_section_layout_entity =
      app.new_entity<ConversationSectionLayout>([](auto&) { return ConversationSectionLayout {}; });

  // Copied before window_state is moved from on the next line; the update observer needs it later.
  const auto toaster = window_state.toaster_entity;
  auto state_entity = app.new_entity<AIChatWindowState>([&](auto&) { return std::move(window_state); });

  // The updater's release checks: the first now, then one an interval.
  loom::app::task_detach_and_log_err(app, xupdate::UpdateManager::run_check_loop(app));
  // Lets the new conversation key find this state, since the action handler is registered on the
  // app and not on a window.
  app.set_global(NewConversationWindow {state_entity.downgrade()});
  start_state_readers(app, state_entity);
  loom::app::task_detach_and_log_err(app, app::app_state::xread_prompt_vec_entity(app.to_async(), app_state));
  // Reads the keys after the state entity exists, because failures are shown in its toaster.
  xread_provider_api_keys(app, app_state, state_entity.read(app).toaster_entity);
  // On the runtime: nothing on the main thread waits for it.
  xhelper::conversation::detach_save_and_log_err(
      app, delete_temporary_conversations(db::main_db::pool(app), xhelper::conversation::send_settings(app).files_dir,
                                          db::main_db::last_conversation_id_at_open(app)));
  app::app_state::xschedule_update_models(app, open_router);
  app::app_state::xschedule_update_models(app, ollama);
  app::app_state::xschedule_update_models(app, lm_studio);

  AIChatWindow view;
  // Each change of bounds writes the configuration, so the last position is already saved when the
  // window closes.
  view.subscriptions.push_back(window.observe_bounds(
      [config](Window& w, App& app) {
        save_window_bounds(w, config, app);
        return true;
      },
      app));
  view.subscriptions.push_back(window.observe_appearance(
      [app_state](Window& w, App& app) {
        sync_window_appearance(w, app_state, app);
        return true;
      },
      app));
  // Update news is shown in this window's toaster, whatever part of the program changed the update
  // state.
  view.subscriptions.push_back(
      app.observe(update_state, [toaster](Entity<xupdate::UpdateState> updated, App& app) {
        xtoaster::toast_app_update(app, toaster, updated);
      }));
  const loom::window::AnyWindowHandle handle = window.handle();
  view.subscriptions.push_back(app.on_window_closed([app_state, handle](Window&, App& app, loom::window::WindowId closed) {
    // The handler hears of other windows closing too, so the id is compared before the stored
    // handle is cleared.
    if (closed != handle.id) return;
    app_state.update(app, [](AppState& s, Context<AppState>&) { s.ai_chat_window.reset(); });
  }));
  view.state_entity = state_entity;
  view.app_state_entity = app_state;
  return app.new_entity<AIChatWindow>([&](auto&) { return std::move(view); });
}

namespace {

using quorvel_ui::components::sidebar::sidebar_motion::SidebarMotion;
using quorvel_ui::components::sidebar::sidebar_motion::SidebarMotionRenderer;
namespace hr = headless::components::resizer;

loom::style::StyleRefinement& fill(loom::style::StyleRefinement& s) {
  s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  return s;
}

// The content area: the screen of the content tab, filling the pane.
loom::element::AnyElement content_slot(const Entity<AIChatWindowState>& window_state, const Entity<AppState>& app_state) {
  return loom::components::div()
      .style([](loom::style::StyleRefinement& s) { fill(s); })
      .child(xcomponents::ai_chat_content::AIChatContent(window_state, app_state).into_element())
      .into_element();
}

}  // namespace

// An empty conversation that still has a real thread list entity, so code that reads the list
// finds it empty instead of meeting an unset handle. Each call makes a new list, and two
// placeholders never share one.
models::conversation::Conversation conversation_placeholder(App& app) {
  models::conversation::Conversation c;
  c.thread_vec_entity =
      app.new_entity<EntityList<models::thread::Thread>>([](auto&) { return EntityList<models::thread::Thread> {}; });
  return c;
}

void reset_conversation_on_new_tab(const Entity<AIChatContentTab>& tab, const Entity<models::conversation::Conversation>& conversation,
                                   App& app) {
  // Tab 1 is the new conversation screen; a change to any other value leaves the open conversation
  // alone.
  if (tab.read(app).value != 1) return;
  // Built before the update starts, because making its thread list needs the app, which the update
  // below is using.
  auto placeholder = conversation_placeholder(app);
  conversation.update(app, [&](models::conversation::Conversation& c, Context<models::conversation::Conversation>& cx) {
    // Replaces the value inside the same entity, so views that hold the handle see the empty
    // conversation after the notify.
    c = std::move(placeholder);
    cx.notify();
  });
}

loom::element::AnyElement AIChatWindow::render(Window& window, App& app) {
  const auto root_id = loom::element::ElementId::name("AIChatWindow");
  // Kept as element state under the root id and this name, so the sidebar's motion and width
  // survive from one render to the next. The title bar gets the same entity, so both work on one
  // sidebar.
  Entity<SidebarMotionRenderer> sidebar_renderer = headless::components::named_element_state_entity<SidebarMotionRenderer>(
      root_id, "sidebar_motion_renderer_entity", window, app, [] { return SidebarMotionRenderer {}; });
  Entity<AppConfigState> config = app_state_entity.read(app).app_config_state;
  const AIChatWindowState& state = state_entity.read(app);
  const std::shared_ptr<float> sidebar_width = state.sidebar_width;
  const auto toaster = state.toaster_entity;

  SidebarMotion split(loom::element::ElementId::name("Sidebar"));
  split.renderer = sidebar_renderer;
  // Comes from the shared float, so a width set by dragging holds in later renders without reading
  // the configuration.
  split.default_width = *sidebar_width;
  split.sidebar_panel = hr::Resizable().child(
      xcomponents::ai_chat_sidebar::ai_chat_sidebar::AIChatSidebar(loom::element::ElementId::name("AIChatSidebar"), state_entity,
                                                                  app_state_entity)
          .into_element());
  // The content pane is the flexible one and takes the width that the sidebar leaves.
  split.panels.push_back(hr::Resizable().with_id(loom::element::ElementId::name("AIChatContent")).flexible(true).child(content_slot(state_entity, app_state_entity)));
  (void)std::move(split.resizer).on_resize_end([sidebar_renderer, sidebar_width, config](const Entity<hr::ResizerRenderer>&, App& app) {
    // The width is read from the renderer when the drag ends, so the file is written once a drag
    // and not at each movement.
    save_sidebar_width(sidebar_renderer.read(app).restore_width, sidebar_width, config, app);
  });
  auto body = loom::components::div()
                  .style([](loom::style::StyleRefinement& s) {
                    // Growth gives the body the height left under the title bar. The zero minimum
                    // height below lets it shrink under its content's height; without it, long
                    // content could push the column past the window.
                    s.flex_grow = 1;
                    s.min_size.height = loom::geometry::Length(loom::geometry::px(0));
                    s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
                  })
                  .child(std::move(split).into_element());
  return loom::components::div()
      .with_id(root_id)
      .style([](loom::style::StyleRefinement& s) {
        fill(s);
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
      })
      .child(xcomponents::ai_chat_title_bar::ai_chat_title_bar::AIChatTitleBar(sidebar_renderer, state_entity, app_state_entity)
                 .into_element())
      .child(std::move(body).into_element())
      .child(loom::components::AnyView::from(toaster).into_element())
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window
