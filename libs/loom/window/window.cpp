/*
 * Runs a window between frames: it takes platform input, finds the listeners concerned in the last
 * rendered frame and calls them, and it keeps the focus, the prompt and the observers.
 * Registration during a frame writes to m_next_frame, while dispatch reads m_rendered_frame. Mouse
 * events are hit-tested and then offered to the mouse listeners. Key-downs are matched against the
 * key bindings first, and an unfinished sequence waits in m_pending_input for the next key or a
 * timeout. Listeners stop a walk through m_propagate_event, which dispatch_event finally reports
 * to its caller.
 */
#include "loom/window/window.h"

#include <chrono>

#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "loom/image/image_cache.h"
#include "xlog/xlog.h"
#include "xstd/overloaded.h"
#include "xstd/panic.h"

namespace loom::window {

namespace {
// Null for key-ups and modifier changes, so dispatch_key_event reports only key-downs to the
// keystroke observers.
const keyboard::Keystroke* keystroke_of(const KeyEvent& event) {
  if (const auto* down = std::get_if<KeyDownEvent>(&event)) return &down->keystroke;
  return nullptr;
}
}  // namespace

Window::Window(AnyWindowHandle handle, std::unique_ptr<platform::PlatformWindow> platform_window,
               std::shared_ptr<keymap::Keymap> keymap, float rem_size)
    : m_platform_window(std::move(platform_window)),
      m_keymap(keymap),
      m_rendered_frame(keymap),
      m_next_frame(keymap),
      m_handle(handle),
      m_rem_size(rem_size),
      m_layout_engine(std::make_unique<xtaffy::LayoutEngine>()) {
  m_element_id_stack.reserve(32);
  m_rem_size_stack.reserve(8);
  // Without a platform window the members keep their initial values. Code below that needs the
  // platform window tests for null again.
  if (m_platform_window) {
    m_modifiers = m_platform_window->modifiers();
    m_caps_lock = m_platform_window->caps_lock();
    m_scale_factor = m_platform_window->scale_factor();
    m_viewport_size = m_platform_window->content_size();
    m_appearance = m_platform_window->appearance();
    m_active = m_platform_window->is_active();
    m_hovered = m_platform_window->is_hovered();
  }
  // The callback captures `this`, which is why the destructor replaces it with an empty one.
  m_invalidator.on_dirty([this] { ask_for_frame(); });
}

// Such a window has no content of its own: it draws an empty frame.
Window::Window(AnyWindowHandle handle) : Window(handle, nullptr, std::make_shared<keymap::Keymap>()) {
  m_has_root = true;
}

Window::~Window() { m_invalidator.on_dirty({}); }

// Requests made while a frame request is being handled are dropped here; end_frame_request makes
// up for them with a single one at the end.
void Window::ask_for_frame() {
  if (!m_handling_frame && m_platform_window) m_platform_window->invalidate();
}

void Window::end_frame_request() {
  // Cleared first, because ask_for_frame does nothing while the flag is set.
  m_handling_frame = false;
  if (m_invalidator.is_dirty() || !m_next_frame_callbacks.empty() || m_needs_present) ask_for_frame();
}

void Window::request_redraw() {
  // Outside the idle phase the call has no effect. Code that runs during a frame and wants another
  // one uses schedule_redraw_next_frame.
  if (m_invalidator.frame_phase() == FramePhase::Idle) {
    m_refreshing = true;
    m_invalidator.set_dirty(true);
  }
}

void Window::schedule_redraw_next_frame() {
  // The view is looked up now, since by the time the callback runs another view, or none, may be
  // current. With a view only that view is notified; without one the whole window is redrawn.
  auto view = current_view_if_any();
  on_next_frame([view](Window& w, app::App& app) {
    if (view) {
      app.notify(*view);
    } else {
      w.request_redraw();
    }
  });
}

bool Window::contains_focus(const focus::FocusHandle& handle) const {
  if (!m_focus) return false;
  // True for the focused handle itself and for its ancestors in the last rendered tree. A handle
  // that first appears in the frame being built is not yet known as an ancestor.
  return *m_focus == handle.id() || m_rendered_frame.dispatch_tree.is_focus_ancestor(handle.id(), *m_focus);
}

// ---- Prompts

scheduler::Receiver<std::size_t> Window::prompt(PromptLevel level, std::string message,
                                                std::optional<std::string> detail,
                                                const std::vector<std::string>& answers, app::App& app) {
  PromptRequest request { level, std::move(message), std::move(detail), {} };
  request.buttons.reserve(answers.size());
  for (const auto& label : answers) request.buttons.push_back(PromptButton::from_label(label));
  auto [answer, receiver] = scheduler::oneshot<std::size_t>();
  // Drops the earlier prompt together with its sender before any of the three ways below is tried:
  // the application's renderer, the platform's own dialog, or a prompt kept in this window.
  m_prompt.reset();
  if (auto& renderer = app.prompt_renderer()) {
    give_back_prompt_focus();
    // The renderer may answer at once, dismissing the stored prompt.
    m_prompt = ActivePrompt { request, std::move(answer) };
    // m_prompt got a copy of the request, so this local one stays valid even if the renderer
    // answers at once and m_prompt is reset during the call.
    renderer(request, *this, app);
  } else if (!(m_platform_window && m_platform_window->prompt(request, answer))) {
    // Reached without a platform window or when the platform declines the prompt. The window then
    // keeps the prompt itself and moves the focus to a fresh handle.
    m_prompt = ActivePrompt { std::move(request), std::move(answer) };
    // Saved only once: when one prompt replaces another, m_focus may already be the earlier
    // prompt's handle, and saving that would lose the place to return to.
    if (!m_focus_before_prompt) m_focus_before_prompt = m_focus;
    m_prompt_focus = app.focus_handle();
    set_focus(m_prompt_focus->id(), app);
  } else {
    // The platform shows this prompt, so a focus still held by an earlier prompt in the window is
    // returned.
    give_back_prompt_focus();
  }
  request_redraw();
  // A structured binding is not moved implicitly on return, hence the explicit move.
  return std::move(receiver);
}

void Window::give_back_prompt_focus() {
  if (!m_focus_before_prompt) return;
  // Only when the focus is still the prompt's: a move made meanwhile stays.
  if (m_prompt_focus && m_focus == m_prompt_focus->id()) {
    // Assigned directly instead of through set_focus, so no pending-input notification is deferred
    // and no redraw is requested here; prompt and answer_prompt request the redraw themselves.
    m_focus = *m_focus_before_prompt;
    m_pending_input.reset();
  }
  m_focus_before_prompt.reset();
  m_prompt_focus.reset();
}

bool Window::answer_prompt(std::size_t index) {
  if (!m_prompt) return false;
  // Moved out so that the prompt is gone and the focus restored before the answer is sent. Code
  // woken by the answer can then open a new prompt without this one being in the way.
  auto prompt = std::move(*m_prompt);
  m_prompt.reset();
  give_back_prompt_focus();
  request_redraw();
  return prompt.answer.send(index);
}

// ---- Drawing

// ---- Elements

element::GlobalElementId Window::push_element_id(element::ElementId id) {
  // The id is interned beneath the innermost id on the stack, or without a parent when the stack
  // is empty.
  m_element_id_stack.push_back(
      m_element_ids.intern_child(m_element_id_stack.empty() ? nullptr : &m_element_id_stack.back(), std::move(id)));
  return m_element_id_stack.back();
}

// Returns nothing both for an empty stack and for a stack that adds up to the default style, so a
// caller can store "default" without a copy of the style. text_style_is reads such a result back.
std::optional<style::TextStyle> Window::text_style_unless_default() const {
  if (m_text_style_stack.empty()) return std::nullopt;
  style::TextStyle style = text_style();
  static const style::TextStyle kDefault;
  if (style == kDefault) return std::nullopt;
  return style;
}

bool Window::text_style_is(const style::TextStyle* style) const {
  // Null stands for the default style. With an empty stack only null matches, which agrees with
  // text_style_unless_default, as that never returns a default style by value.
  if (m_text_style_stack.empty()) return !style;
  static const style::TextStyle kDefault;
  return text_style() == (style ? *style : kDefault);
}

xtaffy::LayoutEngine& Window::layout_engine() {
  // NOTE: taken out while a computation runs, so a measure function cannot
  // reenter it.
  if (!m_layout_engine) xstd::panic("called `Option::unwrap()` on a `None` value");
  return *m_layout_engine;
}

xtaffy::LayoutId Window::request_leaf_layout(const style::Style& style, xtaffy::EngineStyleMemo& memo) {
  return layout_engine().request_leaf_layout(style, rem_base_size(), m_scale_factor, memo);
}

xtaffy::LayoutId Window::request_layout(const style::Style& style, std::span<const xtaffy::LayoutId> children,
                                        app::App&) {
  return layout_engine().request_layout(style, rem_base_size(), m_scale_factor, children);
}

xtaffy::LayoutId Window::request_measured_layout(const style::Style& style, xtaffy::MeasureFn measure) {
  return layout_engine().request_measured_layout(style, rem_base_size(), m_scale_factor, std::move(measure));
}

void Window::compute_layout(xtaffy::LayoutId id, geometry::Size<xtaffy::AvailableSpace> space, app::App& app) {
  // Called only for its check: it panics when a computation is already running, before the null
  // engine could be used below.
  layout_engine();
  // While the engine is held here, a measure function that requests layout or reads bounds through
  // this window runs into the panic in layout_engine.
  auto engine = std::move(m_layout_engine);
  engine->compute_layout(id, space, m_scale_factor, *this, app);
  m_layout_engine = std::move(engine);
}

geometry::Bounds<geometry::Pixels> Window::layout_bounds(xtaffy::LayoutId id) {
  auto bounds = layout_engine().layout_bounds(id, m_scale_factor);
  // The engine's result is shifted by the current element offset, so the same id gives other
  // bounds under another offset. The overload for many ids passes the offset to the engine
  // instead.
  bounds.origin = bounds.origin + element_offset();
  return bounds;
}

void Window::layout_bounds(std::span<const xtaffy::LayoutId> ids, std::vector<geometry::Bounds<geometry::Pixels>>& out) {
  layout_engine().layout_bounds(ids, m_scale_factor, element_offset(), out);
}

void Window::register_focus_id(focus::FocusId id) {
  // The next frame takes over the focus only when the focused id is registered while that frame is
  // built.
  if (m_focus == id) m_next_frame.focus = id;
  m_next_frame.dispatch_tree.set_focus_id(id);
}

void Window::register_focus(const focus::FocusHandle& handle) {
  register_focus_id(handle.id());
  // Only this variant adds a tab stop. An id registered through register_focus_id alone can hold
  // the focus but is not entered here for focus_next and focus_previous.
  m_next_frame.tab_stops.insert(handle);
}

void Window::on_key_event(xstd::UniqueFunction<void(const KeyEvent&, DispatchPhase, Window&, app::App&)> f) {
  // The callback type cannot be copied, so it is wrapped in a shared pointer, which lets lists of
  // listeners be copied and keeps a listener alive while it is being called.
  m_next_frame.dispatch_tree.on_key_event(
      std::make_shared<xstd::UniqueFunction<void(const KeyEvent&, DispatchPhase, Window&, app::App&)>>(std::move(f)));
}

void Window::on_modifiers_changed(xstd::UniqueFunction<void(const ModifiersChangedEvent&, Window&, app::App&)> f) {
  m_next_frame.dispatch_tree.on_modifiers_changed(
      std::make_shared<xstd::UniqueFunction<void(const ModifiersChangedEvent&, Window&, app::App&)>>(std::move(f)));
}

// ---- Focus

void Window::set_focus(focus::FocusId id, app::App& app) {
  // Focusing the same id again must not discard a half-typed key sequence, so nothing below runs
  // then.
  if (m_focus == id) return;
  m_focus = id;
  // The held keystrokes were matched along the path of the old focus and mean nothing on the new
  // one.
  m_pending_input.reset();
  // The handle is captured instead of `this`, because the window may be closed before the deferred
  // call runs; find_window then gives null and the call does nothing.
  const AnyWindowHandle handle = m_handle;
  app.defer([handle](app::App& app) {
    if (Window* window = app.find_window(handle.id)) window->notify_pending_input_observers(app);
  });
  request_redraw();
}

void Window::blur() {
  // Held keystrokes are not touched here. handle_key_event and pending_input_timed_out compare the
  // focus stored with them and discard them when it no longer matches.
  m_focus.reset();
  request_redraw();
}

void Window::focus_next(app::App& app) {
  // The order comes from the last rendered frame. When it offers no next stop, the focus stays
  // where it is.
  if (auto next = m_rendered_frame.tab_stops.next(m_focus)) set_focus(next->id(), app);
}

void Window::focus_previous(app::App& app) {
  if (auto previous = m_rendered_frame.tab_stops.previous(m_focus)) set_focus(previous->id(), app);
}

// The nodes from the root to the focused one, so back() is the focused node. Empty when no tree
// has been rendered; callers then use node 0, which dispatch_action_on_node turns down for an
// empty tree.
std::vector<dispatch::DispatchNodeId> Window::focused_path() const {
  if (m_rendered_frame.dispatch_tree.len() == 0) return {};
  return m_rendered_frame.dispatch_tree.dispatch_path(m_rendered_frame.dispatch_tree.focusable_node_id(m_focus));
}

std::vector<keymap::KeyContext> Window::context_stack_for_focus() const {
  return m_rendered_frame.dispatch_tree.context_stack(focused_path());
}

// ---- Observers

namespace {
template <class Set, class Callback>
subscription::Subscription insert_deferred(Set& set, Callback callback, app::App& app) {
  // Storing the callback and activating it are two steps, and the second waits for the
  // application's deferred work. A callback registered in the middle of a notification is
  // therefore not activated within it.
  auto [subscription, activate] = set.insert(subscription::Unit {}, std::move(callback));
  app.defer([activate = std::move(activate)](app::App&) mutable { activate(); });
  return std::move(subscription);
}
}  // namespace

subscription::Subscription Window::observe_keystrokes(
    xstd::UniqueFunction<void(const KeystrokeEvent&, Window&, app::App&)> f, app::App& app) {
  return insert_deferred(m_keystroke_observers, std::move(f), app);
}
subscription::Subscription Window::observe_pending_input(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app) {
  return insert_deferred(m_pending_input_observers, std::move(f), app);
}
subscription::Subscription Window::observe_activation(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app) {
  return insert_deferred(m_activation_observers, std::move(f), app);
}
subscription::Subscription Window::observe_appearance(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app) {
  return insert_deferred(m_appearance_observers, std::move(f), app);
}
subscription::Subscription Window::observe_bounds(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app) {
  return insert_deferred(m_bounds_observers, std::move(f), app);
}

subscription::Subscription Window::on_focus_change(
    xstd::UniqueFunction<bool(const FocusChangeEvent&, Window&, app::App&)> f, app::App& app) {
  return insert_deferred(m_focus_listeners, std::move(f), app);
}
subscription::Subscription Window::on_focus_lost(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app) {
  return insert_deferred(m_focus_lost_listeners, std::move(f), app);
}

void Window::notify_pending_input_observers(app::App& app) {
  auto set = m_pending_input_observers;
  // The bool from the callback goes to retain as the answer to whether the observer stays.
  // Keystroke observers return nothing, so notify_keystroke_observers always answers true for
  // them.
  set.retain(subscription::Unit {}, [&](xstd::UniqueFunction<bool(Window&, app::App&)>& f) { return f(*this, app); });
}

void Window::notify_keystroke_observers(const KeystrokeEvent& event, app::App& app) {
  auto set = m_keystroke_observers;
  set.retain(subscription::Unit {}, [&](xstd::UniqueFunction<void(const KeystrokeEvent&, Window&, app::App&)>& f) {
    f(event, *this, app);
    return true;
  });
}

void Window::appearance_changed(app::App& app) {
  // Read again before the observers run, so that they see the new appearance in the window.
  if (m_platform_window) m_appearance = m_platform_window->appearance();
  auto set = m_appearance_observers;
  set.retain(subscription::Unit {}, [&](xstd::UniqueFunction<bool(Window&, app::App&)>& f) { return f(*this, app); });
}

void Window::bounds_changed(app::App& app) {
  if (m_platform_window) {
    // Scale and size are updated first: the observers below may read them, and layout uses the
    // scale factor.
    m_scale_factor = m_platform_window->scale_factor();
    m_viewport_size = m_platform_window->content_size();
  }
  request_redraw();
  auto set = m_bounds_observers;
  set.retain(subscription::Unit {}, [&](xstd::UniqueFunction<bool(Window&, app::App&)>& f) { return f(*this, app); });
}

void Window::active_status_changed(bool active, app::App& app) {
  m_active = active;
  if (m_platform_window) {
    // Modifier keys can change while another window receives the keyboard, so the stored state is
    // read afresh.
    m_modifiers = m_platform_window->modifiers();
    m_caps_lock = m_platform_window->caps_lock();
  }
  auto set = m_activation_observers;
  set.retain(subscription::Unit {}, [&](xstd::UniqueFunction<bool(Window&, app::App&)>& f) { return f(*this, app); });
  // A change of activation also refreshes scale and size, and the bounds observers are called
  // after the activation observers.
  bounds_changed(app);
  request_redraw();
}

// ---- Input

DispatchEventResult Window::dispatch_event(const PlatformInput& input, app::App& app) {
  // Keyboard use turns the focus indication on and a left press turns it off. Other input leaves
  // it as it was.
  if (std::holds_alternative<KeyDownEvent>(input) || std::holds_alternative<ModifiersChangedEvent>(input)) {
    m_focus_visible = true;
  } else if (const auto* down = std::get_if<MouseDownEvent>(&input); down && down->button == MouseButton::Left) {
    m_focus_visible = false;
  }
  // Both flags belong to a single event. Listeners change them during the dispatch, and the return
  // value below reads them.
  m_propagate_event = true;
  m_default_prevented = false;
  auto key = [&](const KeyEvent& event) {
    // Key dispatch walks the rendered tree, so a dirty window is drawn first; otherwise the key
    // would go to elements and a focus path from before the last change.
    if (m_invalidator.is_dirty()) {
      draw(app);
      app.element_arena().clear();
    }
    handle_key_event(event, app);
  };
  auto mouse = [&](const auto& event) {
    // Stored before the dispatch, because dispatch_mouse_event does its hit test at
    // m_mouse_position and not at the position in the event.
    m_mouse_position = event.position;
    m_modifiers = event.modifiers;
    dispatch_mouse_event(AnyEvent(event), app);
  };
  std::visit(xstd::Overloaded {
                 [&](const KeyDownEvent& e) { key(e); },
                 [&](const KeyUpEvent& e) { key(e); },
                 [&](const ModifiersChangedEvent& e) { key(e); },
                 [&](const MouseDownEvent& e) { mouse(e); },
                 [&](const MouseUpEvent& e) { mouse(e); },
                 [&](const MouseMoveEvent& e) { mouse(e); },
                 [&](const ScrollWheelEvent& e) { mouse(e); },
                 [&](const PinchEvent& e) { mouse(e); },
                 [&](const MouseExitEvent& e) {
                   m_modifiers = e.modifiers;
                   dispatch_mouse_event(AnyEvent(e), app);
                 },
                 [&](const FileDropEvent& e) { dispatch_file_drop(e, app); },
             },
             input);
  // The test looks at the state after the dispatch, so input that changes nothing in a window that
  // was already dirty is counted as well.
  if (m_invalidator.is_dirty()) m_input_rate.record(app.background_executor().now());
  return {m_propagate_event, m_default_prevented};
}

void Window::dispatch_file_drop(const FileDropEvent& event, app::App& app) {
  // A file drag is turned into ordinary mouse input: a move with the left button held. Elements
  // that accept drags from inside the application then need no separate handling for files.
  // AnyEvent points at the local `move`, so listeners may use it only during the call.
  auto move_to = [&](Point<Pixels> position) {
    m_mouse_position = position;
    MouseMoveEvent move {position, MouseButton::Left, {}};
    dispatch_mouse_event(AnyEvent(move), app);
  };
  std::visit(xstd::Overloaded {
                 [&](const FileDropEvent::Entered& e) {
                   m_mouse_position = e.position;
                   // A drag that is already active is kept, and the entered paths are then not
                   // stored anywhere.
                   if (!app.has_active_drag()) {
                     AnyDrag drag;
                     // The paths are held twice: once as the drag's typed value and once in the
                     // entity whose view follows the pointer.
                     drag.value = std::make_shared<const ExternalPaths>(e.paths);
                     drag.value_type = type_id<ExternalPaths>();
                     drag.view = components::AnyView::from(app.new_entity<ExternalPaths>([&](auto&) { return e.paths; }))
                                     .builder();
                     drag.cursor_offset = e.position;
                     app.set_active_drag(std::move(drag));
                   }
                   move_to(e.position);
                 },
                 [&](const FileDropEvent::Pending& e) { move_to(e.position); },
                 [&](const FileDropEvent::Submit& e) {
                   m_mouse_position = e.position;
                   // The drop arrives as a left release. The drag is still active while the
                   // listeners run, so they can take its value; dispatch_mouse_event ends it
                   // afterwards.
                   MouseUpEvent up {MouseButton::Left, e.position, {}, 1};
                   dispatch_mouse_event(AnyEvent(up), app);
                 },
                 [&](const FileDropEvent::Exited&) {
                   (void)app.take_active_drag();
                   // Sent as the FileDropEvent itself and after the drag is gone, so only
                   // listeners that ask for this type react to it.
                   dispatch_mouse_event(AnyEvent(event), app);
                 },
             },
             event.kind);
}

void Window::dispatch_mouse_event(const AnyEvent& event, app::App& app) {
  HitTest hit = window::hit_test(m_rendered_frame.hitboxes, m_mouse_position);
  // The cursor style is worked out again only when the set of boxes under the pointer changes, not
  // on every move.
  if (hit != m_mouse_hit_test) {
    m_mouse_hit_test = std::move(hit);
    app.platform().set_cursor_style(static_cast<std::uint8_t>(cursor_style_for_frame()));
  }
  // Taken out so that listeners may register new ones (which do not survive
  // the dispatch) without disturbing the walk.
  auto listeners = std::move(m_rendered_frame.mouse_listeners);
  // A moved-from vector has an unspecified content, so it is emptied before listeners can add to
  // it.
  m_rendered_frame.mouse_listeners.clear();
  // Capture runs in the order of registration and bubble in the reverse order. A listener that
  // stops the event during capture also prevents the whole bubble pass.
  for (auto& slot : listeners) {
    if (!slot) xstd::panic("a mouse listener slot of the rendered frame is empty");
    (*slot)(event, DispatchPhase::Capture, *this, app);
    if (!m_propagate_event) break;
  }
  if (m_propagate_event) {
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
      if (!*it) xstd::panic("a mouse listener slot of the rendered frame is empty");
      (**it)(event, DispatchPhase::Bubble, *this, app);
      if (!m_propagate_event) break;
    }
  }
  // Puts the frame's own listeners back and thereby discards those registered during the walk.
  m_rendered_frame.mouse_listeners = std::move(listeners);
  // Runs even when a listener stopped the event: a move still has to redraw the dragged view, and
  // a release still has to end the drag, after listeners had their chance to read it.
  if (app.has_active_drag()) {
    if (event.get<MouseMoveEvent>()) {
      request_redraw();
    } else if (event.get<MouseUpEvent>()) {
      (void)app.take_active_drag();
      request_redraw();
    }
  }
}

