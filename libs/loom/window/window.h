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

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "loom/action/action.h"
#include "loom/dispatch/dispatch_tree.h"
#include "loom/element/element_id.h"
#include "loom/entity/any_entity.h"
#include "loom/executor/executor.h"
#include "loom/focus/focus_handle.h"
#include "loom/focus/tab_stop.h"
#include "loom/keymap/keymap.h"
#include "loom/platform/platform_window.h"
#include "loom/subscription/subscriber_set.h"
#include "xstd/unique_function.h"
#include "loom/window/element_state_store.h"
#include "loom/window/frame.h"
#include "loom/window/input_event.h"
#include "loom/window/input_rate.h"
#include "loom/window/paint_request.h"
#include "loom/window/prompt.h"
#include "loom/window/window_id.h"
#include "loom/window/window_invalidator.h"
#include "loom/element/element_id_interner.h"
#include "loom/xtaffy/layout_engine.h"
#include "xstd/panic.h"

namespace loom::app {
class App;
}

namespace loom::text {
class WindowTextSystem;
}

namespace loom::image {
class ImageCacheHandle;
}

namespace loom::window {

// The focus paths (root first) before and after a draw; empty for an
// inactive window.
struct FocusChangeEvent {
  std::vector<focus::FocusId> previous;
  std::vector<focus::FocusId> current;
};

// Given to keystroke interceptors and observers.
struct KeystrokeEvent {
  keyboard::Keystroke keystroke;
  std::shared_ptr<const action::Action> action;  // a copy, or none
  std::vector<keymap::KeyContext> context_stack;
};

// Where an element state sits in the store during one draw.
struct ElementStatePlace {
  void* state { nullptr };
  ElementStateRef ref;
  std::uint64_t draw { 0 };
};

class Window {
 public:
  using KeystrokeObserverSet =
      subscription::SubscriberSet<subscription::Unit, xstd::UniqueFunction<void(const KeystrokeEvent&, Window&, app::App&)>>;
  using WindowObserverSet = subscription::SubscriberSet<subscription::Unit, xstd::UniqueFunction<bool(Window&, app::App&)>>;
  // Builds dispatch nodes directly inside the root node (low-level views).
  using Renderer = xstd::UniqueFunction<void(Window&, app::App&)>;
  // Builds the root element of a frame.
  using RootBuilder = xstd::UniqueFunction<element::AnyElement(Window&, app::App&)>;
  // Runs once at the start of the next frame request.
  using FrameCallback = xstd::UniqueFunction<void(Window&, app::App&)>;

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
  // `f` runs at the start of the next frame request; one registered while
  // those run waits for the request after.
  void on_next_frame(FrameCallback f) {
    m_next_frame_callbacks.push_back(std::move(f));
    ask_for_frame();
  }
  // The view being rendered is notified at the start of the next frame (a
  // window drawn without views is redrawn instead).
  void schedule_redraw_next_frame();
  std::vector<FrameCallback> take_next_frame_callbacks() { return std::exchange(m_next_frame_callbacks, {}); }
  // Around the handling of one frame request: what the handling itself
  // dirties is drawn by it and asks for no frame; what is left wanting at
  // its end (a callback for the next frame, an unpresented draw) asks for
  // the next one.
  void begin_frame_request() { m_handling_frame = true; }
  void end_frame_request();
  // Kept by input dispatch; read by the frame requests.
  InputRate& input_rate() { return m_input_rate; }
  // The frame requests' throttle: when the last one that passed came.
  std::optional<platform::Instant>& last_frame_time() { return m_last_frame_time; }

  // ---- Prompts
  // Shows a modal prompt: through the application's prompt renderer when
  // one is set, else the platform window's own prompt, else the framework
  // draws it. Labels "ok" and "cancel" make the standard buttons. Replaces
  // an earlier prompt of this window, whose receiver then yields nothing.
  scheduler::Receiver<std::size_t> prompt(PromptLevel level, std::string message, std::optional<std::string> detail,
                                          const std::vector<std::string>& answers, app::App& app);
  // The prompt the framework or the application's renderer shows, if any.
  const std::optional<ActivePrompt>& active_prompt() const { return m_prompt; }
  // The view that shows a prompt the framework keeps, drawn over the window
  // (without one, the framework's own panel). It takes the keyboard focus
  // while shown and gives it back when answered or replaced.
  void set_prompt_view(ViewBuilder view) { m_prompt_view = std::move(view); }
  const std::optional<focus::FocusHandle>& prompt_focus() const { return m_prompt_focus; }
  // Reports the chosen button and dismisses the prompt; false when there is
  // none or its receiver is gone.
  bool answer_prompt(std::size_t index);

