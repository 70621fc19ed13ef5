#pragma once
// Window: the application's side of one open window. Owned by the
// application's window table and reached by its handle through
// App::update_window. Each draw builds a dispatch tree and the tab stops of
// the frame; key input travels the rendered tree's dispatch path to the
// focused element. Main thread only.
//
// While a window draws, its renderer builds the frame's nodes:
//
//   window.with_node([&] {
//     window.set_key_context(KeyContext::parse("ConversationInput").value());
//     window.register_focus(input_focus);
//     window.on_action<Send>([](const Send&, DispatchPhase phase, Window&, App&) { ... });
//   });

#include <memory>
#include <optional>
#include <vector>

#include "loom/action/action.h"
#include "loom/dispatch/dispatch_tree.h"
#include "loom/executor/executor.h"
#include "loom/focus/focus_handle.h"
#include "loom/focus/tab_stop.h"
#include "loom/keymap/keymap.h"
#include "loom/platform/platform_window.h"
#include "loom/subscription/subscriber_set.h"
#include "xstd/unique_function.h"
#include "loom/window/input_event.h"
#include "loom/window/prompt.h"
#include "loom/window/window_id.h"
#include "loom/window/window_invalidator.h"

namespace loom::app {
class App;
}

namespace loom::window {

// Given to keystroke interceptors and observers.
struct KeystrokeEvent {
  keyboard::Keystroke keystroke;
  std::shared_ptr<const action::Action> action;  // a copy, or none
  std::vector<keymap::KeyContext> context_stack;
};

class Window {
 public:
  using KeystrokeObserverSet =
      subscription::SubscriberSet<subscription::Unit, xstd::UniqueFunction<void(const KeystrokeEvent&, Window&, app::App&)>>;
  using WindowObserverSet = subscription::SubscriberSet<subscription::Unit, xstd::UniqueFunction<bool(Window&, app::App&)>>;
  using Renderer = xstd::UniqueFunction<void(Window&, app::App&)>;

  Window(AnyWindowHandle handle, std::unique_ptr<platform::PlatformWindow> platform_window,
         std::shared_ptr<keymap::Keymap> keymap, float rem_size = 16.0f);
  // A window without a platform window (tests of the application alone).
  explicit Window(AnyWindowHandle handle);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  AnyWindowHandle handle() const { return m_handle; }
  WindowId window_id() const { return m_handle.id; }
  platform::PlatformWindow* platform_window() const { return m_platform_window.get(); }

  // Marks the window for removal at the end of the current update.
  void remove_window() { m_removed = true; }
  bool removed() const { return m_removed; }

  WindowInvalidator& invalidator() { return m_invalidator; }
  bool refreshing() const { return m_refreshing; }
  void set_refreshing(bool refreshing) { m_refreshing = refreshing; }
  // Marks the window dirty unless it is drawing.
  void request_redraw();

  // ---- Prompts
  // Shows a modal prompt: through the application's prompt renderer when
  // one is set, else the platform window's own prompt, else the framework
  // draws it. Labels "ok" and "cancel" make the standard buttons. Replaces
  // an earlier prompt of this window, whose receiver then yields nothing.
  scheduler::Receiver<std::size_t> prompt(PromptLevel level, std::string message, std::optional<std::string> detail,
                                          const std::vector<std::string>& answers, app::App& app);
  // The prompt the framework or the application's renderer shows, if any.
  const std::optional<ActivePrompt>& active_prompt() const { return m_prompt; }
  // Reports the chosen button and dismisses the prompt; false when there is
  // none or its receiver is gone.
  bool answer_prompt(std::size_t index);

  // ---- Drawing
  // Draws a frame: clears the next frame's dispatch tree and tab stops,
  // runs the renderer inside the root node (which handles Tab and
  // Shift-Tab), makes the result the rendered frame and links the entities
  // it read to this window.
  void draw(app::App& app);
  void set_renderer(Renderer renderer) { m_renderer = std::move(renderer); }
  std::uint64_t draw_count() const { return m_draw_count; }