std::vector<keyboard::Keystroke> Window::pending_keystrokes() const {
  return m_pending_input ? m_pending_input->keystrokes : std::vector<keyboard::Keystroke> {};
}

void Window::clear_pending_keystrokes(app::App& app) {
  if (!m_pending_input) return;
  m_pending_input.reset();
  // The observers are called right away here, whereas set_focus defers the same notification.
  notify_pending_input_observers(app);
}

bool Window::text_input_accepts() {
  if (!m_platform_window) return false;
  auto handler = m_platform_window->take_input_handler();
  if (!handler) return false;
  const bool accepts = handler->accepts_text_input();
  // The handler was taken out of the platform window to be asked. Without this step the next query
  // would find none and text input would stop.
  m_platform_window->set_input_handler(std::move(handler));
  return accepts;
}

void Window::insert_text(std::string_view text) {
  if (!m_platform_window) return;
  auto handler = m_platform_window->take_input_handler();
  if (!handler) return;
  handler->replace_text_in_range(std::nullopt, text);
  m_platform_window->set_input_handler(std::move(handler));
}

// The one-second wait of pending multi-keystroke input.
struct PendingTimeout {
  // A static coroutine with parameters by value: they are copied into its frame and outlive the
  // wait. Captures of a lambda coroutine would live only as long as the lambda.
  static executor::Task<void> run(AnyWindowHandle handle, app::AsyncApp cx) {
    co_await cx.background_executor().timer(std::chrono::seconds(1));
    // The window is looked up again after the wait, as it may have closed in the meantime; a
    // failed lookup is logged.
    auto result = cx.update_window(handle, [](Window& window, app::App& app) { window.pending_input_timed_out(app); });
    if (result.is_error()) XLOG_ERROR("loom::window::window", "{}", result.error().display());
  }
};

