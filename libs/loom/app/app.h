#pragma once
// App: the application context, single owner of all framework state on the
// main thread: the entity store, the windows, the globals, the subscriber
// sets and the queue of pending effects. Every change that others must hear
// about is queued as an effect; `flush_effects` delivers the queue at the end
// of every update entry point (a platform callback, a task re-entering
// through its WeakApp, a window update), releases entities whose last handle
// has gone and draws the windows that became dirty.
//
//   auto counter = app.new_entity<Counter>([](Context<Counter>&) { return Counter {}; });
//   auto subscription = app.observe(counter, [](Entity<Counter> c, App& app) { ... });
//   counter.update(app, [](Counter& c, Context<Counter>& cx) { ++c.value; cx.notify(); });
//   app.flush_effects();   // the observer runs here

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "http-client/http_client.h"
#include "loom/app/effect.h"
#include "loom/arena/arena.h"
#include "loom/entity/any_entity.h"
#include "loom/entity/entity_manager.h"
#include "loom/executor/executor.h"
#include "loom/focus/focus_handle.h"
#include "loom/keymap/keymap.h"
#include "loom/menu/menu.h"
#include "loom/asset/asset_key.h"
#include "loom/asset/asset_source.h"
#include "loom/platform/platform.h"
#include "loom/subscription/subscriber_set.h"
#include "loom/svg/svg_renderer.h"
#include "loom/subscription/subscription.h"
#include "loom/util/any_box.h"
#include "loom/util/type_id.h"
#include "xstd/unique_function.h"
#include "loom/window/window.h"
#include "loom/window/window_builder.h"
#include "loom/window/window_id.h"
#include "loom/window/window_invalidator.h"
#include "xstd/result.h"

namespace loom::text {
class TextSystem;
}

namespace loom::app {

using entity::AnyEntity;
using entity::Entity;
using entity::EntityId;
using entity::WeakEntity;
using executor::Task;
using subscription::Subscription;
using subscription::Unit;
using window::AnyWindowHandle;
using window::DispatchPhase;
using window::KeystrokeEvent;
using window::Window;
using window::WindowBuilder;
using window::WindowId;

class App;
class AppCell;
class WeakApp;
template <class T>
class Context;

[[noreturn]] void panic_missing_global(std::string_view type_name);
// Logs "Can't spawn on main thread after on_app_quit" with a backtrace.
void log_spawn_after_quit();

// The application cell: the App and its borrow flag. Shared by the
// platform's hooks and every WeakApp (weakly).
class AppCell : public std::enable_shared_from_this<AppCell> {
 public:
  static std::shared_ptr<AppCell> create(std::shared_ptr<platform::Platform> platform);
  ~AppCell();

  class Borrow {
   public:
    explicit Borrow(AppCell& cell, std::source_location where = std::source_location::current());
    ~Borrow();
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    App& app() const;

   private:
    AppCell& m_cell;
  };
  // Takes the App for writing; a second borrow stops the program.
  Borrow borrow_mut(std::source_location where = std::source_location::current()) { return Borrow(*this, where); }
  bool is_borrowed() const { return m_borrowed; }
  // Access without the borrow flag, for the owner of a borrow.
  App& app_unchecked() { return *m_app; }

 private:
  AppCell() = default;
  std::unique_ptr<App> m_app;
  bool m_borrowed { false };
};

// The application's weak handle with its executors, carried by every
// asynchronous task. It never keeps the application alive; every use after
// the application is gone fails with "app was released".
class WeakApp {
 public:
  WeakApp() = default;
  WeakApp(std::weak_ptr<AppCell> app, executor::BackgroundExecutor background,
          executor::ForegroundExecutor foreground)
      : m_app(std::move(app)), m_background(std::move(background)), m_foreground(std::move(foreground)) {}

  // Runs `f(App&)` with the application borrowed, then flushes effects and
  // processes window requests.
  template <class F>
  auto update(F&& f) const -> xstd::Result<std::invoke_result_t<F&, App&>>;
  // The window variant fails with "window is released" when it is gone.
  template <class F>
  auto update_window(AnyWindowHandle handle, F&& f) const
      -> xstd::Result<std::invoke_result_t<F&, Window&, App&>>;
  // Stops the program when the application is gone.
  template <class F>
  auto update_or_stop(F&& f) const -> std::invoke_result_t<F&, App&>;
  // As update, for a step `f(App&)` that itself returns an xstd::Result:
  // its error, or "app was released", or its value.
  template <class F>
  auto try_update(F&& f) const -> std::invoke_result_t<F&, App&>;

