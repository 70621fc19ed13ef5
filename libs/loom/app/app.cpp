/*
 * Carries state changes through a queue of effects and keeps the table of windows that they
 * redraw. Changes are appended to m_effect_queue; flush_effects takes them one at a time, deliver
 * hands each to its subscribers, and dirty windows are drawn once the queue is empty. A callback
 * or a draw may queue more, so the loop goes round again, and since update_window ends with a
 * flush of its own, flushes nest. A WeakApp enters through AppCell, whose borrow flag stops a
 * second entry. update_rendered_entities records which windows read an entity, and notify uses
 * that record to find the windows to mark dirty.
 */
#include "loom/app/app.h"

// NOTE: GCC 12 at -O2 reports the inactive members of the effect variant as
// maybe-uninitialized when effects are moved through the queue; they are not read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>

#include "loom/app/app_manager.h"
#include "loom/app/system_window_tab.h"
#include "loom/util/backtrace.h"
#include "xlog/xlog.h"

namespace loom::app {

void panic_missing_global(std::string_view type_name) {
  std::string text = "no global of type ";
  text += type_name;
  text += " exists";
  xstd::panic(text);
}

// Only logs: App::spawn calls this when quitting and then still hands the task to the foreground
// executor.
void log_spawn_after_quit() {
  XLOG_ERROR("loom::app::app::executor", "Can't spawn on main thread after on_app_quit\n{}",
             Backtrace::capture().resolve());
}

// ---- AppCell

std::shared_ptr<AppCell> AppCell::create(std::shared_ptr<platform::Platform> platform) {
  // The constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<AppCell> cell(new AppCell());
  cell->m_app = std::make_unique<App>(std::move(platform));
  // The App's constructor runs before this link exists; a WeakApp made by to_async until then
  // would count as released.
  cell->m_app->m_cell = cell;
  app_manager::install_platform_hooks(*cell->m_app);
  return cell;
}

// The last shared_ptr is gone here, so a WeakApp used while the App is torn down can no longer
// lock the cell and gets "app was released".
AppCell::~AppCell() {
  if (m_borrowed) xstd::panic("application released while it is borrowed");
  m_app.reset();
}

AppCell::Borrow::Borrow(AppCell& cell, std::source_location where) : m_cell(cell) {
  if (m_cell.m_borrowed) xstd::panic("application is already borrowed", where);
  m_cell.m_borrowed = true;
}

AppCell::Borrow::~Borrow() { m_cell.m_borrowed = false; }

App& AppCell::Borrow::app() const { return *m_cell.m_app; }

// ---- App

App::App(std::shared_ptr<platform::Platform> platform)
    : m_platform(std::move(platform)),
      m_foreground(m_platform->foreground_executor()),
      m_background(m_platform->background_executor()),
      m_window_ids(std::make_shared<window::WindowIdAllocator>()),
      m_keymap(std::make_shared<keymap::Keymap>()),
      m_action_registry(std::make_shared<action::ActionRegistry>(
          action::ActionRegistry::build(action::action_registry_head()))),
      m_focus_map(std::make_shared<focus::FocusMap>()),
      m_keyboard_layout(m_platform->keyboard_layout()),
      m_http_client(std::make_shared<http_client::NoopHttpClient>()) {
  // set_global moves the revision on but queues no effect, so nothing waits in the queue after
  // construction.
  set_global(system_window_tab::SystemWindowTabController {});
}

App::~App() {
  // Everything that may hold entity handles goes before the entity map.
  m_windows.clear();
  m_pending_window_requests.clear();
  m_keystroke_interceptors = {};
  m_global_action_listeners.clear();
  m_window_invalidators.clear();
  m_rendered_entities.clear();
  // Goes before m_event_arena is cleared, because queued EventEmitted effects refer to events
  // stored in that arena.
  m_effect_queue.clear();
  m_globals.clear();
  m_observers = {};
  m_event_listeners = {};
  m_release_listeners = {};
  m_global_observers = {};
  m_new_entity_observers = {};
  m_keyboard_layout_observers = {};
  m_quit_observers = {};
  m_restart_observers = {};
  m_window_closed_observers = {};
  m_event_arena.clear();
  m_element_arena.clear();
}

WeakApp App::to_async() const { return WeakApp(m_cell, m_background, m_foreground); }

// With recorded windows, the id is noted in each invalidator, but only a window in the Idle phase
// is marked dirty and queues EntityChanged. Two idle windows showing the same entity still give
// one effect, as push_effect refuses the second. With no recorded window, the effect is queued
// directly.
void App::notify(EntityId id) {
  auto& windows = m_window_invalidators[id];
  auto invalidators = std::move(windows);
  windows.clear();
  if (!invalidators.empty()) {
    for (auto& [window_id, invalidator] : invalidators) {
      (void)window_id;
      invalidator.notified_entities().insert(id);
      if (invalidator.frame_phase() == window::FramePhase::Idle) {
        invalidator.set_dirty(true);
        push_effect(EntityChanged {id});
      }
    }
  } else if (m_pending_notify_ids.insert(id).second) {
    // Bypasses push_effect on purpose: the id has just entered m_pending_notify_ids, so
    // push_effect would take this for a duplicate and drop it.
    m_effect_queue.push_back(EntityChanged {id});
  }
  m_window_invalidators[id] = std::move(invalidators);
}

// EntityChanged and GlobalChanged are queued once per id or type until deliver takes the mark
// away; other effects are queued each time, in order.
void App::push_effect(Effect effect) {
  if (auto* changed = std::get_if<EntityChanged>(&effect)) {
    if (!m_pending_notify_ids.insert(changed->emitter).second) return;
  } else if (auto* global = std::get_if<GlobalChanged>(&effect)) {
    if (!m_pending_global_types.insert(global->global_type).second) return;
  }
  m_effect_queue.push_back(std::move(effect));
}

void App::push_global_changed(TypeId type) {
  // Moves on even when the effect below is dropped as a duplicate: two changes before a flush
  // raise the revision twice but deliver one GlobalChanged.
  bump_global_revision(type);
  push_effect(GlobalChanged {type});
}

std::uint64_t App::global_revision(TypeId type) const {
  auto found = m_global_revisions.find(type);
  // Zero means the global was never touched; the shared counter is incremented before use, so a
  // recorded revision starts at 1.
  return found == m_global_revisions.end() ? 0 : found->second;
}

void App::defer(xstd::UniqueFunction<void(App&)> callback) { push_effect(Deferred {std::move(callback)}); }

Subscription App::on_app_quit(xstd::UniqueFunction<Task<void>(App&)> f) {
  return insert_deferred(m_quit_observers, Unit {}, std::move(f));
}

Subscription App::intercept_keystrokes(xstd::UniqueFunction<bool(const KeystrokeEvent&, Window&, App&)> f) {
  return insert_deferred(m_keystroke_interceptors, Unit {}, std::move(f));
}

// Global listeners take the action entirely: if the type has one, the active window does not see
// it, even when no listener stops propagation. Capture runs in order of registration, bubble in
// reverse.
void App::dispatch_action(const action::Action& action) {
  const TypeId type = action.type_id();
  if (has_global_action_listener(type)) {
    m_propagate_event = true;
    // Taken out so that a listener may call on_action without disturbing this loop. Meanwhile the
    // type's list is empty, so a nested dispatch of the same type goes to the active window
    // instead.
    auto listeners = std::move(m_global_action_listeners[type]);
    m_global_action_listeners[type].clear();
    for (auto& listener : listeners) {
      if (!m_propagate_event) break;
      (*listener)(action, DispatchPhase::Capture, *this);
    }
    auto& slot = m_global_action_listeners[type];
    // Listeners added during capture go behind the older ones: A and B running while C is added
    // gives A, B, C, and the bubble pass then calls C, B, A.
    listeners.insert(listeners.end(), std::make_move_iterator(slot.begin()), std::make_move_iterator(slot.end()));
    slot = std::move(listeners);
    if (m_propagate_event) {
      // A copy of the shared pointers, so the list may change while the bubble pass runs.
      auto again = m_global_action_listeners[type];
      for (auto it = again.rbegin(); it != again.rend() && m_propagate_event; ++it)
        (**it)(action, DispatchPhase::Bubble, *this);
    }
    return;
  }
  auto active = m_platform->active_window();
  if (!active || !find_window(active->id)) return;
  // The action is cloned because the caller's reference need not outlive this call. The window may
  // also close before delivery; that is logged, not fatal.
  defer([handle = *active, action = std::shared_ptr<action::Action>(action.boxed_clone())](App& app) {
    auto result = app.update_window(handle, [&](Window& window, App& app) { window.dispatch_action(*action, app); });
    if (result.is_error()) XLOG_ERROR("loom::app::app", "{}", result.error().display());
  });
}

void App::set_menus(std::vector<menu::Menu> menus) { m_platform->set_menus(std::move(menus), *m_keymap); }

xstd::Result<AnyWindowHandle> App::open_window(WindowBuilder builder) {
  return app_manager::open_window(*this, std::move(builder));
}

Subscription App::on_keyboard_layout_change(xstd::UniqueFunction<bool(App&)> f) {
  return insert_deferred(m_keyboard_layout_observers, Unit {}, std::move(f));
}

Subscription App::on_app_restart(xstd::UniqueFunction<bool(App&)> f) {
  return insert_deferred(m_restart_observers, Unit {}, std::move(f));
}

Subscription App::on_window_closed(xstd::UniqueFunction<void(Window&, App&, WindowId)> f) {
  return insert_deferred(m_window_closed_observers, Unit {}, std::move(f));
}

void App::restart() {
  // Set before the observers run so that set_restart_path can replace it; the exchange below
  // empties it again.
  m_restart_path = m_platform->app_path();
  auto observers = m_restart_observers;
  observers.retain(Unit {}, [&](xstd::UniqueFunction<bool(App&)>& callback) { return callback(*this); });
  m_platform->restart(std::exchange(m_restart_path, std::nullopt));
}

// ---- The effect cycle

void App::release_entities() {
  // Repeats because dropping one state can release another: if A holds the last handle of B, the
  // first pass frees A and the next one finds B.
  for (;;) {
    auto released = m_entities.take_released();
    if (released.empty()) return;
    for (auto& [id, state] : released) {
      (void)m_event_listeners.remove(id);
      (void)m_observers.remove(id);
      // Removed first and called while the state still exists, since each listener gets a raw
      // pointer to it. The listener and its captures go before the state does.
      auto listeners = m_release_listeners.remove(id);
      for (auto& listener : listeners) {
        listener(state.raw(), *this);
        listener.reset();
      }
      state.reset();  // may drop further handles
    }
  }
}

void App::flush_effects() {
  for (;;) {
    release_entities();
    // Focus slots whose last handle is gone: their windows are blurred.
    for (const auto& freed : m_focus_map->free_unreferenced()) {
      for (auto& slot : m_windows)
        if (slot.window && slot.window->focused() == freed) slot.window->blur();
    }
    if (!m_effect_queue.empty()) {
      // Moved out and popped before delivery, because a callback may flush again through
      // update_window and must find only the effects still waiting.
      Effect effect = std::move(m_effect_queue.front());
      m_effect_queue.pop_front();
      deliver(effect);
      continue;
    }
    draw_dirty_windows();
    // Drawing may have queued effects. The event arena can be cleared only when none is left that
    // could point into it.
    if (m_effect_queue.empty()) {
      m_event_arena.clear();
      return;
    }
  }
}

void App::deliver(Effect& effect) {
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, EntityChanged>) {
          // Unmarked before the observers run, so a notify made by one of them queues a fresh
          // effect instead of being lost as a duplicate.
          m_pending_notify_ids.erase(e.emitter);
          auto observers = m_observers;
          observers.retain(e.emitter, [&](xstd::UniqueFunction<bool(App&)>& callback) { return callback(*this); });
        } else if constexpr (std::is_same_v<E, EventEmitted>) {
          const void* event = e.event.get();  // stops when the arena was cleared
          auto listeners = m_event_listeners;
          listeners.retain(e.emitter, [&](EventListener& listener) {
            // Listeners are keyed by emitter alone, so those for other event types turn up here
            // too; true keeps them subscribed.
            if (listener.event_type != e.event_type) return true;
            return listener.callback(event, *this);
          });
        } else if constexpr (std::is_same_v<E, EntityAdded>) {
          auto observers = m_new_entity_observers;
          observers.retain(e.entity_type, [&](xstd::UniqueFunction<void(AnyEntity, Window*, App&)>& callback) {
            // An entity created during a window update is announced inside an update of that same
            // window. If the window has closed since, the error is logged and the callback does
            // not run.
            if (e.window) {
              auto result = update_window(*e.window, [&](Window& window, App& app) { callback(e.entity, &window, app); });
              if (result.is_error()) XLOG_ERROR("loom::app::app", "{}", result.error().display());
            } else {
              callback(e.entity, nullptr, *this);
            }
            return true;
          });
        } else if constexpr (std::is_same_v<E, WindowsRefresh>) {
          for (auto& slot : m_windows) {
            if (!slot.window) continue;
            slot.window->set_refreshing(true);
            slot.window->invalidator().set_dirty(true);
          }
        } else if constexpr (std::is_same_v<E, GlobalChanged>) {
          m_pending_global_types.erase(e.global_type);
          auto observers = m_global_observers;
          observers.retain(e.global_type, [&](xstd::UniqueFunction<bool(App&)>& callback) { return callback(*this); });
        } else if constexpr (std::is_same_v<E, Deferred>) {
          auto callback = std::move(e.callback);
          callback(*this);
        }
      },
      effect);
}