// The steps are ordered and most of them can end the handling early. A key-down can thus be taken
// by an interceptor, held as part of a sequence, typed as text or run as an action before the
// plain key listeners see it.
void Window::handle_key_event(const KeyEvent& event, app::App& app) {
  // 1. The keystroke: a key-down, or a lone modifier tap.
  std::optional<keyboard::Keystroke> keystroke;
  if (const auto* down = std::get_if<KeyDownEvent>(&event)) {
    keystroke = down->keystroke;
    m_key_went_down = true;
  } else if (const auto* changed = std::get_if<ModifiersChangedEvent>(&event)) {
    const auto& now = changed->modifiers;
    const auto before = m_modifiers;
    // A tap is one modifier pressed and released with no key in between. Shift down goes from 0 to
    // 1 held and clears the flag; shift up goes from 1 to 0 and yields "shift". With an "a"
    // pressed in between the flag is set and the release yields nothing.
    if (now.count() == 0 && before.count() == 1 && !m_key_went_down) {
      const char* name = before.shift     ? "shift"
                         : before.control ? "control"
                         : before.alt     ? "alt"
                         : before.platform ? "platform"
                                           : "function";
      keystroke = keyboard::Keystroke {name, std::nullopt, {}};
    }
    if (before.count() == 0 && now.count() == 1) m_key_went_down = false;
    // Stored only after the comparison above, which needs the previous state.
    m_modifiers = now;
    m_caps_lock = changed->capslock;
  }

  const auto path = focused_path();
  // 2. No keystroke: listeners only.
  if (!keystroke) {
    // Key-ups and modifier changes that are no tap end here and leave held keystrokes as they are.
    dispatch_key_event(event, path, m_rendered_frame.dispatch_tree.context_stack(path), app);
    return;
  }

  // 3. Interceptors.
  app.propagate();
  const auto contexts = m_rendered_frame.dispatch_tree.context_stack(path);
  // Lone modifier taps are not offered to the interceptors, but they can still match bindings
  // below.
  if (std::holds_alternative<KeyDownEvent>(event)) {
    KeystrokeEvent intercepted {*keystroke, nullptr, contexts};
    auto interceptors = app.keystroke_interceptors();
    interceptors.retain(subscription::Unit {},
                        [&](xstd::UniqueFunction<bool(const KeystrokeEvent&, Window&, app::App&)>& f) {
                          return f(intercepted, *this, app);
                        });
    if (!app.propagating()) {
      // An interceptor that stops the key keeps it from the bindings only; the key listeners still
      // get it. Held keystrokes stay held.
      dispatch_key_event(event, path, contexts, app);
      return;
    }
  }

  // 4. Pending input from before, unless the focus moved meanwhile.
  std::optional<PendingInput> old = std::move(m_pending_input);
  // Moving from an optional leaves it engaged with a moved-from value, so it has to be reset
  // explicitly.
  m_pending_input.reset();
  if (old && old->focus && old->focus != m_focus) old.reset();

  // 5. Match: the key as the active layout gives it, else as a Latin
  // layout of the keyboard does.
  auto result = match_pending_keystrokes(old ? old->keystrokes : std::vector<keyboard::Keystroke> {}, *keystroke, path);
  if (const auto* down = std::get_if<KeyDownEvent>(&event);
      down && down->latin_keystroke && result.bindings.empty() && result.pending.empty()) {
    // Tried with the same earlier keystrokes, and only when the first attempt found neither a
    // binding nor a longer sequence. If this one finds something it replaces the whole result,
    // including the replays; otherwise the first result stands.
    auto latin = match_pending_keystrokes(old ? old->keystrokes : std::vector<keyboard::Keystroke> {},
                                          *down->latin_keystroke, path);
    if (!latin.bindings.empty() || !latin.pending.empty()) {
      result = std::move(latin);
      // From here on the key counts as the Latin one, also for the keystroke observers.
      keystroke = down->latin_keystroke;
    }
  }

  // 6. Replays of keystrokes that no longer binding applies to.
  if (!result.replays.empty()) {
    replay_pending_input(std::move(result.replays), app);
    // The replays use the same flag and may have left it false, but the current key has not been
    // handled yet.
    m_propagate_event = true;
  }

  // 7. Still pending: hold the keystrokes.
  if (!result.pending.empty()) {
    // Once a sequence needs a timeout, it keeps needing one as it grows.
    const bool old_needs_timeout = old && old->needs_timeout;
    if (old) old->timer = executor::Task<void>();
    PendingInput pending;
    pending.keystrokes = std::move(result.pending);
    // Compared later with m_focus, so that a sequence begun under one focus is not completed under
    // another.
    pending.focus = m_focus;
    // A timeout is needed when the keys so far already have a binding of their own: with "g" and
    // "g g" both bound, a single "g" must run at some point. It is also needed when a key-down
    // would have typed a character. Otherwise the sequence waits for the next key without a limit.
    bool needs_timeout = old_needs_timeout || result.pending_has_binding;
    if (!needs_timeout && std::holds_alternative<KeyDownEvent>(event) && keystroke->key_char)
      needs_timeout = text_input_accepts();
    pending.needs_timeout = needs_timeout;
    if (needs_timeout) {
      const AnyWindowHandle handle = m_handle;
      pending.timer = app.spawn([handle](app::AsyncApp cx) { return PendingTimeout::run(handle, cx); });
    }
    m_pending_input = std::move(pending);
    notify_pending_input_observers(app);
    // Reports the held key as taken, so the caller does not process it further.
    m_propagate_event = false;
    return;
  }
  old.reset();

  // 8. Text input first when the key prefers it.
  if (const auto* down = std::get_if<KeyDownEvent>(&event); down && down->prefer_character_input && text_input_accepts()) {
    // The matched bindings are passed over; the key goes to the listeners and stays unhandled
    // unless one of them stops it.
    dispatch_key_event(event, path, contexts, app);
    notify_pending_input_observers(app);
    return;
  }

  // 9. The bindings' actions, in precedence order. An action that no
  // element on the path takes goes to the application's own listeners
  // (Quit, Close Window), after this key press.
  const dispatch::DispatchNodeId focused = path.empty() ? 0 : path.back();
  // The first binding whose action is taken ends the search, so an action nobody handles lets the
  // next binding have its turn.
  for (const auto& binding : result.bindings) {
    if (dispatch_action_on_node(focused, binding.action(), app) || dispatch_to_app_later(binding.action(), app)) {
      notify_keystroke_observers({*keystroke, binding.action().boxed_clone(), contexts}, app);
      notify_pending_input_observers(app);
      return;
    }
  }

  // 10. Nothing handled it: the key listeners.
  dispatch_key_event(event, path, contexts, app);
  notify_pending_input_observers(app);
}