  bool is_released() const { return m_app.expired(); }
  const executor::BackgroundExecutor& background_executor() const { return m_background; }
  const executor::ForegroundExecutor& foreground_executor() const { return m_foreground; }

 private:
  std::weak_ptr<AppCell> m_app;
  executor::BackgroundExecutor m_background;
  executor::ForegroundExecutor m_foreground;
};
using AsyncApp = WeakApp;

// The async context of a window-bound task: the window and a WeakApp.
struct AsyncWindowContext {
  AnyWindowHandle window;
  WeakApp app;
  template <class F>
  auto update(F&& f) const {
    return app.update_window(window, std::forward<F>(f));
  }
};

// An update guard: leases the state, gives typed access, and on end()
// marks the entity changed and stores the state back.
template <class T>
class EntityBorrow {
 public:
  EntityBorrow(App& app, EntityId id);
  EntityBorrow(EntityBorrow&&) noexcept = default;
  EntityBorrow(const EntityBorrow&) = delete;
  ~EntityBorrow() = default;  // an unended lease stops the program
  T& get() { return m_lease.state(); }
  T* operator->() { return &m_lease.state(); }
  void end();

 private:
  App& m_app;
  entity::EntityLease<T> m_lease;
};

class App {
 public:
  using ObserverSet = subscription::SubscriberSet<EntityId, xstd::UniqueFunction<bool(App&)>>;
  struct EventListener {
    TypeId event_type;
    xstd::UniqueFunction<bool(const void* event, App&)> callback;
  };
  using EventListenerSet = subscription::SubscriberSet<EntityId, EventListener>;
  using ReleaseListenerSet = subscription::SubscriberSet<EntityId, xstd::UniqueFunction<void(void* state, App&)>>;
  using GlobalObserverSet = subscription::SubscriberSet<TypeId, xstd::UniqueFunction<bool(App&)>>;
  using NewEntityObserverSet =
      subscription::SubscriberSet<TypeId, xstd::UniqueFunction<void(AnyEntity, Window*, App&)>>;
  using QuitObserverSet = subscription::SubscriberSet<Unit, xstd::UniqueFunction<Task<void>(App&)>>;
  using UnitObserverSet = subscription::SubscriberSet<Unit, xstd::UniqueFunction<bool(App&)>>;
  using WindowClosedObserverSet = subscription::SubscriberSet<Unit, xstd::UniqueFunction<void(Window&, App&, WindowId)>>;
  using KeystrokeInterceptorSet =
      subscription::SubscriberSet<Unit, xstd::UniqueFunction<bool(const KeystrokeEvent&, Window&, App&)>>;
  using GlobalActionListener = std::shared_ptr<xstd::UniqueFunction<void(const action::Action&, DispatchPhase, App&)>>;

  explicit App(std::shared_ptr<platform::Platform> platform);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // ---- Entities
  // Builds the state with a context that refers to the new entity.
  template <class T, class Build>
  Entity<T> new_entity(Build&& build);
  // Leases the state for `f(T&, Context<T>&)` and gives it back.
  template <class T, class F>
  auto update_entity(const Entity<T>& entity, F&& f);
  template <class T>
  const T& read_entity(const Entity<T>& entity) {
    return m_entities.read<T>(entity.entity_id());
  }
  template <class T>
  EntityBorrow<T> borrow_entity(const Entity<T>& entity) {
    return EntityBorrow<T>(*this, entity.entity_id());
  }
  entity::EntityMap& entities() { return m_entities; }

  // The entity changed: marks the windows that rendered it dirty and queues
  // EntityChanged once until it is delivered.
  void notify(EntityId id);