  // ---- Building a frame (inside the renderer)
  template <class F>
  void with_node(F&& f) {
    m_next_tree.push_node();
    f();
    m_next_tree.pop_node();
  }
  void set_key_context(keymap::KeyContext context) { m_next_tree.set_key_context(std::move(context)); }
  void set_view_id(entity::EntityId id) { m_next_tree.set_view_id(id); }
  // The current node becomes focusable with this handle, and a tab stop
  // candidate of the frame.
  void register_focus(const focus::FocusHandle& handle);
  template <class F>
  void with_tab_group(std::int64_t tab_index, F&& f) {
    m_next_tab_stops.begin_group(tab_index);
    f();
    m_next_tab_stops.end_group();
  }
  // `f(const A&, DispatchPhase, Window&, App&)` for actions of type A.
  template <class A, class F>
  void on_action(F&& f) {
    m_next_tree.on_action(
        type_id<A>(),
        std::make_shared<xstd::UniqueFunction<void(const action::Action&, DispatchPhase, Window&, app::App&)>>(
            [f = std::forward<F>(f)](const action::Action& a, DispatchPhase phase, Window& w, app::App& app) mutable {
              f(static_cast<const A&>(a), phase, w, app);
            }));
  }
  void on_key_event(xstd::UniqueFunction<void(const KeyEvent&, DispatchPhase, Window&, app::App&)> f);
  void on_modifiers_changed(xstd::UniqueFunction<void(const ModifiersChangedEvent&, Window&, app::App&)> f);
  dispatch::DispatchTree& next_dispatch_tree() { return m_next_tree; }
  const dispatch::DispatchTree& rendered_dispatch_tree() const { return m_rendered_tree; }
  const focus::TabStops& rendered_tab_stops() const { return m_rendered_tab_stops; }

  // ---- Focus
  std::optional<focus::FocusId> focused() const { return m_focus; }
  bool is_focused(const focus::FocusHandle& handle) const { return m_focus == handle.id(); }
  // Discards pending keystrokes, notifies pending-input observers at the
  // end of the cycle and requests a redraw; nothing when already focused.
  void set_focus(focus::FocusId id, app::App& app);
  void focus(const focus::FocusHandle& handle, app::App& app) { set_focus(handle.id(), app); }
  void blur();
  void focus_next(app::App& app);
  void focus_previous(app::App& app);
  std::vector<keymap::KeyContext> context_stack_for_focus() const;

  // ---- Propagation, for listeners
  void stop_propagation() { m_propagate_event = false; }
  void propagate() { m_propagate_event = true; }
  bool propagating() const { return m_propagate_event; }
  void prevent_default() { m_default_prevented = true; }

  // ---- Input
  // The input callback's dispatch: key events go through the key handling.
  DispatchEventResult dispatch_event(const PlatformInput& input, app::App& app);
  void handle_key_event(const KeyEvent& event, app::App& app);
  // True when the action was handled.
  bool dispatch_action_on_node(dispatch::DispatchNodeId node, const action::Action& action, app::App& app);
  // On the focused element (or the root).
  bool dispatch_action(const action::Action& action, app::App& app);
  // Whether a node on the focused element's path listens for the action.
  bool is_action_available(const action::Action& action) const;
  bool has_pending_keystrokes() const { return m_pending_input.has_value(); }
  std::vector<keyboard::Keystroke> pending_keystrokes() const;
  // Drops the pending keystrokes and notifies pending-input observers.
  void clear_pending_keystrokes(app::App& app);
  keyboard::Modifiers modifiers() const { return m_modifiers; }
  bool caps_lock() const { return m_caps_lock; }
  bool focus_visible() const { return m_focus_visible; }