// Tries the held keystrokes plus the new one as a single sequence. If nothing matches, the held
// part is split into replays and a remainder, and the new key is tried again after the remainder.
// Say ctrl-k is held and "x" does not continue it: if replay_prefix returns ctrl-k as a replay and
// no remainder, "x" is then matched alone.
Window::MatchResult Window::match_pending_keystrokes(std::vector<keyboard::Keystroke> pending,
                                                     const keyboard::Keystroke& keystroke,
                                                     const std::vector<dispatch::DispatchNodeId>& path) const {
  pending.push_back(keystroke);
  auto found = m_rendered_frame.dispatch_tree.bindings_for_input(pending, path);
  MatchResult result;
  // A longer possible sequence wins over a complete binding. That binding is only noted, so that
  // the timeout can run it later.
  if (found.pending) {
    result.pending = std::move(pending);
    result.pending_has_binding = !found.bindings.empty();
    return result;
  }
  if (!found.bindings.empty()) {
    result.bindings = std::move(found.bindings);
    return result;
  }
  // A lone key without a match is no error: the empty result sends it on to the key listeners.
  // This also ends the recursion.
  if (pending.size() == 1) return result;
  // The new key is taken off again, because only the older keystrokes are to be replayed; the
  // recursive call adds it back.
  pending.pop_back();
  auto [remaining, replays] = m_rendered_frame.dispatch_tree.replay_prefix(std::move(pending), path);
  auto rest = match_pending_keystrokes(std::move(remaining), keystroke, path);
  // The replays of this level are older than those found deeper, so they go first and the typed
  // order is kept.
  for (auto& replay : rest.replays) replays.push_back(std::move(replay));
  rest.replays = std::move(replays);
  return rest;
}