  // ---- Effects
  void push_effect(Effect effect);
  void push_global_changed(TypeId type);
  void defer(xstd::UniqueFunction<void(App&)> callback);
  template <class E>
  void emit(EntityId emitter, E event) {
    auto box = m_event_arena.alloc(std::move(event));
    push_effect(EventEmitted {type_id<E>(), emitter, arena::AnyArenaBox(box)});
  }
  // The key bindings changed: every window renders anew.
  void notify_keymap_changed() { push_effect(WindowsRefresh {}); }
  // The effect cycle.
  void flush_effects();
  // Opens queued windows and removes closed ones.
  void process_window_requests();
  std::size_t pending_effect_count() const { return m_effect_queue.size(); }
  arena::Arena& event_arena() { return m_event_arena; }
  arena::Arena& element_arena() { return m_element_arena; }
  // The value being dragged, if any (one per application).
  window::AnyDrag* active_drag() { return m_active_drag ? &*m_active_drag : nullptr; }
  bool has_active_drag() const { return m_active_drag.has_value(); }
  void set_active_drag(window::AnyDrag drag) { m_active_drag = std::move(drag); }
  std::optional<window::AnyDrag> take_active_drag() { return std::exchange(m_active_drag, std::nullopt); }

  // ---- Globals
  // Stores the value, returning the previous one; does not mark it changed.
  template <class G>
  std::optional<G> set_global(G value);
  template <class G>
  const G& global() const;
  // Marks the global changed, then gives it.
  template <class G>
  G& global_mut();
  // Marks it changed; stores the default value first when none is stored.
  template <class G>
  G& default_global();
  template <class G>
  bool has_global() const {
    return m_globals.contains(type_id<G>());
  }
  template <class G>
  std::optional<G> remove_global();
  // Takes the global out for `f(G&, App&)`, marks it changed, puts it back.
  template <class G, class F>
  auto update_global(F&& f);
  // A number that moves on with every change of the global G (stored,
  // marked changed, removed), so that what is computed from it may be kept
  // while the number stays.
  template <class G>
  std::uint64_t global_revision() const {
    return global_revision(type_id<G>());
  }
  std::uint64_t global_revision(TypeId type) const;

  // ---- Subscriptions (activated at the end of the current cycle)
  // `f(Entity<T>, App&)` after every notify of the entity, while it lives.
  template <class T, class F>
  Subscription observe(const Entity<T>& entity, F&& f);
  // `f(Entity<T>, const E&, App&)` for every event E the entity emits.
  template <class T, class E, class F>
  Subscription subscribe(const Entity<T>& entity, F&& f);
  // `f(T&, App&)` once, when the entity is released.
  template <class T, class F>
  Subscription observe_release(const Entity<T>& entity, F&& f);
  // `f(App&)` after every change of the global G.
  template <class G, class F>
  Subscription observe_global(F&& f);
  // `f(T&, Window*, Context<T>&)` for every new entity of type T.
  template <class T, class F>
  Subscription observe_new(F&& f);
  // `f(App&) -> Task<void>`, once, when the application quits.
  Subscription on_app_quit(xstd::UniqueFunction<Task<void>(App&)> f);
  Subscription on_keyboard_layout_change(xstd::UniqueFunction<bool(App&)> f);
  Subscription on_app_restart(xstd::UniqueFunction<bool(App&)> f);
  Subscription on_window_closed(xstd::UniqueFunction<void(Window&, App&, WindowId)> f);

  ObserverSet& observers() { return m_observers; }
  EventListenerSet& event_listeners() { return m_event_listeners; }
  ReleaseListenerSet& release_listeners() { return m_release_listeners; }
  GlobalObserverSet& global_observers() { return m_global_observers; }
  NewEntityObserverSet& new_entity_observers() { return m_new_entity_observers; }
  QuitObserverSet& quit_observers() { return m_quit_observers; }
  UnitObserverSet& keyboard_layout_observers() { return m_keyboard_layout_observers; }
  UnitObserverSet& restart_observers() { return m_restart_observers; }
  WindowClosedObserverSet& window_closed_observers() { return m_window_closed_observers; }

  // ---- Tasks
  const executor::ForegroundExecutor& foreground_executor() const { return m_foreground; }
  const executor::BackgroundExecutor& background_executor() const { return m_background; }
  WeakApp to_async() const;
  // Spawns `f(AsyncApp) -> Task<R>` on the main thread.
  template <class F>
  auto spawn(F&& f, std::source_location location = std::source_location::current());

