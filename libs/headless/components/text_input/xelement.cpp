/*
 * Takes a text input through the three phases of a frame. request_layout lays the text out and
 * reports the size, prepaint settles the scroll offset, and paint draws selection, text and cursor
 * in that order. Each phase leases the renderer, which carries the line boxes, scroll offset and
 * visible range from one phase to the next, while the cursor and selection elements travel in
 * RequestLayoutState. Paint also registers what works between frames: the platform input handler
 * while focused and a mouse move listener for drags.
 */
#include "headless/components/text_input/xelement.h"

#include <algorithm>
#include <cmath>

#include "headless/components/bounds_probe.h"
#include "headless/components/text_input/window_host.h"
#include "headless/components/text_input/xaction.h"
#include "headless/components/text_input/xelement_steps.h"
#include "loom/text/line_box.h"
#include "text/text_cursor/text_cursor.h"
#include "text/text_selection/text_selection.h"
#include "headless/components/text_input/log_targets.h"
#include "xlog/xlog.h"

namespace headless::components::text_input {

namespace {

using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::geometry::Pixels;

xelement::ElementBounds element_bounds(const loom::element::Bounds<Pixels>& b) {
  return {b.origin.x.value, b.origin.y.value, b.size.width.value, b.size.height.value};
}

// Both sides in the same fixed unit count; anything else counts as none.
float padding_sum(const std::optional<DefiniteLength>& a, const std::optional<DefiniteLength>& b, float rem) {
  // Two paddings of 0.5 and 0.25 rem at a rem size of 16 give 0.75 * 16 = 12 pixels. With 8 pixels
  // on one side and 0.5 rem on the other, or one side unset, the result is 0.
  if (!a || !b || a->kind != b->kind || a->is_fraction()) return 0;
  float sum = a->value + b->value;
  return a->kind == DefiniteLength::Kind::Rems ? sum * rem : sum;
}

// Copies the handle's offset into the renderer, so scrolling done through the scroll area since
// the last frame is seen before the text is placed.
void sync_scroll_in(TextInputRenderer& input) {
  auto offset = input.scroll_handle.offset();
  input.scroll_offset = {offset.x.value, offset.y.value};
}

}  // namespace

// The host lives on the stack for the length of this call, so f must not keep a reference to it or
// to the renderer.
void lease(const loom::app::Entity<TextInputRenderer>& input, loom::window::Window& window, loom::app::App& app,
           const std::function<void(TextInputRenderer&, TextInputHost&)>& f) {
  app.update_entity(input, [&](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
    WindowHost host(r, window.text_system(), app, input.entity_id());
    f(r, host);
  });
}

std::unique_ptr<TextInputHandler> make_input_handler(const loom::app::Entity<TextInputRenderer>& input,
                                                     loom::window::Window& window, loom::app::App& app) {
  // The handler may be kept by the platform for longer than the input lives, so it holds the
  // input, the text system and the application cell weakly.
  auto weak = input.downgrade();
  std::weak_ptr<loom::text::WindowTextSystem> text = window.shared_text_system();
  auto async = app.to_async();
  return std::make_unique<TextInputHandler>(
      [weak, text, async, cell = app.cell()](const TextInputHandler::Work& work) {
        auto strong_cell = cell.lock();
        if (!strong_cell) return;
        auto run = [&](loom::app::App& a) {
          auto entity = weak.upgrade();
          if (!entity) return;
          // The shared pointer is held until the work is done, so the text system cannot go away
          // midway; the host receives null if it is already gone.
          auto window_text = text.lock();
          a.update_entity(*entity, [&](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
            // NOTE: the platform keeps a handler until another input registers
            // one; an input that lost the focus takes no more text.
            if (!r.was_focused) return;
            WindowHost host(r, window_text.get(), a, entity->entity_id());
            work(r, host);
          });
        };
        // Typed text arrives inside the window's dispatch (the application
        // is borrowed by it); compositions arrive from the platform directly.
        if (strong_cell->is_borrowed()) {
          run(strong_cell->app_unchecked());
        } else {
          (void)async.update([&](loom::app::App& a) { run(a); });
        }
      });
}

std::pair<loom::element::LayoutId, TextInputElement::RequestLayoutState> TextInputElement::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  std::shared_ptr<text::text_cursor::TextCursorState> cursor;
  std::shared_ptr<text::text_selection::TextSelectionState> selection;
  loom::style::Style style;
  lease(m_input, window, app, [&](TextInputRenderer& input, TextInputHost& host) {
    cursor = input.cursor_state();
    selection = input.selection_state();
    loom::style::TextStyle text_style = window.text_style();
    const float rem = window.rem_base_size().value;
    // The inherited text style and rem size are known only during layout, so they are compared
    // with the last ones here. A change raises the epoch and drops the old layout, which must
    // happen before layout_text; an unchanged style leaves the layout as it is.
    if (input.element_text_style != text_style || input.element_rem_size != rem) {
      input.element_text_style = text_style;
      input.element_rem_size = rem;
      ++input.element_style_epoch;
      input.invalidate_layout();
    }
    input.layout_text(host);
    const float line_height = display_text_style(input, text_style).resolved_line_height(Pixels(rem)).value;
    style.size.width = Length(DefiniteLength::fraction(1));
    // A multi-line input fills its parent and may grow, but is never asked to be lower than its
    // visible rows: 3 rows at a line height of 20 give a minimum of 60 pixels. A single-line one
    // is exactly one line high.
    if (input.config().multi_line) {
      style.size.height = Length(DefiniteLength::fraction(1));
      style.min_size.height = Length(loom::geometry::px(line_height * float(input.visible_rows())));
      style.flex_grow = 1;
    } else {
      style.size.height = Length(loom::geometry::px(line_height));
    }
  });
  // Built after the lease has ended, from shared pointers copied inside it. The same two elements
  // are then carried through prepaint and paint.
  RequestLayoutState state {text::text_cursor::text_cursor(cursor), text::text_selection::text_selection(selection)};
  const loom::element::LayoutId children[] = {state.cursor.request_layout(window, app),
                                              state.selection.request_layout(window, app)};
  return {window.request_layout(style, children, app), std::move(state)};
}