void App::draw_dirty_windows() {
  // Handles are collected first, because a draw runs code that may change m_windows. A handle
  // whose window has gone by its turn stops the program below.
  std::vector<AnyWindowHandle> dirty;
  for (auto& slot : m_windows) {
    if (slot.window && slot.window->invalidator().is_dirty()) dirty.push_back(slot.window->handle());
  }
  for (const auto& handle : dirty) {
    auto result = update_window(handle, [](Window& window, App& app) {
      window.draw(app);
      app.element_arena().clear();
    });
    if (result.is_error()) xstd::panic(result.error().display());
  }
}

// ---- Windows

Window* App::find_window(WindowId id) {
  if (id.index >= m_windows.size()) return nullptr;
  auto& slot = m_windows[id.index];
  // A slot is reused under another version, so a handle with index 2 and version 1 finds nothing
  // once version 2 lives there.
  if (!slot.window || slot.version != id.version) return nullptr;
  return slot.window.get();
}

std::vector<AnyWindowHandle> App::window_handles() const {
  std::vector<AnyWindowHandle> handles;
  for (const auto& slot : m_windows)
    if (slot.window) handles.push_back(slot.window->handle());
  return handles;
}

void App::insert_window(std::unique_ptr<Window> window) {
  const WindowId id = window->window_id();
  if (id.index >= m_windows.size()) m_windows.resize(static_cast<std::size_t>(id.index) + 1);
  auto& slot = m_windows[id.index];
  if (!slot.window) {
    slot.window = std::move(window);
    slot.version = id.version;
    ++m_window_count;
    return;
  }
  // The signed difference orders versions across wrap-around: slot 3 against id 2 gives 1, so the
  // older window is refused; slot 4294967295 against id 1 gives -2, so the new one replaces it.
  // The count stays, as the slot was already occupied.
  if (slot.version == id.version || static_cast<std::int32_t>(slot.version - id.version) < 0) {
    auto old = std::exchange(slot.window, std::move(window));
    slot.version = id.version;
    return;
  }
  // A newer window holds the slot: `window` is dropped.
}