  // ---- Windows
  // Runs `f(Window&, App&)` inside a window update; "window is released"
  // when the window is gone.
  template <class F>
  auto update_window(AnyWindowHandle handle, F&& f) -> xstd::Result<std::invoke_result_t<F&, Window&, App&>>;
  Window* find_window(WindowId id);
  std::vector<AnyWindowHandle> window_handles() const;
  std::size_t window_count() const { return m_window_count; }
  // Inserts a window by the table rules (the open-window path).
  void insert_window(std::unique_ptr<Window> window);
  // Releases the id and takes the window out of the table.
  std::unique_ptr<Window> remove_window_from_table(WindowId id);
  const std::shared_ptr<window::WindowIdAllocator>& window_ids() const { return m_window_ids; }
  std::vector<AnyWindowHandle>& updating_windows() { return m_updating_windows; }
  std::optional<AnyWindowHandle> current_window() const {
    if (m_updating_windows.empty()) return std::nullopt;
    return m_updating_windows.back();
  }
  // The end of a draw of `window`: which entities it read.
  void update_rendered_entities(Window& window, const entity::EntityIdSet& read);
  std::uint8_t quit_mode() const { return m_quit_mode; }
  void set_quit_mode(std::uint8_t mode) { m_quit_mode = mode; }

  // ---- HTTP: the no-operation client until start-up installs the real one.
  const std::shared_ptr<http_client::HttpClient>& http_client() const { return m_http_client; }
  void set_http_client(std::shared_ptr<http_client::HttpClient> client) { m_http_client = std::move(client); }

  // ---- Prompts: the application's own prompt renderer, shown in place
  // of platform prompts; it answers through Window::answer_prompt.
  using PromptRenderer = xstd::UniqueFunction<void(const window::PromptRequest&, Window&, App&)>;
  void set_prompt_renderer(PromptRenderer renderer) { m_prompt_renderer = std::move(renderer); }
  PromptRenderer& prompt_renderer() { return m_prompt_renderer; }

  // ---- Keyboard, actions and focus
  const std::shared_ptr<keymap::Keymap>& keymap() const { return m_keymap; }
  // Adds bindings to the keymap; every window refreshes.
  void bind_keys(std::vector<keymap::KeyBinding> bindings) { m_keymap->add_bindings(std::move(bindings), this); }
  const action::ActionRegistry& action_registry() const { return *m_action_registry; }
  const std::shared_ptr<focus::FocusMap>& focus_map() const { return m_focus_map; }
  focus::FocusHandle focus_handle() { return focus::FocusHandle(m_focus_map); }
  // `f(const KeystrokeEvent&, Window&, App&) -> keep`, before bindings are matched.
  Subscription intercept_keystrokes(xstd::UniqueFunction<bool(const KeystrokeEvent&, Window&, App&)> f);
  KeystrokeInterceptorSet& keystroke_interceptors() { return m_keystroke_interceptors; }
  void stop_propagation() { m_propagate_event = false; }
  void propagate() { m_propagate_event = true; }
  bool propagating() const { return m_propagate_event; }
  // A global listener `f(const A&, DispatchPhase, App&)` for actions of type A.
  template <class A, class F>
  void on_action(F&& f) {
    m_global_action_listeners[type_id<A>()].push_back(std::make_shared<xstd::UniqueFunction<void(const action::Action&, DispatchPhase, App&)>>(
        [f = std::forward<F>(f)](const action::Action& a, DispatchPhase phase, App& app) mutable {
          f(static_cast<const A&>(a), phase, app);
        }));
  }
  bool has_global_action_listener(TypeId type) const {
    auto found = m_global_action_listeners.find(type);
    return found != m_global_action_listeners.end() && !found->second.empty();
  }
  // Global listeners when there are any, else the active window's focused element.
  void dispatch_action(const action::Action& action);
  // Hands the menus and the keymap to the platform; no copy is kept.
  void set_menus(std::vector<menu::Menu> menus);

  // ---- Opening windows
  xstd::Result<AnyWindowHandle> open_window(WindowBuilder builder);
  // Opens the window once the current update ends.
  void queue_window_open(WindowBuilder builder) { m_pending_window_requests.push_back(std::move(builder)); }
  std::vector<WindowBuilder>& pending_window_requests() { return m_pending_window_requests; }