// The order matters: take over the handle's offset, let xelement::prepaint adjust it, pass a
// change back, and then prepaint the cursor and selection elements.
TextInputElement::PrepaintState TextInputElement::prepaint(const std::optional<loom::element::GlobalElementId>&,
                                                           loom::element::Bounds<Pixels> bounds,
                                                           RequestLayoutState& state, loom::window::Window& window,
                                                           loom::app::App& app) {
  lease(m_input, window, app, [&](TextInputRenderer& input, TextInputHost& host) {
    sync_scroll_in(input);
    const float rem = window.rem_base_size().value;
    const auto& padding = input.element_style.padding;
    xelement::Padding pad {padding_sum(padding.left, padding.right, rem), padding_sum(padding.top, padding.bottom, rem)};
    const Vec2 before = input.scroll_offset;
    xelement::prepaint(element_bounds(bounds), pad, input, host);
    // Written back when prepaint has moved the offset, so that the scroll area agrees with the
    // text. Otherwise the next frame's sync_scroll_in would bring the old offset back.
    if (!(input.scroll_offset == before)) {
      input.scroll_handle.set_offset({Pixels(input.scroll_offset.x), Pixels(input.scroll_offset.y)});
    }
  });
  (void)state.cursor.prepaint(window, app);
  (void)state.selection.prepaint(window, app);
  return {};
}