  // ---- Drawing
  // Draws a frame: clears the next frame's dispatch tree and tab stops,
  // runs the renderer inside the root node (which handles Tab and
  // Shift-Tab), makes the result the rendered frame and links the entities
  // it read to this window.
  void draw(app::App& app);
  // The window's root: the renderer its builder made (possibly empty, for
  // windows whose content is set later with `set_root`) or a root element
  // builder. A draw of a window given neither stops the program.
  void set_renderer(Renderer renderer) {
    m_renderer = std::move(renderer);
    m_has_root = true;
  }
  void set_root(RootBuilder root) {
    m_root = std::move(root);
    m_has_root = true;
  }
  // A root drawn from a view, which `root_view` hands back typed checks.
  void set_root_view(entity::AnyEntity view, RootBuilder root) {
    m_root_view = std::move(view);
    set_root(std::move(root));
  }
  const std::optional<entity::AnyEntity>& root_view() const { return m_root_view; }
  std::uint64_t draw_count() const { return m_draw_count; }
  // Hands the rendered frame's scene to the platform window.
  void present();
  bool needs_present() const { return m_needs_present; }
  const Frame& rendered_frame() const { return m_rendered_frame; }
  Frame& next_frame() { return m_next_frame; }
  // Views in it may not reuse their cached output in this draw.
  const std::unordered_set<entity::EntityId>& dirty_views() const { return m_dirty_views; }

  // ---- Building a frame (inside the renderer)
  template <class F>
  void with_node(F&& f) {
    m_next_frame.dispatch_tree.push_node();
    f();
    m_next_frame.dispatch_tree.pop_node();
  }
  void set_key_context(keymap::KeyContext context) { m_next_frame.dispatch_tree.set_key_context(std::move(context)); }
  void set_view_id(entity::EntityId id) { m_next_frame.dispatch_tree.set_view_id(id); }
  // The current node becomes focusable with this handle, and a tab stop
  // candidate of the frame.
  void register_focus(const focus::FocusHandle& handle);
  template <class F>
  void with_tab_group(std::int64_t tab_index, F&& f) {
    m_next_frame.tab_stops.begin_group(tab_index);
    f();
    m_next_frame.tab_stops.end_group();
  }
  template <class F>
  void with_tab_trap(F&& f) {
    m_next_frame.tab_stops.begin_trap();
    f();
    m_next_frame.tab_stops.end_trap();
  }
  // `f(const A&, DispatchPhase, Window&, App&)` for actions of type A.
  template <class A, class F>
  void on_action(F&& f) {
    m_next_frame.dispatch_tree.on_action(
        type_id<A>(),
        std::make_shared<xstd::UniqueFunction<void(const action::Action&, DispatchPhase, Window&, app::App&)>>(
            [f = std::forward<F>(f)](const action::Action& a, DispatchPhase phase, Window& w, app::App& app) mutable {
              f(static_cast<const A&>(a), phase, w, app);
            }));
  }
  void on_key_event(xstd::UniqueFunction<void(const KeyEvent&, DispatchPhase, Window&, app::App&)> f);
  void on_modifiers_changed(xstd::UniqueFunction<void(const ModifiersChangedEvent&, Window&, app::App&)> f);
  dispatch::DispatchTree& next_dispatch_tree() { return m_next_frame.dispatch_tree; }
  const dispatch::DispatchTree& rendered_dispatch_tree() const { return m_rendered_frame.dispatch_tree; }
  const focus::TabStops& rendered_tab_stops() const { return m_rendered_frame.tab_stops; }