void Window::pending_input_timed_out(app::App& app) {
  if (!m_pending_input) return;
  PendingInput pending = std::move(*m_pending_input);
  m_pending_input.reset();
  // The focus has moved since the keys were held, so they are discarded without a replay.
  if (pending.focus != m_focus) return;
  auto replays = m_rendered_frame.dispatch_tree.flush_dispatch(std::move(pending.keystrokes), focused_path());
  notify_pending_input_observers(app);
  replay_pending_input(std::move(replays), app);
  // `pending.timer` is the running task itself: dropping it here only marks it closed.
}

void Window::replay_pending_input(std::vector<dispatch::Replay> replays, app::App& app) {
  const auto path = focused_path();
  const dispatch::DispatchNodeId focused = path.empty() ? 0 : path.back();
  for (auto& replay : replays) {
    KeyEvent event = KeyDownEvent {replay.keystroke, false, false};
    // Set anew for each keystroke, so that one stopped replay does not silence those after it.
    m_propagate_event = true;
    bool handled = false;
    for (const auto& binding : replay.bindings) {
      if (dispatch_action_on_node(focused, binding.action(), app)) {
        notify_keystroke_observers({replay.keystroke, binding.action().boxed_clone(), {}}, app);
        handled = true;
        break;
      }
    }
    if (handled) continue;
    // With listeners_only set, the walk ends after the key listeners and does not report the
    // keystroke to the observers.
    dispatch_key_event(event, path, {}, app, true);
    // A character held back for a possible sequence is still typed if nothing took it: "j", held
    // for "j k" and then timed out, ends up in the text.
    if (m_propagate_event && replay.keystroke.key_char) insert_text(*replay.keystroke.key_char);
  }
}