  // ---- Observers
  subscription::Subscription observe_keystrokes(xstd::UniqueFunction<void(const KeystrokeEvent&, Window&, app::App&)> f,
                                                app::App& app);
  subscription::Subscription observe_pending_input(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app);
  subscription::Subscription observe_activation(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app);
  subscription::Subscription observe_appearance(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app);
  subscription::Subscription observe_bounds(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app);

  // ---- Window state kept current by the platform callbacks
  float rem_size() const { return m_rem_size; }
  float scale_factor() const { return m_scale_factor; }
  geometry::Size<geometry::Pixels> viewport_size() const { return m_viewport_size; }
  bool is_window_active() const { return m_active; }
  bool is_window_hovered() const { return m_hovered; }
  platform::WindowAppearance appearance() const { return m_appearance; }
  void appearance_changed(app::App& app);
  void bounds_changed(app::App& app);
  void active_status_changed(bool active, app::App& app);
  void set_hovered(bool hovered) { m_hovered = hovered; }

 private:
  struct PendingInput {
    executor::Task<void> timer;
    std::vector<keyboard::Keystroke> keystrokes;
    std::optional<focus::FocusId> focus;
    bool needs_timeout { false };
  };
  struct MatchResult {
    std::vector<keymap::KeyBinding> bindings;
    std::vector<keyboard::Keystroke> pending;
    bool pending_has_binding { false };
    std::vector<dispatch::Replay> replays;
  };
  std::vector<dispatch::DispatchNodeId> focused_path() const;
  MatchResult match_pending_keystrokes(std::vector<keyboard::Keystroke> pending, const keyboard::Keystroke& keystroke,
                                       const std::vector<dispatch::DispatchNodeId>& path) const;
  void dispatch_key_event(const KeyEvent& event, const std::vector<dispatch::DispatchNodeId>& path,
                          const std::vector<keymap::KeyContext>& contexts, app::App& app, bool listeners_only = false);
  void replay_pending_input(std::vector<dispatch::Replay> replays, app::App& app);
  void pending_input_timed_out(app::App& app);
  void notify_pending_input_observers(app::App& app);
  void notify_keystroke_observers(const KeystrokeEvent& event, app::App& app);
  bool text_input_accepts();
  void insert_text(std::string_view text);
  friend struct PendingTimeout;

  // NOTE: members are destroyed bottom-up; this order frees the observer
  // sets first and the platform window last.
  Renderer m_renderer;
  std::unique_ptr<platform::PlatformWindow> m_platform_window;
  WindowObserverSet m_pending_input_observers;
  KeystrokeObserverSet m_keystroke_observers;
  std::shared_ptr<keymap::Keymap> m_keymap;
  dispatch::DispatchTree m_rendered_tree;
  dispatch::DispatchTree m_next_tree;
  focus::TabStops m_rendered_tab_stops;
  focus::TabStops m_next_tab_stops;
  WindowObserverSet m_bounds_observers;
  WindowObserverSet m_appearance_observers;
  WindowObserverSet m_activation_observers;

  AnyWindowHandle m_handle;
  WindowInvalidator m_invalidator;
  std::optional<PendingInput> m_pending_input;
  std::optional<ActivePrompt> m_prompt;
  std::optional<focus::FocusId> m_focus;
  keyboard::Modifiers m_modifiers;
  bool m_caps_lock { false };
  bool m_key_went_down { false };
  bool m_focus_visible { false };
  bool m_propagate_event { true };
  bool m_default_prevented { false };
  float m_rem_size { 16.0f };
  float m_scale_factor { 1.0f };
  geometry::Size<geometry::Pixels> m_viewport_size {};
  platform::WindowAppearance m_appearance { platform::WindowAppearance::Light };
  bool m_active { false };
  bool m_hovered { false };
  std::uint64_t m_draw_count { 0 };
  bool m_refreshing { false };
  bool m_removed { false };
};

}  // namespace loom::window