  // ---- Elements (during a draw)
  // Pushes the id and returns the global id: the whole stack.
  element::GlobalElementId push_element_id(element::ElementId id);
  // Pushes the global id an element was given earlier in this frame (its
  // later phases).
  void enter_element_id(const element::GlobalElementId& id) { m_element_id_stack.push_back(id); }
  void pop_element_id() {
    if (m_element_id_stack.empty()) xstd::panic("element id stack underflow");
    m_element_id_stack.pop_back();
  }
  std::size_t element_id_depth() const { return m_element_id_stack.size(); }
  // A layout node with the children in order (logical pixels, the current
  // rem size and the scale factor).
  xtaffy::LayoutId request_layout(const style::Style& style, std::span<const xtaffy::LayoutId> children, app::App& app);
  xtaffy::LayoutId request_measured_layout(const style::Style& style, xtaffy::MeasureFn measure);
  // A leaf of an unchanging style whose engine form `memo` keeps.
  xtaffy::LayoutId request_leaf_layout(const style::Style& style, xtaffy::EngineStyleMemo& memo);
  void compute_layout(xtaffy::LayoutId id, geometry::Size<xtaffy::AvailableSpace> space, app::App& app);
  // The node's absolute bounds plus the current element offset.
  geometry::Bounds<geometry::Pixels> layout_bounds(xtaffy::LayoutId id);
  // `layout_bounds` of each id, appended to `out`.
  void layout_bounds(std::span<const xtaffy::LayoutId> ids, std::vector<geometry::Bounds<geometry::Pixels>>& out);
  xtaffy::LayoutEngine& layout_engine();
  geometry::Point<geometry::Pixels> element_offset() const {
    return m_element_offset_stack.empty() ? geometry::Point<geometry::Pixels> {} : m_element_offset_stack.back();
  }
  // Runs `f` with `offset` added to the current element offset.
  template <class F>
  void with_element_offset(geometry::Point<geometry::Pixels> offset, F&& f) {
    with_absolute_element_offset(element_offset() + offset, std::forward<F>(f));
  }
  template <class F>
  void with_absolute_element_offset(geometry::Point<geometry::Pixels> offset, F&& f) {
    m_element_offset_stack.push_back(offset);
    f();
    m_element_offset_stack.pop_back();
  }
  // The rem size in effect: the innermost override, else the window's.
  geometry::Pixels rem_base_size() const {
    return geometry::Pixels(m_rem_size_stack.empty() ? m_rem_size : m_rem_size_stack.back());
  }
  template <class F>
  void with_rem_size(std::optional<float> rem_size, F&& f) {
    if (rem_size) m_rem_size_stack.push_back(*rem_size);
    f();
    if (rem_size) m_rem_size_stack.pop_back();
  }
  // Records the id as the next frame's focus when it is the window's
  // focused id, and makes the current node focusable with it.
  void register_focus_id(focus::FocusId id);
  std::optional<focus::FocusId> next_frame_focus() const { return m_next_frame.focus; }

  // ---- Element state, kept from frame to frame under (global id, type)
  // `f(std::optional<S>, Window&) -> std::pair<R, S>`.
  template <class S, class F>
  auto with_element_state(const element::GlobalElementId& id, F&& f);
  // The same, keeping in `place` where the state sits in this frame's store:
  // a later access in the same draw (a paint after its prepaint) that
  // passes the place back skips the look-up.
  template <class S, class F>
  auto with_element_state(const element::GlobalElementId& id, ElementStatePlace& place, F&& f);
  // `f(std::optional<std::optional<S>>, Window&) -> std::pair<R, std::optional<S>>`: without an id the
  // callback is told so (none) and its state is dropped.
  template <class S, class F>
  auto with_optional_element_state(const std::optional<element::GlobalElementId>& id, F&& f);

  // ---- Views being rendered
  entity::EntityId current_view() const;
  std::optional<entity::EntityId> current_view_if_any() const {
    if (m_rendered_entity_stack.empty()) return std::nullopt;
    return m_rendered_entity_stack.back();
  }
  template <class F>
  void with_rendered_view(entity::EntityId id, F&& f) {
    m_rendered_entity_stack.push_back(id);
    f();
    m_rendered_entity_stack.pop_back();
  }

  // ---- Image caches offered to the img elements below a div
  // The innermost one, or none.
  const image::ImageCacheHandle* image_cache() const;
  // Runs `f` with `cache`, when there is one, on top of the stack.
  template <class F>
  void with_image_cache(const image::ImageCacheHandle* cache, F&& f) {
    if (cache) push_image_cache(*cache);
    f();
    if (cache) pop_image_cache();
  }