std::unique_ptr<Window> App::remove_window_from_table(WindowId id) {
  // The id is given back even when the table holds no such window. Otherwise ownership passes to
  // the caller, who decides when the window is destroyed.
  m_window_ids->release(id);
  if (id.index >= m_windows.size()) return nullptr;
  auto& slot = m_windows[id.index];
  if (!slot.window || slot.version != id.version) return nullptr;
  --m_window_count;
  return std::move(slot.window);
}

// Keeps m_window_invalidators in step with what the window read. If the last frame read A and B
// and this one B and C, the window is erased from A's entry, added to C's, and B's is left alone.
void App::update_rendered_entities(Window& window, const entity::EntityIdSet& read) {
  const WindowId id = window.window_id();
  auto& recorded = m_rendered_entities[id];
  // Most frames read the same entities in the same order as the last one.
  if (std::equal(recorded.begin(), recorded.end(), read.begin(), read.end())) return;
  // NOTE: most frames read what the last one did; only the difference is
  // written (an entry already present holds this window's one invalidator).
  for (const auto& entity : recorded) {
    if (read.contains(entity)) continue;
    auto found = m_window_invalidators.find(entity);
    if (found != m_window_invalidators.end()) found->second.erase(id);
  }
  for (const auto& entity : read) {
    if (!recorded.contains(entity)) m_window_invalidators[entity].insert_or_assign(id, window.invalidator());
  }
  recorded = read;  // a copy into the storage kept from the last frame
}

void App::process_window_requests() { app_manager::process_window_requests(*this); }

}  // namespace loom::app