void Window::dispatch_key_event(const KeyEvent& event, const std::vector<dispatch::DispatchNodeId>& path,
                                const std::vector<keymap::KeyContext>& contexts, app::App& app, bool listeners_only) {
  // 1. Capture, root inward.
  for (auto id : path) {
    auto listeners = m_rendered_frame.dispatch_tree.key_listeners(id);
    for (auto& listener : listeners) {
      (*listener)(event, DispatchPhase::Capture, *this, app);
      // Stopping here leaves the whole function, so the later listeners and the keystroke
      // observers are skipped too.
      if (!m_propagate_event) return;
    }
  }
  // 2. Bubble, focused node outward.
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    auto listeners = m_rendered_frame.dispatch_tree.key_listeners(*it);
    for (auto& listener : listeners) {
      (*listener)(event, DispatchPhase::Bubble, *this, app);
      if (!m_propagate_event) return;
    }
  }
  if (listeners_only) return;
  // 3. Modifiers-changed listeners.
  if (const auto* changed = std::get_if<ModifiersChangedEvent>(&event)) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      auto listeners = m_rendered_frame.dispatch_tree.modifiers_changed_listeners(*it);
      for (auto& listener : listeners) {
        (*listener)(*changed, *this, app);
        if (!m_propagate_event) return;
      }
    }
  }
  // 4. Keystroke observers see unhandled key-downs.
  if (const auto* keystroke = keystroke_of(event)) notify_keystroke_observers({*keystroke, nullptr, contexts}, app);
}