  // ---- Painting state (logical pixels)
  // The top of the content-mask stack, or the whole viewport.
  scene::ContentMask content_mask() const;
  // Runs `f` with `mask` intersected with the current mask.
  template <class F>
  void with_content_mask(const std::optional<scene::ContentMask>& mask, F&& f) {
    if (mask) m_content_mask_stack.push_back(mask->intersect(content_mask()));
    f();
    if (mask) m_content_mask_stack.pop_back();
  }
  scene::Transformation transformation() const {
    return m_transform_stack.empty() ? scene::Transformation::identity() : m_transform_stack.back();
  }
  // Runs `f` with `t` (device pixels) composed onto the current transformation.
  template <class F>
  void with_transformation(const scene::Transformation& t, F&& f) {
    m_transform_stack.push_back(transformation().compose(t));
    f();
    m_transform_stack.pop_back();
  }
  float element_opacity() const { return m_element_opacity; }
  template <class F>
  void with_element_opacity(std::optional<float> opacity, F&& f) {
    float saved = m_element_opacity;
    if (opacity) m_element_opacity *= *opacity;
    f();
    m_element_opacity = saved;
  }
  // The text style in effect: the default refined by the whole stack.
  style::TextStyle text_style() const;
  // The text style in effect, or none when it is the default one.
  std::optional<style::TextStyle> text_style_unless_default() const;
  // Whether the text style in effect is `style` (null: the default one),
  // building it only while a refinement is in effect: every cached view
  // checks this each frame, and with no refinement no field is compared.
  bool text_style_is(const style::TextStyle* style) const;
  geometry::Pixels line_height() const;
  template <class F>
  void with_text_style(const style::TextStyleRefinement* refinement, F&& f) {
    if (refinement) m_text_style_stack.push_back(*refinement);
    f();
    if (refinement) m_text_style_stack.pop_back();
  }
  const std::vector<style::TextStyleRefinement>& text_style_stack() const { return m_text_style_stack; }

  // ---- Painting into the next frame's scene (logical pixels in, device out)
  void paint_quad(const PaintQuad& quad);
  void paint_box_shadows(const geometry::Bounds<geometry::Pixels>& bounds,
                         const geometry::Corners<geometry::Pixels>& corner_radii,
                         const std::vector<style::BoxShadow>& shadows, float corner_superellipse);
  void paint_glass(const GlassRequest& glass);
  // A built path (logical pixels) in `background`, scaled to device
  // pixels and clipped by the current mask; dropped when clipped away.
  void paint_path(const scene::Path& path, const style::Background& background);
  // The same path moved by `offset` (logical pixels): a path built once at
  // the origin and painted in many places; one made shared
  // (`scene::Path::share`) is painted without copying its vertices.
  void paint_path(const scene::Path& path, const style::Background& background, geometry::Point<geometry::Pixels> offset);
  // Any other primitive, already in device pixels (text, images, paths).
  void insert_primitive(scene::Primitive primitive) { m_next_frame.scene.insert_primitive(std::move(primitive)); }
  std::shared_ptr<platform::PlatformAtlas> sprite_atlas() const;
  // The window's text: its line cache over the application's font front;
  // none when the platform has no text system.
  text::WindowTextSystem* text_system() const { return m_text_system.get(); }
  const std::shared_ptr<text::WindowTextSystem>& shared_text_system() const { return m_text_system; }
  void set_text_system(std::shared_ptr<text::WindowTextSystem> text_system) { m_text_system = std::move(text_system); }

  // ---- Hitboxes, listeners and cursors for the next frame
  Hitbox insert_hitbox(const geometry::Bounds<geometry::Pixels>& bounds, HitboxBlocking blocking);
  // Whether the hitbox is among the hovered ones of the current hit test.
  bool is_hovered(HitboxId id) const { return m_mouse_hit_test.is_hovered(id); }
  const HitTest& mouse_hit_test() const { return m_mouse_hit_test; }
  void on_mouse_event(MouseListener listener) { m_next_frame.mouse_listeners.emplace_back(std::move(listener)); }
  // `f(const E&, DispatchPhase, Window&, App&)` for mouse events of type E.
  template <class E, class F>
  void on_mouse(F&& f) {
    on_mouse_event([f = std::forward<F>(f)](const AnyEvent& event, DispatchPhase phase, Window& w, app::App& app) mutable {
      if (const E* e = event.get<E>()) f(*e, phase, w, app);
    });
  }
  void request_cursor_style(style::CursorStyle style, const Hitbox& hitbox) {
    m_next_frame.cursor_requests.push_back({hitbox.id, style});
  }
  void request_cursor_style_global(style::CursorStyle style) { m_next_frame.cursor_requests.push_back({{}, style}); }
  // The cursor of the rendered frame: the last request over a hovered
  // hitbox, unless a later-walked global request decides first.
  style::CursorStyle cursor_style_for_frame() const;
  void insert_window_control_area(WindowControlArea area, const Hitbox& hitbox) {
    m_next_frame.window_control_areas.emplace_back(area, hitbox.id);
  }
  // The control area under the pointer; 4 for none.
  std::uint8_t hit_test_window_control() const;
  geometry::Point<geometry::Pixels> mouse_position() const { return m_mouse_position; }
  HitboxGroups& group_hitboxes() { return m_group_hitboxes; }
  const HitboxGroups& group_hitboxes() const { return m_group_hitboxes; }