  // ---- Assets: the application's embedded files (none until installed).
  // Installing a source builds a new SVG renderer that reads its fonts there.
  void set_asset_source(std::shared_ptr<const asset::AssetSource> source) {
    m_asset_source = std::move(source);
    m_svg_renderer = svg::SvgRenderer(m_asset_source);
  }
  const std::shared_ptr<const asset::AssetSource>& asset_source() const { return m_asset_source; }
  // One shared load task per asset key, kept for the app's life.
  asset::AssetTasks& asset_tasks() { return m_asset_tasks; }
  // The renderer of icons and SVG images; shared with background loads.
  const svg::SvgRenderer& svg_renderer() const { return m_svg_renderer; }
  void set_svg_renderer(svg::SvgRenderer renderer) { m_svg_renderer = std::move(renderer); }

  // ---- Text: the font front over the platform's text system, built on
  // first use; none when the platform has no text system.
  std::shared_ptr<text::TextSystem> text_system();

  // ---- Platform and quit
  platform::Platform& platform() { return *m_platform; }
  const std::shared_ptr<platform::Platform>& platform_ptr() const { return m_platform; }
  void quit() { m_platform->quit(); }
  bool quitting() const { return m_quitting; }
  void set_quitting(bool quitting) { m_quitting = quitting; }
  // While set, window draws swap their frames and report focus changes but
  // lay out, prepaint and paint nothing (a caller that must keep windows
  // from touching their views, such as a teardown in progress).
  bool skip_drawing() const { return m_skip_drawing; }
  void set_skip_drawing(bool skip) { m_skip_drawing = skip; }
  const platform::KeyboardLayout& keyboard_layout() const { return m_keyboard_layout; }
  void set_keyboard_layout(platform::KeyboardLayout layout) { m_keyboard_layout = std::move(layout); }
  void restart();
  // What the restart under way starts in place of the running program: for
  // the restart observers, which run before the platform is asked.
  void set_restart_path(std::string path) { m_restart_path = std::move(path); }
  // The cell this App lives in.
  const std::weak_ptr<AppCell>& cell() const { return m_cell; }

 private:
  void bump_global_revision(TypeId type) { m_global_revisions[type] = ++m_last_global_revision; }
  friend class AppCell;
  template <class T>
  friend class Context;

  void release_entities();
  void deliver(Effect& effect);
  void draw_dirty_windows();
  template <class Set, class Key, class Callback>
  Subscription insert_deferred(Set& set, const Key& key, Callback callback);

  // NOTE: the entity map is declared first so that it goes last: states,
  // tasks and callbacks still holding handles drop them on a live table.
  entity::EntityMap m_entities;
  std::shared_ptr<platform::Platform> m_platform;
  std::shared_ptr<const asset::AssetSource> m_asset_source;
  svg::SvgRenderer m_svg_renderer { nullptr };
  asset::AssetTasks m_asset_tasks;
  std::shared_ptr<text::TextSystem> m_text_system;
  executor::ForegroundExecutor m_foreground;
  executor::BackgroundExecutor m_background;
  std::weak_ptr<AppCell> m_cell;

  std::deque<Effect> m_effect_queue;
  std::unordered_set<EntityId> m_pending_notify_ids;
  std::unordered_set<TypeId, TypeIdHash> m_pending_global_types;
  arena::Arena m_event_arena;
  arena::Arena m_element_arena;
  std::optional<window::AnyDrag> m_active_drag;
  std::vector<AnyWindowHandle> m_updating_windows;
  std::unordered_map<TypeId, AnyBox, TypeIdHash> m_globals;
  std::unordered_map<TypeId, std::uint64_t, TypeIdHash> m_global_revisions;
  std::uint64_t m_last_global_revision { 0 };

  ObserverSet m_observers;
  EventListenerSet m_event_listeners;
  ReleaseListenerSet m_release_listeners;
  GlobalObserverSet m_global_observers;
  NewEntityObserverSet m_new_entity_observers;
  UnitObserverSet m_keyboard_layout_observers;
  QuitObserverSet m_quit_observers;
  UnitObserverSet m_restart_observers;
  WindowClosedObserverSet m_window_closed_observers;

  struct WindowSlot {
    std::uint32_t version { 0 };
    std::unique_ptr<Window> window;
  };
  std::vector<WindowSlot> m_windows;
  std::size_t m_window_count { 0 };
  std::shared_ptr<window::WindowIdAllocator> m_window_ids;
  std::uint8_t m_quit_mode { 0 };
  std::unordered_map<EntityId, std::unordered_map<WindowId, window::WindowInvalidator>> m_window_invalidators;
  std::unordered_map<WindowId, entity::EntityIdSet> m_rendered_entities;