void TextInputElement::paint(const std::optional<loom::element::GlobalElementId>&, loom::element::Bounds<Pixels> bounds,
                             RequestLayoutState& state, PrepaintState&, loom::window::Window& window,
                             loom::app::App& app) {
  bool focused = false;
  lease(m_input, window, app, [&](TextInputRenderer& input, TextInputHost&) {
    focused = input.focus_handle && window.is_focused(*input.focus_handle);
    // Registered anew with each focused paint. The handler checks was_focused itself when text
    // arrives, so one left over from an earlier frame does nothing after the focus is lost.
    if (focused) window.handle_input(*input.focus_handle, make_input_handler(m_input, window, app));
    // Updates the selection before its element is painted below, outside this lease.
    xelement::paint_selection(element_bounds(bounds), input);
  });
  // Scrolled text can start above or left of the element, and a partly visible row can reach past
  // its edge; the mask cuts both off.
  const auto clip = loom::scene::ContentMask::from_bounds(bounds);
  bool again = false;
  window.with_content_mask(clip, [&] {
    state.selection.paint(window, app);
    lease(m_input, window, app, [&](TextInputRenderer& input, TextInputHost& host) {
      const OffsetRange visible = input.visible_range;
      const float x = bounds.origin.x.value + input.scroll_offset.x;
      float y = bounds.origin.y.value + input.scroll_offset.y;
      std::size_t first_row = 0;
      auto* window_text = window.text_system();
      // Rows are counted across the boxes. With rows 4..7 visible and boxes of 3 and 5 rows, the
      // first box gets 4..7 cut to 3, which is empty and skipped; the second starts at row 3, so
      // its segments 1..4 are painted.
      for (const auto& box : input.line_boxes()) {
        const std::size_t rows = box.state->segments.size();
        // The comparison comes before the subtraction because the values are unsigned: for a box
        // that starts past visible.start the difference would wrap around instead of becoming 0.
        const std::size_t from = visible.start > first_row ? visible.start - first_row : 0;
        const std::size_t to = visible.end > first_row ? visible.end - first_row : 0;
        if (window_text && from < std::min(to, rows)) {
          XLOG_DEBUG(kElementTarget, "visible_range={}..{}, line_box_segment_ix={}, segment_range={}..{}", visible.start,
                     visible.end, first_row, from, to);
          // The position is the top of the whole box, even when the first painted segment lies
          // further down in it.
          loom::text::line_box::PaintOptions options {{Pixels(x), Pixels(y)}, bounds.size.width,
                                                      input.config().text_align, std::nullopt,
                                                      std::pair(from, std::min(to, rows))};
          auto painted = loom::text::line_box::paint(box, options, window, *window_text);
          // A failed box is logged and the loop goes on, so the remaining boxes are still drawn.
          if (painted.is_error()) XLOG_ERROR(kElementTarget, "failed to paint a line box: {}", painted.error().display());
        }
        // Skipped boxes advance y and the row count as well, or the boxes after them would be
        // drawn too high.
        y += box.state->size.height.value;
        first_row += rows;
        if (first_row >= visible.end) break;
      }
      XLOG_DEBUG(kElementTarget, "scroll_offset=({}, {}), position=({}, {})", input.scroll_offset.x, input.scroll_offset.y, x,
                 bounds.origin.y.value + input.scroll_offset.y);
      // Called once the text is drawn and before the cursor element is painted; its result says
      // whether another frame is wanted.
      again = xelement::finish_paint(element_bounds(bounds), focused, input, host);
    });
    state.cursor.paint(window, app);
  });
  // The request waits until the lease and the content mask are closed, and the redraw follows this
  // frame instead of interrupting it.
  if (again) redraw_after_frame(window, app);

  auto weak = m_input.downgrade();
  // This listener checks no hitbox, so a drag goes on extending the selection when the pointer
  // leaves the input. It holds the input weakly and ignores moves once the input is gone.
  window.on_mouse<loom::window::MouseMoveEvent>(
      [weak](const loom::window::MouseMoveEvent& event, loom::window::DispatchPhase phase, loom::window::Window& w,
             loom::app::App& a) {
        if (phase != loom::window::DispatchPhase::Bubble) return;
        if (event.pressed_button != loom::window::MouseButton::Left) return;
        auto entity = weak.upgrade();
        if (!entity) return;
        lease(*entity, w, a, [&](TextInputRenderer& input, TextInputHost& host) {
          // Asked again at the time of the move, since the focus may have changed after the paint
          // that registered this listener.
          const bool has_focus = input.focus_handle && w.is_focused(*input.focus_handle);
          xaction::on_drag_move({event.position.x.value, event.position.y.value}, has_focus, input, host);
        });
      });
}

}  // namespace headless::components::text_input