  // ---- Tooltips
  // A fresh id for a tooltip request of the next frame.
  std::uint64_t request_tooltip(AnyTooltip tooltip);
  const std::optional<std::pair<std::uint64_t, geometry::Bounds<geometry::Pixels>>>& tooltip_bounds() const {
    return m_tooltip_bounds;
  }
  bool is_tooltip_hovered(std::uint64_t id) const;

  // ---- Deferred drawing and reuse of the rendered frame
  void defer_draw(element::AnyElement element, geometry::Point<geometry::Pixels> absolute_offset, std::size_t priority);
  // NOTE: inline, as they are read around every cached view.
  PrepaintIndex prepaint_index() const {
    return {m_next_frame.hitboxes.size(),
            m_next_frame.tooltip_requests.size(),
            m_next_frame.deferred_draws.size(),
            m_next_frame.dispatch_tree.len(),
            m_next_frame.accessed_element_states.size(),
            m_text_system ? line_layout_index() : 0};
  }
  // Drops what the next frame registered since `index` (hitboxes, tooltip
  // requests, deferred draws, dispatch nodes, accessed states): the undo of
  // a prepaint attempt.
  void truncate_prepaint(const PrepaintIndex& index);
  PaintIndex paint_index() const {
    return {m_next_frame.scene.paint_operations().size(),
            m_next_frame.mouse_listeners.size(),
            m_next_frame.input_handlers.size(),
            m_next_frame.cursor_requests.size(),
            m_next_frame.accessed_element_states.size(),
            m_next_frame.tab_stops.log_len(),
            m_text_system ? line_layout_index() : 0};
  }
  void reuse_prepaint_range(const IndexRange<PrepaintIndex>& range);
  void reuse_paint_range(const IndexRange<PaintIndex>& range);

  // ---- Element states of elements a frame leaves out
  // How many element-state touches the frame being drawn has recorded;
  // `element_states_touched_since` appends those after the first `start`.
  std::size_t element_state_touch_count() const { return m_next_frame.accessed_element_states.size(); }
  void element_states_touched_since(std::size_t start, std::vector<ElementStateRef>& out) const;
  // Keeps the states `refs` names through this frame as if it touched them,
  // for an element drawn before and left out now (scrolled out of view)
  // that will be drawn again; states dropped already stay dropped.
  void keep_element_states(const std::vector<ElementStateRef>& refs);

  // ---- Focus
  std::optional<focus::FocusId> focused() const { return m_focus; }
  bool is_focused(const focus::FocusHandle& handle) const { return m_focus == handle.id(); }
  // The handle's element is focused or contains the focused element (in
  // the rendered frame).
  bool contains_focus(const focus::FocusHandle& handle) const;

  // ---- Autoscroll: an element asks its scrolling ancestor to bring bounds
  // into view during prepaint; the ancestor takes the request.
  void request_autoscroll(const geometry::Bounds<geometry::Pixels>& bounds) { m_requested_autoscroll = bounds; }
  std::optional<geometry::Bounds<geometry::Pixels>> take_autoscroll() { return std::exchange(m_requested_autoscroll, {}); }
  void clear_autoscroll() { m_requested_autoscroll.reset(); }
  // Discards pending keystrokes, notifies pending-input observers at the
  // end of the cycle and requests a redraw; nothing when already focused.
  void set_focus(focus::FocusId id, app::App& app);
  // At paint: the focused element's text input receives typed text and
  // compositions once this frame is presented; the last one registered wins.
  void handle_input(const focus::FocusHandle& handle, std::unique_ptr<platform::InputHandler> handler) {
    if (is_focused(handle) && handler) m_next_frame.input_handlers.push_back(std::move(handler));
  }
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
  bool default_prevented() const { return m_default_prevented; }