  std::vector<WindowBuilder> m_pending_window_requests;
  std::shared_ptr<keymap::Keymap> m_keymap;
  std::shared_ptr<action::ActionRegistry> m_action_registry;
  std::shared_ptr<focus::FocusMap> m_focus_map;
  KeystrokeInterceptorSet m_keystroke_interceptors;
  std::unordered_map<TypeId, std::vector<GlobalActionListener>, TypeIdHash> m_global_action_listeners;
  bool m_propagate_event { true };

  platform::KeyboardLayout m_keyboard_layout;
  std::shared_ptr<http_client::HttpClient> m_http_client;
  PromptRenderer m_prompt_renderer;
  std::optional<std::string> m_restart_path;
  bool m_quitting { false };
  bool m_skip_drawing { false };
};

// The context handed to an entity's callbacks: the entity and the App.
template <class T>
class Context {
 public:
  Context(App& app, WeakEntity<T> entity) : m_app(app), m_entity(std::move(entity)) {}

  App& app() { return m_app; }
  operator App&() { return m_app; }  // NOLINT: implicit by design
  App* operator->() { return &m_app; }

  EntityId entity_id() const { return m_entity.entity_id(); }
  const WeakEntity<T>& weak_entity() const { return m_entity; }
  // A handle of the entity; stops the program when it is gone.
  Entity<T> entity() const {
    auto strong = m_entity.upgrade();
    if (!strong) xstd::panic("entity released");
    return std::move(*strong);
  }

  void notify() { m_app.notify(entity_id()); }
  template <class E>
  void emit(E event) {
    m_app.emit(entity_id(), std::move(event));
  }

  // `f(T& self, Entity<U> observed, Context<T>&)` while both entities live.
  template <class U, class F>
  Subscription observe(const Entity<U>& other, F&& f) {
    return m_app.observe(other, [self = m_entity, f = std::forward<F>(f)](Entity<U> observed, App& app) mutable {
      if (auto strong = self.upgrade()) {
        app.update_entity(*strong, [&](T& state, Context<T>& cx) { f(state, observed, cx); });
      }
    });
  }
  // `f(T& self, Entity<U> emitter, const E& event, Context<T>&)`.
  template <class U, class E, class F>
  Subscription subscribe(const Entity<U>& other, F&& f) {
    return m_app.subscribe<U, E>(
        other, [self = m_entity, f = std::forward<F>(f)](Entity<U> emitter, const E& event, App& app) mutable {
          if (auto strong = self.upgrade()) {
            app.update_entity(*strong, [&](T& state, Context<T>& cx) { f(state, emitter, event, cx); });
          }
        });
  }
  // `f(T&, App&)` when this entity is released.
  template <class F>
  Subscription on_release(F&& f) {
    return m_app.observe_release(entity(), std::forward<F>(f));
  }
  // Spawns `f(WeakEntity<T>, AsyncApp) -> Task<R>` on the main thread.
  template <class F>
  auto spawn(F&& f, std::source_location location = std::source_location::current()) {
    return m_app.spawn([self = m_entity, f = std::forward<F>(f)](AsyncApp cx) mutable { return f(self, cx); },
                       location);
  }