// Returns whether a listener took the action. It first sets m_propagate_event to true, so whatever
// an earlier dispatch left there is lost.
bool Window::dispatch_action_on_node(dispatch::DispatchNodeId node, const action::Action& action, app::App& app) {
  if (m_rendered_frame.dispatch_tree.len() == 0) return false;
  const auto path = m_rendered_frame.dispatch_tree.dispatch_path(node);
  const TypeId type = action.type_id();
  m_propagate_event = true;
  for (auto id : path) {
    auto listeners = m_rendered_frame.dispatch_tree.action_listeners(id);
    for (auto& entry : listeners) {
      if (entry.action_type != type) continue;
      (*entry.listener)(action, DispatchPhase::Capture, *this, app);
      // During capture an action passes on by default, and a listener has to stop it explicitly to
      // count as its handler.
      if (!m_propagate_event) return true;
    }
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    auto listeners = m_rendered_frame.dispatch_tree.action_listeners(*it);
    for (auto& entry : listeners) {
      if (entry.action_type != type) continue;
      // During bubble the default is the opposite: running a listener counts as handling the
      // action, unless it sets the flag back to true to let outer nodes try.
      m_propagate_event = false;
      (*entry.listener)(action, DispatchPhase::Bubble, *this, app);
      if (!m_propagate_event) return true;
    }
  }
  // Reached only when no listener kept the action; the flag is true then and the result is false.
  return !m_propagate_event;
}