  // ---- Input
  // The input callback's dispatch: key events go through the key handling.
  DispatchEventResult dispatch_event(const PlatformInput& input, app::App& app);
  void handle_key_event(const KeyEvent& event, app::App& app);
  // True when the action was handled.
  bool dispatch_action_on_node(dispatch::DispatchNodeId node, const action::Action& action, app::App& app);
  // On the focused element (or the root).
  bool dispatch_action(const action::Action& action, app::App& app);
  // Hands an action that has application listeners to them once the
  // current update is over; false when it has none.
  bool dispatch_to_app_later(const action::Action& action, app::App& app);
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
  // `f(const FocusChangeEvent&, Window&, App&) -> bool` after a draw that
  // changed the focus path or the window's activity; false unsubscribes.
  subscription::Subscription on_focus_change(xstd::UniqueFunction<bool(const FocusChangeEvent&, Window&, app::App&)> f,
                                             app::App& app);
  // `f(Window&, App&) -> bool` when the focus moved from an element to nothing.
  subscription::Subscription on_focus_lost(xstd::UniqueFunction<bool(Window&, app::App&)> f, app::App& app);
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
  // The text system's paragraph layout count (there is one).
  std::size_t line_layout_index() const;
  void push_image_cache(const image::ImageCacheHandle& cache);
  void pop_image_cache();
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
  void give_back_prompt_focus();
  // Layout, prepaint and paint of the root, the deferred draws and the overlay.
  void draw_roots(app::App& app);
  void prepaint_deferred_draws(app::App& app);
  void dispatch_mouse_event(const AnyEvent& event, app::App& app);
  void dispatch_file_drop(const FileDropEvent& event, app::App& app);
  void paint_deferred_draws(app::App& app);
  // Tells the platform window that a frame is wanted, unless the frame
  // request being handled will draw it anyway.
  void ask_for_frame();
  std::optional<element::AnyElement> prepaint_overlay(app::App& app);

  // NOTE: members are destroyed bottom-up; this order frees the observer
  // sets first and the platform window last.
  Renderer m_renderer;
  std::unique_ptr<platform::PlatformWindow> m_platform_window;
  WindowObserverSet m_pending_input_observers;
  KeystrokeObserverSet m_keystroke_observers;
  std::shared_ptr<keymap::Keymap> m_keymap;
  Frame m_rendered_frame;
  Frame m_next_frame;
  ElementStateStore m_element_states;
  WindowObserverSet m_bounds_observers;
  WindowObserverSet m_appearance_observers;
  WindowObserverSet m_activation_observers;
  subscription::SubscriberSet<subscription::Unit,
                              xstd::UniqueFunction<bool(const FocusChangeEvent&, Window&, app::App&)>>
      m_focus_listeners;
  WindowObserverSet m_focus_lost_listeners;