 private:
  App& m_app;
  WeakEntity<T> m_entity;
};

// ---- App templates

template <class T, class Build>
Entity<T> App::new_entity(Build&& build) {
  const EntityId id = m_entities.reserve();
  Entity<T> handle = Entity<T>::from_any(AnyEntity(id, type_id<T>(), m_entities.weak_count_table(), type_name<T>()));
  Context<T> cx(*this, handle.downgrade());
  T state = build(cx);
  push_effect(EntityAdded {type_id<T>(), current_window(), handle});
  m_entities.insert_entity(id, AnyBox::make<T>(std::move(state)));
  return handle;
}

template <class T, class F>
auto App::update_entity(const Entity<T>& entity, F&& f) {
  auto lease = m_entities.lease<T>(entity.entity_id());
  Context<T> cx(*this, entity.downgrade());
  if constexpr (std::is_void_v<std::invoke_result_t<F&, T&, Context<T>&>>) {
    f(lease.state(), cx);
    m_entities.end_lease(lease);
  } else {
    auto result = f(lease.state(), cx);
    m_entities.end_lease(lease);
    return result;
  }
}

template <class T>
EntityBorrow<T>::EntityBorrow(App& app, EntityId id)
    : m_app(app), m_lease(app.entities().template lease<T>(id, "update")) {}

template <class T>
void EntityBorrow<T>::end() {
  const EntityId id = m_lease.id();
  AnyBox state = m_lease.take();
  m_app.notify(id);
  m_app.entities().store_state(id, std::move(state));
}

template <class G>
std::optional<G> App::set_global(G value) {
  bump_global_revision(type_id<G>());
  AnyBox previous = std::exchange(m_globals[type_id<G>()], AnyBox::make<G>(std::move(value)));
  if (G* old = previous.get<G>()) return std::move(*old);
  return std::nullopt;
}

template <class G>
const G& App::global() const {
  auto found = m_globals.find(type_id<G>());
  G* value = found == m_globals.end() ? nullptr : found->second.template get<G>();
  if (!value) panic_missing_global(type_name<G>());
  return *value;
}

template <class G>
G& App::global_mut() {
  push_global_changed(type_id<G>());
  return const_cast<G&>(global<G>());
}

template <class G>
G& App::default_global() {
  push_global_changed(type_id<G>());
  auto& slot = m_globals[type_id<G>()];
  if (!slot) slot = AnyBox::make<G>();
  return *slot.template get<G>();
}

template <class G>
std::optional<G> App::remove_global() {
  auto found = m_globals.find(type_id<G>());
  if (found == m_globals.end()) return std::nullopt;
  bump_global_revision(type_id<G>());
  AnyBox box = std::move(found->second);
  m_globals.erase(found);
  if (G* value = box.get<G>()) return std::move(*value);
  return std::nullopt;
}

template <class G, class F>
auto App::update_global(F&& f) {
  push_global_changed(type_id<G>());
  auto found = m_globals.find(type_id<G>());
  if (found == m_globals.end() || !found->second.template is<G>()) panic_missing_global(type_name<G>());
  AnyBox box = std::move(found->second);  // leased while f runs
  struct PutBack {
    App& app;
    AnyBox& box;
    ~PutBack() { app.m_globals[type_id<G>()] = std::move(box); }
  } put_back {*this, box};
  return f(*box.get<G>(), *this);
}

template <class Set, class Key, class Callback>
Subscription App::insert_deferred(Set& set, const Key& key, Callback callback) {
  auto [subscription, activate] = set.insert(key, std::move(callback));
  defer([activate = std::move(activate)](App&) mutable { activate(); });
  return std::move(subscription);
}

template <class T, class F>
Subscription App::observe(const Entity<T>& entity, F&& f) {
  WeakEntity<T> weak = entity.downgrade();
  return insert_deferred(m_observers, entity.entity_id(),
                         xstd::UniqueFunction<bool(App&)>([weak, f = std::forward<F>(f)](App& app) mutable {
                           auto strong = weak.upgrade();
                           if (!strong) return false;
                           f(std::move(*strong), app);
                           return true;
                         }));
}

template <class T, class E, class F>
Subscription App::subscribe(const Entity<T>& entity, F&& f) {
  WeakEntity<T> weak = entity.downgrade();
  EventListener listener {type_id<E>(), [weak, f = std::forward<F>(f)](const void* event, App& app) mutable {
                            auto strong = weak.upgrade();
                            if (!strong) return false;
                            f(std::move(*strong), *static_cast<const E*>(event), app);
                            return true;
                          }};
  return insert_deferred(m_event_listeners, entity.entity_id(), std::move(listener));
}

template <class T, class F>
Subscription App::observe_release(const Entity<T>& entity, F&& f) {
  return insert_deferred(m_release_listeners, entity.entity_id(),
                         xstd::UniqueFunction<void(void*, App&)>([f = std::forward<F>(f)](void* state, App& app) mutable {
                           f(*static_cast<T*>(state), app);
                         }));
}

template <class G, class F>
Subscription App::observe_global(F&& f) {
  return insert_deferred(m_global_observers, type_id<G>(),
                         xstd::UniqueFunction<bool(App&)>([f = std::forward<F>(f)](App& app) mutable {
                           f(app);
                           return true;
                         }));
}

template <class T, class F>
Subscription App::observe_new(F&& f) {
  return insert_deferred(
      m_new_entity_observers, type_id<T>(),
      xstd::UniqueFunction<void(AnyEntity, Window*, App&)>([f = std::forward<F>(f)](AnyEntity any, Window* window,
                                                                              App& app) mutable {
        auto typed = Entity<T>::from_any(std::move(any));
        app.update_entity(typed, [&](T& state, Context<T>& cx) { f(state, window, cx); });
      }));
}

template <class F>
auto App::spawn(F&& f, std::source_location location) {
  if (m_quitting) log_spawn_after_quit();
  return m_foreground.spawn(
      [f = std::forward<F>(f), cx = to_async()]() mutable { return f(cx); }, location);
}

template <class F>
auto App::update_window(AnyWindowHandle handle, F&& f) -> xstd::Result<std::invoke_result_t<F&, Window&, App&>> {
  using R = std::invoke_result_t<F&, Window&, App&>;
  m_updating_windows.push_back(handle);
  Window* window = find_window(handle.id);
  std::optional<xstd::Result<R>> result;
  if (!window) {
    result.emplace(xstd::error("window is released"));
  } else if constexpr (std::is_void_v<R>) {
    f(*window, *this);
    result.emplace();
  } else {
    result.emplace(f(*window, *this));
  }
  if (!m_updating_windows.empty()) m_updating_windows.pop_back();
  flush_effects();
  process_window_requests();
  return std::move(*result);
}

// ---- WeakApp templates

template <class F>
auto WeakApp::update(F&& f) const -> xstd::Result<std::invoke_result_t<F&, App&>> {
  using R = std::invoke_result_t<F&, App&>;
  auto cell = m_app.lock();
  if (!cell) return xstd::error("app was released");
  auto borrow = cell->borrow_mut();
  App& app = borrow.app();
  if constexpr (std::is_void_v<R>) {
    f(app);
    app.flush_effects();
    app.process_window_requests();
    return xstd::ok();
  } else {
    R value = f(app);
    app.flush_effects();
    app.process_window_requests();
    return value;
  }
}

template <class F>
auto WeakApp::update_window(AnyWindowHandle handle, F&& f) const
    -> xstd::Result<std::invoke_result_t<F&, Window&, App&>> {
  auto cell = m_app.lock();
  if (!cell) return xstd::error("app was released");
  auto borrow = cell->borrow_mut();
  return borrow.app().update_window(handle, std::forward<F>(f));
}

template <class F>
auto WeakApp::update_or_stop(F&& f) const -> std::invoke_result_t<F&, App&> {
  if (m_app.expired()) xstd::panic("app was released before async operation completed");
  auto result = update(std::forward<F>(f));
  if (result.is_error()) xstd::panic("app was released before async operation completed");
  if constexpr (!std::is_void_v<std::invoke_result_t<F&, App&>>) return std::move(result).value();
}

template <class F>
auto WeakApp::try_update(F&& f) const -> std::invoke_result_t<F&, App&> {
  auto result = update(std::forward<F>(f));
  if (result.is_error()) return std::move(result).error();
  return std::move(result).value();
}

}  // namespace loom::app

// ---- Entity handle templates that need the App

namespace loom::entity {

template <class T>
template <class F>
auto Entity<T>::update(app::App& app, F&& f) const {
  return app.update_entity(*this, std::forward<F>(f));
}

template <class T>
const T& Entity<T>::read(app::App& app) const {
  return app.read_entity(*this);
}

template <class T>
auto WeakEntity<T>::upgrade_or_released() const {
  auto strong = upgrade();
  if (!strong) return xstd::Result<Entity<T>>(xstd::error("entity released"));
  return xstd::Result<Entity<T>>(std::move(*strong));
}

template <class T>
template <class F>
auto WeakEntity<T>::update(app::App& app, F&& f) const {
  using R = std::invoke_result_t<F&, T&, app::Context<T>&>;
  auto strong = upgrade();
  if (!strong) return xstd::Result<R>(xstd::error("entity released"));
  if constexpr (std::is_void_v<R>) {
    app.update_entity(*strong, std::forward<F>(f));
    return xstd::Result<void>();
  } else {
    return xstd::Result<R>(app.update_entity(*strong, std::forward<F>(f)));
  }
}

}  // namespace loom::entity
