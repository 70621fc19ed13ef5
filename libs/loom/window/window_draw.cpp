// Drawing a frame: prepaint, deferred passes, the overlay, paint, the frame
// swap and what follows it (focus events, entity reads, cursor).

#include <algorithm>

#include "loom/app/app.h"
#include "loom/components/fallback_prompt.h"
#include "loom/platform/platform.h"
#include "loom/text/window_text_system.h"
#include "loom/window/window.h"
#include "xlog/xlog.h"

namespace loom::window {

namespace {
constexpr const char* kFocusTabTarget = "loom::components::focus_tab::focus_tab";
constexpr const char* kTooltipTarget = "loom::window::window::tooltip";
// An element prepainted in one deferred pass may defer more, which needs another pass. Ten passes
// may run; needing an eleventh panics instead of looping on.
constexpr std::size_t kMaxDeferredPasses = 10;

geometry::Size<xtaffy::AvailableSpace> definite(geometry::Size<geometry::Pixels> size) {
  return {xtaffy::AvailableSpace::definite(size.width), xtaffy::AvailableSpace::definite(size.height)};
}
geometry::Size<xtaffy::AvailableSpace> min_content() {
  return {xtaffy::AvailableSpace::min_content(), xtaffy::AvailableSpace::min_content()};
}
}  // namespace

// Shows the frame that the last draw() swapped in. The flag is cleared even without a platform
// window, so a window that has none does not stay pending.
void Window::present() {
  if (m_platform_window) m_platform_window->draw(m_rendered_frame.scene);
  m_needs_present = false;
}

// Builds m_next_frame while m_rendered_frame still holds the previous one, so that unchanged parts
// can be taken over, then swaps the two. Whatever compares old and new, or reads the old frame,
// has to come before the swap or save its result first.
void Window::draw(app::App& app) {
  arena::ElementArenaScope arena_scope(app.element_arena());

  // Views notified since the last draw, and the views that contain them.
  auto notified = m_invalidator.take_notified_entities();
  for (const auto& id : notified) {
    auto node = m_rendered_frame.dispatch_tree.view_node(id);
    while (node) {
      const auto& n = m_rendered_frame.dispatch_tree.node(*node);
      // A view already in the set ends the walk, because the walk that added it went on to its
      // ancestors. With A containing B containing C, a notified C adds C, B and A; a notified B
      // then stops at once. Nodes without a view are stepped over.
      if (n.view_id && !m_dirty_views.insert(*n.view_id).second) break;
      node = n.parent;
    }
  }
  notified.clear();
  // The emptied container goes back before any view is rendered; this assignment would otherwise
  // wipe out notifications raised during the drawing.
  m_invalidator.notified_entities() = std::move(notified);
  app.entities().clear_accessed();
  m_invalidator.set_dirty(false);
  m_requested_autoscroll.reset();
  std::optional<std::size_t> taken_handler;
  if (m_platform_window) {
    if (auto handler = m_platform_window->take_input_handler()) {
      // After the previous draw the last handler was popped from its frame and given to the
      // platform. Pushing it back restores its old index: of handlers 0, 1 and 2 the frame kept
      // two, and this one lands at 2 again, so a paint range that ends at 3 still passes the check
      // in reuse_paint_range.
      taken_handler = m_rendered_frame.input_handlers.size();
      m_rendered_frame.input_handlers.push_back(std::move(handler));
    }
  }

  if (!app.skip_drawing()) draw_roots(app);

  m_dirty_views.clear();
  m_next_frame.window_active = m_active;
  if (!m_next_frame.input_handlers.empty()) {
    // The handler registered last wins. It leaves the list because the platform owns it until the
    // next draw takes it back.
    auto handler = std::move(m_next_frame.input_handlers.back());
    m_next_frame.input_handlers.pop_back();
    if (!handler) xstd::panic("the last input handler of the frame is absent");
    if (m_platform_window) m_platform_window->set_input_handler(std::move(handler));
  } else if (taken_handler && m_rendered_frame.input_handlers[*taken_handler] && m_platform_window) {
    // NOTE: no element of this frame registered a text input and none was
    // reused: the platform keeps the one it had (installed directly).
    m_platform_window->set_input_handler(std::move(m_rendered_frame.input_handlers[*taken_handler]));
  }
  layout_engine().clear();

  // Element states live on only when this frame touched them: directly, or
  // through a reused range it kept (one taken back by truncate_prepaint
  // keeps nothing, so reused states are stamped only now).
  for (const ElementStateRef ref : m_next_frame.accessed_element_states) {
    (void)m_element_states.touch(ref, m_draw_count);
  }
  // Must follow the loop above: a state not yet stamped with this draw's count would look
  // untouched.
  m_element_states.finish_draw(m_draw_count);
  // What runs from here on (focus listeners) touches states for the frame
  // the next draw builds.
  ++m_draw_count;
  m_next_frame.scene.finish();

  m_invalidator.set_frame_phase(FramePhase::Focus);
  // Taken before the swap, since afterwards m_rendered_frame is the new frame and the old path can
  // no longer be read from it.
  auto previous_path = m_rendered_frame.dispatch_tree.focus_path(m_rendered_frame.focus);
  bool previous_active = m_rendered_frame.window_active;
  std::swap(m_rendered_frame, m_next_frame);
  // The old frame has served as the source for reuse and is emptied here, so the next draw starts
  // from an empty m_next_frame. Ranges recorded during this draw now index m_rendered_frame.
  m_next_frame.clear();
  m_element_ids.next_generation();
  // Paragraph layouts this frame did not use are dropped after the next.
  if (m_text_system) m_text_system->line_cache().finish_frame();
  auto current_path = m_rendered_frame.dispatch_tree.focus_path(m_rendered_frame.focus);
  bool current_active = m_rendered_frame.window_active;
  if (previous_path != current_path || previous_active != current_active) {
    // Focus counts as lost only when there was a path and now there is none. A move from one
    // element to another reaches just the focus listeners below.
    if (!previous_path.empty() && current_path.empty()) {
      auto lost = m_focus_lost_listeners;
      lost.retain(subscription::Unit {}, [&](xstd::UniqueFunction<bool(Window&, app::App&)>& f) { return f(*this, app); });
    }
    // An inactive window reports an empty path. If the path stays {1, 2} while the window goes
    // inactive, the event reads {1, 2} to {}, so listeners see a blur although the focus itself
    // has not moved.
    FocusChangeEvent event {previous_active ? previous_path : std::vector<focus::FocusId> {},
                            current_active ? current_path : std::vector<focus::FocusId> {}};
    auto listeners = m_focus_listeners;
    listeners.retain(subscription::Unit {},
                     [&](xstd::UniqueFunction<bool(const FocusChangeEvent&, Window&, app::App&)>& f) {
                       return f(event, *this, app);
                     });
  }

  // The accessed set was cleared at the start of the draw and is read after the listeners ran, so
  // entities they read are counted along with those read while drawing.
  app.update_rendered_entities(*this, app.entities().accessed());
  app.entities().clear_accessed();
  // The cursor is set through the platform, not the window, so a window the pointer is not over
  // leaves it alone.
  if (m_hovered) app.platform().set_cursor_style(static_cast<std::uint8_t>(cursor_style_for_frame()));
  m_refreshing = false;
  m_invalidator.set_frame_phase(FramePhase::Idle);
  m_needs_present = true;
  ask_for_frame();
}

// Fills m_next_frame in two phases. Prepaint runs for the root, the deferred draws and then the
// overlay; paint follows in the same order, so deferred content lands above the root and the
// overlay above both.
void Window::draw_roots(app::App& app) {
  std::optional<element::AnyElement> root;
  std::optional<element::AnyElement> overlay;
  m_invalidator.set_frame_phase(FramePhase::Prepaint);
  m_tooltip_bounds.reset();
  if (!m_has_root) xstd::panic("root view should not be empty");
  m_next_frame.dispatch_tree.push_node();  // the root: Tab and Shift-Tab move the focus
  on_action<action::focus_tab::Tab>([](const action::focus_tab::Tab&, DispatchPhase phase, Window& w, app::App& app) {
    // Acting in the bubble phase alone keeps one key press from moving the focus twice when the
    // listener is called for both phases.
    if (phase != DispatchPhase::Bubble) return;
    XLOG_DEBUG(kFocusTabTarget, "tab");
    w.focus_next(app);
  });
  on_action<action::focus_tab::ShiftTab>(
      [](const action::focus_tab::ShiftTab&, DispatchPhase phase, Window& w, app::App& app) {
        if (phase != DispatchPhase::Bubble) return;
        XLOG_DEBUG(kFocusTabTarget, "shift_tab");
        w.focus_previous(app);
      });
  if (m_renderer) {
    // The callback is moved out for the call, so it may install a new m_renderer without
    // destroying the function that is running. It is put back only if none was installed
    // meanwhile; m_root below follows the same rule.
    auto renderer = std::move(m_renderer);
    renderer(*this, app);
    if (!m_renderer) m_renderer = std::move(renderer);
  }
  if (m_root) {
    auto builder = std::move(m_root);
    root = builder(*this, app);
    if (!m_root) m_root = std::move(builder);
    root->prepaint_as_root({}, definite(m_viewport_size), *this, app);
  }
  prepaint_deferred_draws(app);
  overlay = prepaint_overlay(app);
  m_next_frame.dispatch_tree.pop_node();

  // Runs after all prepaint, so hitboxes of deferred draws and the overlay take part, and before
  // paint, so painting sees this frame's hit test and not the last one's.
  m_mouse_hit_test = window::hit_test(m_next_frame.hitboxes, m_mouse_position);

  m_invalidator.set_frame_phase(FramePhase::Paint);
  if (root) root->paint(*this, app);
  paint_deferred_draws(app);
  if (overlay) overlay->paint(*this, app);
  root.reset();
  overlay.reset();

}

// Works in passes: each takes the whole list and prepaints it, and what those elements defer in
// turn gathers in the emptied member list as the next pass. The finished draws collect in one list
// for paint_deferred_draws.
void Window::prepaint_deferred_draws(app::App& app) {
  if (!m_element_id_stack.empty()) xstd::panic("the element id stack must be empty before deferred draws");
  std::vector<DeferredDraw> all;
  std::size_t passes = 0;
  while (!m_next_frame.deferred_draws.empty()) {
    if (passes == kMaxDeferredPasses) xstd::panic("Exceeded maximum (10) deferred depth");
    ++passes;
    auto pass = std::move(m_next_frame.deferred_draws);
    // A moved-from vector has unspecified contents; clearing it makes sure that the next pass
    // holds just what this one defers.
    m_next_frame.deferred_draws.clear();
    std::vector<std::size_t> order(pass.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are sorted, not the draws, because recorded prepaint ranges refer to positions in
    // this list. Lower priorities go first and equal ones keep the order they were deferred in:
    // priorities 1, 0, 1 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pass[a].priority < pass[b].priority; });
    for (std::size_t i : order) {
      DeferredDraw& draw = pass[i];
      // Restores the surroundings that defer_draw saved, so the element gets the ids, text style
      // and dispatch parent of the place that deferred it.
      m_element_id_stack = draw.element_id_stack;
      m_text_style_stack = draw.text_style_stack;
      m_next_frame.dispatch_tree.make_node_current(draw.parent_node);
      auto start = prepaint_index();
      if (draw.element) {
        auto element = std::move(*draw.element);
        draw.element.reset();
        with_rendered_view(draw.current_view, [&] {
          with_content_mask(draw.content_mask, [&] {
            with_rem_size(draw.rem_size, [&] {
              with_absolute_element_offset(draw.absolute_offset, [&] { (void)element.prepaint(*this, app); });
            });
          });
        });
        draw.element = std::move(element);
      } else {
        // A draw without an element was copied by reuse_prepaint_range. Its range still points
        // into the rendered frame, which is where the content is taken from.
        reuse_prepaint_range(draw.prepaint_range);
      }
      // From here on the range refers to the frame being built, which the next draw will see as
      // the rendered one.
      draw.prepaint_range = {start, prepaint_index()};
    }
    for (auto& draw : pass) all.push_back(std::move(draw));
    // Each draw overwrote the stacks with its own copies. Left filled, the id stack would trip the
    // check at the start of paint_deferred_draws.
    m_element_id_stack.clear();
    m_text_style_stack.clear();
  }
  m_next_frame.deferred_draws = std::move(all);
}

void Window::paint_deferred_draws(app::App& app) {
  if (!m_element_id_stack.empty()) xstd::panic("the element id stack must be empty before deferred draws");
  if (m_next_frame.deferred_draws.empty()) return;
  auto draws = std::move(m_next_frame.deferred_draws);
  m_next_frame.deferred_draws.clear();
  std::vector<std::size_t> order(draws.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // This sorts the draws of all passes together, while prepaint sorted within each pass. A draw of
  // priority 0 deferred from inside one of priority 1 is therefore prepainted after it but painted
  // before it.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return draws[a].priority < draws[b].priority; });
  for (std::size_t i : order) {
    DeferredDraw& draw = draws[i];
    m_element_id_stack = draw.element_id_stack;
    m_next_frame.dispatch_tree.make_node_current(draw.parent_node);
    auto start = paint_index();
    if (draw.element) {
      with_rendered_view(draw.current_view, [&] {
        with_content_mask(draw.content_mask,
                          [&] { with_rem_size(draw.rem_size, [&] { draw.element->paint(*this, app); }); });
      });
    } else {
      // As in prepaint, a draw without an element replays its range from the rendered frame; the
      // range is then replaced by its place in this frame.
      reuse_paint_range(draw.paint_range);
    }
    draw.paint_range = {start, paint_index()};
  }
  // The draws go back in their original order, so deferred_draws indices recorded during prepaint
  // still fit when the next draw reuses them.
  m_next_frame.deferred_draws = std::move(draws);
  m_element_id_stack.clear();
}

// Returns at most one overlay: a prompt comes before a drag, and a drag before a tooltip. The
// element is already prepainted, and draw_roots paints it last.
std::optional<element::AnyElement> Window::prepaint_overlay(app::App& app) {
  // NOTE: a prompt the framework shows is drawn by the prompt's own view;
  // while one is up, no drag or tooltip is drawn over the window.
  if (m_prompt) {
    auto element = m_prompt_view                 ? m_prompt_view(*this, app)
                   : m_prompt_focus              ? components::fallback_prompt(m_prompt->request, *m_prompt_focus)
                                                 : element::AnyElement {};
    // With neither a prompt view nor a prompt focus the element is empty. Nothing is drawn then,
    // and a drag or tooltip does not take its place.
    if (element.empty()) return std::nullopt;
    element.prepaint_as_root({}, definite(m_viewport_size), *this, app);
    return element;
  }
  if (auto* drag = app.active_drag()) {
    if (drag->view) {
      auto view = drag->view;
      auto offset = drag->cursor_offset;
      auto element = view(*this, app);
      // Subtracting the offset keeps the grabbed point under the pointer: with the mouse at (200,
      // 120) and an offset of (10, 5) the view starts at (190, 115).
      element.prepaint_as_root(m_mouse_position - offset, min_content(), *this, app);
      return element;
    }
    return std::nullopt;
  }
  // Goes from the newest request to the oldest and stops at the first one that accepts its
  // position. The decrement inside the condition keeps the unsigned index from wrapping, also for
  // an empty list.
  for (std::size_t i = m_next_frame.tooltip_requests.size(); i-- > 0;) {
    if (!m_next_frame.tooltip_requests[i]) {
      XLOG_ERROR(kTooltipTarget, "Unexpectedly absent TooltipRequest");
      continue;
    }
    // A copy, because building or prepainting the tooltip could grow the list and leave a
    // reference dangling.
    TooltipRequest request = *m_next_frame.tooltip_requests[i];
    auto element = request.tooltip.view(*this, app);
    auto size = element.layout_as_root(min_content(), *this, app);
    auto position = request.tooltip.mouse_position;
    geometry::Point<geometry::Pixels> origin = position + geometry::Point<geometry::Pixels> {geometry::px(1), geometry::px(1)};
    // Flips the tooltip to the left of the pointer when it would cross the right edge. In a
    // viewport 800 wide, with the pointer at 780 and a tooltip of 100, 781 + 100 is too far, so x
    // becomes 679. A negative result is raised to 0. The height below is handled separately, so a
    // corner can flip both axes.
    if (origin.x + size.width > m_viewport_size.width) {
      auto x = position.x - size.width - geometry::px(1);
      origin.x = x.value >= 0 ? x : geometry::px(0);
    }
    if (origin.y + size.height > m_viewport_size.height) {
      auto y = position.y - size.height - geometry::px(1);
      origin.y = y.value >= 0 ? y : geometry::px(0);
    }
    geometry::Bounds<geometry::Pixels> bounds {origin, size};
    // Asked after layout, when the bounds are final, but before prepaint, so a refused tooltip has
    // not been prepainted into the frame.
    if (!request.tooltip.check_visible_and_update(bounds, *this, app)) continue;
    with_absolute_element_offset(origin, [&] { (void)element.prepaint(*this, app); });
    m_tooltip_bounds = std::pair(request.id, bounds);
    return element;
  }
  return std::nullopt;
}

// ---- Reuse

std::size_t Window::line_layout_index() const { return m_text_system->line_cache().layout_index(); }

// Rolls the next frame back to an earlier prepaint_index(), dropping what was added since. The
// index must come from the frame being built; one longer than a list panics.
void Window::truncate_prepaint(const PrepaintIndex& index) {
  Frame& next = m_next_frame;
  auto cut = [](auto& list, std::size_t len) {
    if (len > list.size()) xstd::panic("a prepaint index lies past the next frame");
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(len), list.end());
  };
  cut(next.hitboxes, index.hitboxes);
  cut(next.tooltip_requests, index.tooltip_requests);
  cut(next.deferred_draws, index.deferred_draws);
  cut(next.accessed_element_states, index.accessed_element_states);
  // Keeps the lowest length the list was cut to: after a cut to 8, a later cut to 10 leaves it at
  // 8.
  if (index.accessed_element_states < m_accessed_cut) m_accessed_cut = index.accessed_element_states;
  next.dispatch_tree.truncate(index.dispatch_tree);
  // The focus recorded by a dropped node goes with it.
  if (next.focus) {
    const auto& tree = next.dispatch_tree;
    // A node id of 0 can mean the root or no match, so the root's own focus id is compared as
    // well. The empty tree is tested first because it has no node 0.
    if (tree.len() == 0 || (tree.focusable_node_id(next.focus) == 0 && tree.node(0).focus_id != next.focus)) {
      next.focus.reset();
    }
  }
}

namespace {
// Accepts an empty range at the very end: with a length of 5, 5 to 5 passes and 4 to 6 panics.
// Only bounds are checked, so the caller must pass a range recorded for the rendered frame.
void check_range(std::size_t start, std::size_t end, std::size_t len) {
  if (start > end || end > len) xstd::panic("a reused range lies outside the rendered frame");
}

// Moves the slots [start, end) of the rendered frame's list to the end of
// the next frame's, leaving them empty: the list grows once, and each slot
// moves in place.
template <class T>
void move_slots(std::vector<std::optional<T>>& from, std::size_t start, std::size_t end,
                std::vector<std::optional<T>>& to) {
  if (start == end) return;
  const std::size_t len = to.size() + (end - start);
  // At least doubling keeps many small moves from reallocating each time: 10 slots at capacity 10
  // plus 3 more reserve 20, not 13.
  if (len > to.capacity()) to.reserve(std::max(len, 2 * to.capacity()));
  for (std::size_t i = start; i < end; ++i) {
    std::optional<T>& slot = from[i];
    // An empty slot is still appended, so the slots after it keep their distance from the start of
    // the range.
    if (!slot) {
      to.emplace_back();
      continue;
    }
    to.emplace_back(std::in_place, std::move(*slot));
    // Moving out of an optional leaves it engaged; the reset is what marks the slot as empty.
    slot.reset();
  }
}

// The element states [start, end) the rendered frame touched, listed as
// touched again by this draw (the end of the draw stamps what the list
// still holds). One touched back to back (an element using its state in
// two steps) is listed once: what counts is that it was touched.
[[gnu::always_inline]] inline void reuse_accessed_states(const std::vector<ElementStateRef>& old, std::size_t start,
                                                         std::size_t end, std::vector<ElementStateRef>& next) {
  for (std::size_t i = start; i < end; ++i) {
    const ElementStateRef ref = old[i];
    // The states A, A, B, A become A, B, A. Testing i > start keeps the first entry from being
    // compared with one outside the range.
    if (i > start && ref == old[i - 1]) continue;
    next.push_back(ref);
  }
}
}  // namespace

// Appends to out without clearing it. A start at or past the end, possible after a truncation,
// adds nothing.
void Window::element_states_touched_since(std::size_t start, std::vector<ElementStateRef>& out) const {
  const auto& touched = m_next_frame.accessed_element_states;
  if (start < touched.size()) out.insert(out.end(), touched.begin() + static_cast<std::ptrdiff_t>(start), touched.end());
}

// Counterpart of element_states_touched_since: the refs only join the list, are stamped at the end
// of the draw, and can still be dropped by truncate_prepaint.
void Window::keep_element_states(const std::vector<ElementStateRef>& refs) {
  auto& touched = m_next_frame.accessed_element_states;
  touched.insert(touched.end(), refs.begin(), refs.end());
}

// Carries a prepainted range of the rendered frame over to the end of the next one. The list and
// tree ranges are checked before the first change, so a bad one panics with both frames intact.
// Tooltip requests and listeners are moved, so a range can be taken over in full only once.
void Window::reuse_prepaint_range(const IndexRange<PrepaintIndex>& range) {
  const auto& [start, end] = range;
  Frame& old = m_rendered_frame;
  check_range(start.hitboxes, end.hitboxes, old.hitboxes.size());
  check_range(start.tooltip_requests, end.tooltip_requests, old.tooltip_requests.size());
  check_range(start.accessed_element_states, end.accessed_element_states, old.accessed_element_states.size());
  check_range(start.dispatch_tree, end.dispatch_tree, old.dispatch_tree.len());
  check_range(start.deferred_draws, end.deferred_draws, old.deferred_draws.size());
  m_next_frame.hitboxes.insert(m_next_frame.hitboxes.end(), old.hitboxes.begin() + static_cast<std::ptrdiff_t>(start.hitboxes),
                               old.hitboxes.begin() + static_cast<std::ptrdiff_t>(end.hitboxes));
  move_slots(old.tooltip_requests, start.tooltip_requests, end.tooltip_requests, m_next_frame.tooltip_requests);
  reuse_accessed_states(old.accessed_element_states, start.accessed_element_states, end.accessed_element_states,
                        m_next_frame.accessed_element_states);
  // The dispatch subtree as one block, with its listeners moved over.
  auto& tree = m_next_frame.dispatch_tree;
  // Read before reuse_nodes appends the block, as it is the new id of the block's first node.
  const std::size_t base = tree.len();
  // Without recording the focus here, a focused element inside a reused view would be missing from
  // the new frame, and draw() would report its focus as lost.
  if (tree.reuse_nodes(old.dispatch_tree, start.dispatch_tree, end.dispatch_tree, m_focus)) m_next_frame.focus = m_focus;
  for (std::size_t i = start.deferred_draws; i < end.deferred_draws; ++i) {
    DeferredDraw copy = old.deferred_draws[i];
    // The missing element tells both deferred passes to replay the draw's ranges, which still
    // refer to the rendered frame.
    copy.element.reset();
    // Shifts the parent to its new id: node 14 of a block that began at 10 becomes 29 when the
    // block now begins at 25. The parent has to lie inside the reused block.
    copy.parent_node = copy.parent_node - start.dispatch_tree + base;
    m_next_frame.deferred_draws.push_back(std::move(copy));
  }
  if (m_text_system && start.line_layout_index != end.line_layout_index) {
    m_text_system->line_cache().reuse_layouts(start.line_layout_index, end.line_layout_index);
  }
}

// The paint counterpart of reuse_prepaint_range: appends to the next frame what the range painted
// last time, without running the elements.
void Window::reuse_paint_range(const IndexRange<PaintIndex>& range) {
  const auto& [start, end] = range;
  Frame& old = m_rendered_frame;
  check_range(start.cursor_requests, end.cursor_requests, old.cursor_requests.size());
  check_range(start.input_handlers, end.input_handlers, old.input_handlers.size());
  check_range(start.mouse_listeners, end.mouse_listeners, old.mouse_listeners.size());
  check_range(start.accessed_element_states, end.accessed_element_states, old.accessed_element_states.size());
  check_range(start.tab_stops, end.tab_stops, old.tab_stops.log_len());
  check_range(start.scene, end.scene, old.scene.paint_operations().size());
  // NOTE: most ranges of a cached view are empty but for its listeners and
  // primitives: the calls behind the empty ones are skipped.
  if (m_text_system && start.line_layout_index != end.line_layout_index) {
    m_text_system->line_cache().reuse_layouts(start.line_layout_index, end.line_layout_index);
  }
  if (start.cursor_requests != end.cursor_requests) {
    m_next_frame.cursor_requests.insert(m_next_frame.cursor_requests.end(),
                                        old.cursor_requests.begin() + static_cast<std::ptrdiff_t>(start.cursor_requests),
                                        old.cursor_requests.begin() + static_cast<std::ptrdiff_t>(end.cursor_requests));
  }
  for (std::size_t i = start.input_handlers; i < end.input_handlers; ++i) {
    // The handler is moved, not copied, so the rendered frame no longer holds it. One of these may
    // be the handler that draw() took back from the platform.
    m_next_frame.input_handlers.push_back(std::move(old.input_handlers[i]));
  }
  move_slots(old.mouse_listeners, start.mouse_listeners, end.mouse_listeners, m_next_frame.mouse_listeners);
  reuse_accessed_states(old.accessed_element_states, start.accessed_element_states, end.accessed_element_states,
                        m_next_frame.accessed_element_states);
  if (start.tab_stops != end.tab_stops) m_next_frame.tab_stops.replay(old.tab_stops, start.tab_stops, end.tab_stops);
  if (start.scene != end.scene) m_next_frame.scene.replay(start.scene, end.scene, old.scene);
}

// Saves the surroundings of the call and queues the element for prepaint_deferred_draws. It needs
// an active dispatch node and a view being rendered, and panics without them. Called from within a
// deferred pass, it adds to the following pass.
void Window::defer_draw(element::AnyElement element, geometry::Point<geometry::Pixels> absolute_offset,
                        std::size_t priority) {
  DeferredDraw draw;
  draw.current_view = current_view();
  draw.priority = priority;
  if (m_next_frame.dispatch_tree.len() == 0) xstd::panic("no dispatch node is active");
  draw.parent_node = m_next_frame.dispatch_tree.active_node_id();
  draw.element_id_stack = m_element_id_stack;
  draw.text_style_stack = m_text_style_stack;
  draw.rem_size = rem_base_size().value;
  draw.absolute_offset = absolute_offset;
  draw.element = std::move(element);
  m_next_frame.deferred_draws.push_back(std::move(draw));
}

// Returns the innermost view being rendered. Deferred elements run inside with_rendered_view with
// their saved view, so they can defer draws of their own.
entity::EntityId Window::current_view() const {
  if (m_rendered_entity_stack.empty()) xstd::panic("no view is being rendered");
  return m_rendered_entity_stack.back();
}

}  // namespace loom::window