  AnyWindowHandle m_handle;
  WindowInvalidator m_invalidator;
  std::optional<PendingInput> m_pending_input;
  std::optional<ActivePrompt> m_prompt;
  // While the framework draws a prompt it holds the focus; the focus before
  // the first such prompt comes back when it is answered or replaced.
  std::optional<focus::FocusHandle> m_prompt_focus;
  std::optional<std::optional<focus::FocusId>> m_focus_before_prompt;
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
  std::unique_ptr<xtaffy::LayoutEngine> m_layout_engine;
  std::shared_ptr<text::WindowTextSystem> m_text_system;
  // The global id of every element entered, innermost last.
  std::vector<element::GlobalElementId> m_element_id_stack;
  element::GlobalElementIdInterner m_element_ids;
  std::vector<geometry::Point<geometry::Pixels>> m_element_offset_stack;
  std::vector<float> m_rem_size_stack;
  std::vector<entity::EntityId> m_rendered_entity_stack;
  std::vector<scene::ContentMask> m_content_mask_stack;
  std::vector<scene::Transformation> m_transform_stack;
  std::vector<style::TextStyleRefinement> m_text_style_stack;
  std::vector<image::ImageCacheHandle> m_image_cache_stack;
  float m_element_opacity { 1.0f };
  RootBuilder m_root;
  std::optional<entity::AnyEntity> m_root_view;
  ViewBuilder m_prompt_view;
  std::unordered_set<entity::EntityId> m_dirty_views;
  geometry::Point<geometry::Pixels> m_mouse_position {};
  HitTest m_mouse_hit_test;
  HitboxGroups m_group_hitboxes;
  std::uint64_t m_next_hitbox_id { 0 };
  std::uint64_t m_next_tooltip_id { 0 };
  std::optional<std::pair<std::uint64_t, geometry::Bounds<geometry::Pixels>>> m_tooltip_bounds;
  std::optional<geometry::Bounds<geometry::Pixels>> m_requested_autoscroll;
  std::vector<FrameCallback> m_next_frame_callbacks;
  InputRate m_input_rate;
  std::optional<platform::Instant> m_last_frame_time;
  bool m_needs_present { false };
  bool m_handling_frame { false };
  std::uint64_t m_draw_count { 0 };
  // The shortest length truncate_prepaint cut the touched-state list to
  // while the callback of a state's first access ran (none: kNoCut).
  static constexpr std::size_t kNoCut = ~std::size_t {0};
  std::size_t m_accessed_cut { kNoCut };
  bool m_refreshing { false };
  bool m_removed { false };
  bool m_has_root { false };
};

template <class S, class F>
auto Window::with_element_state(const element::GlobalElementId& id, F&& f) {
  ElementStatePlace place;
  return with_element_state<S>(id, place, std::forward<F>(f));
}

template <class S, class F>
auto Window::with_element_state(const element::GlobalElementId& id, ElementStatePlace& place, F&& f) {
  auto& accessed = m_next_frame.accessed_element_states;
  // Touched before in this draw with its place kept, the state is used
  // where it is; else it is looked up once (a state of the last frame that
  // lives on stays where it is, and holds its address while the callback
  // adds others).
  std::optional<S>* slot = nullptr;
  if (place.draw == m_draw_count && place.state) {
    slot = static_cast<std::optional<S>*>(place.state);
  } else if (auto found = m_element_states.touch<std::optional<S>, S>(id, m_draw_count)) {
    slot = found->state;
    place = {slot, found->ref, m_draw_count};
  }
  if (slot) {
    accessed.push_back(place.ref);
    if (!slot->has_value()) xstd::panic("reentrant call to with_element_state for the same state type and element id");
    std::optional<S> taken = std::move(*slot);
    // The state stays in the store while the callback runs, empty, so that
    // a reentrant access is caught.
    slot->reset();
    auto [result, state] = f(std::move(taken), *this);
    *slot = std::move(state);
    return result;
  }
  // A new state: its place in the list of touched states is taken first, so
  // the list keeps the order of the accesses.
  const std::size_t at = accessed.size();
  accessed.emplace_back();
  const std::size_t outer_cut = m_accessed_cut;
  m_accessed_cut = kNoCut;
  auto [result, state] = f(std::optional<S>(), *this);
  // A prepaint the callback took back from before this access takes the
  // access with it, as it does a state found.
  const bool listed = m_accessed_cut > at;
  if (outer_cut < m_accessed_cut) m_accessed_cut = outer_cut;
  if (auto found = m_element_states.touch<std::optional<S>, S>(id, m_draw_count)) {
    // The callback stored one under the same key meanwhile: this one wins.
    *found->state = std::move(state);
    place = {found->state, found->ref, m_draw_count};
  } else {
    auto added = m_element_states.insert<std::optional<S>>(id, std::move(state), m_draw_count);
    place = {added.state, added.ref, m_draw_count};
  }
  if (listed) accessed[at] = place.ref;
  return result;
}

template <class S, class F>
auto Window::with_optional_element_state(const std::optional<element::GlobalElementId>& id, F&& f) {
  if (!id) {
    auto [result, state] = f(std::optional<std::optional<S>>(), *this);
    (void)state;
    return result;
  }
  return with_element_state<S>(*id, [&](std::optional<S> state, Window& w) {
    auto [result, next] = f(std::optional<std::optional<S>>(std::move(state)), w);
    if (!next) xstd::panic("element_state should be present when element_id is provided");
    return std::pair(std::move(result), std::move(*next));
  });
}

}  // namespace loom::window