bool Window::dispatch_to_app_later(const action::Action& action, app::App& app) {
  if (!app.has_global_action_listener(action.type_id())) return false;
  // The action is cloned because the reference belongs to the caller and may be gone when the
  // deferred call runs.
  app.defer([action = std::shared_ptr<action::Action>(action.boxed_clone())](app::App& app) { app.dispatch_action(*action); });
  // Counts as handled from now on, although the listener itself runs later.
  m_propagate_event = false;
  return true;
}

bool Window::dispatch_action(const action::Action& action, app::App& app) {
  return dispatch_action_on_node(m_rendered_frame.dispatch_tree.focusable_node_id(m_focus), action, app);
}

bool Window::is_action_available(const action::Action& action) const {
  for (auto id : focused_path()) {
    // Looks only along the focused path. An action that just the application's own listeners would
    // take gives false here.
    for (const auto& entry : m_rendered_frame.dispatch_tree.action_listeners(id))
      if (entry.action_type == action.type_id()) return true;
  }
  return false;
}

}  // namespace loom::window

namespace loom::mouse::file_drop_event {
// Nothing is drawn under the pointer while files are dragged in.
element::AnyElement ExternalPaths::render(window::Window&, app::App&) { return components::empty(); }
}  // namespace loom::mouse::file_drop_event
