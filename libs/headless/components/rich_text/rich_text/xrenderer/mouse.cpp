// The rich text's mouse handlers: press to select (a caret, a word, a line
// or a table cell), drag to extend, press and release on one link to open
// it. The text a press or drag selected (what Copy copies) becomes the
// primary selection when the button is released.

#include <string_view>

#include "headless/components/rich_text/rich_text/xrenderer.h"
#include "headless/components/rich_text/rich_text/xrenderer/copy.h"
#include "loom/app/app.h"
#include "xlog/xlog.h"

namespace headless::components::rich_text::rich_text {

namespace {

constexpr std::string_view kMouseTarget = "headless::components::rich_text::rich_text::xrenderer::mouse";

using text::text_selection::SelectionRange;
using text::text_selection::TextPosition;

// Tabs and punctuation count as part of a word, so a double click on "foo," takes the comma too.
// Testing single bytes is enough, since no byte of a multibyte UTF-8 character equals a space or a
// line feed.
bool is_separator(char c) { return c == ' ' || c == '\n'; }

// The source range around `u` bounded by `stop` characters (exclusive).
template <class Stop>
std::pair<std::size_t, std::size_t> source_run(std::string_view source, std::size_t u, Stop stop) {
  // An index past the end is treated as the end, so the backward loop starts inside the source. In
  // "ab cd", index 4 grows to 3..5. Index 2, the space itself, gives 0..2, the word before it.
  u = std::min(u, source.size());
  std::size_t start = u;
  while (start > 0 && !stop(source[start - 1])) --start;
  std::size_t end = u;
  while (end < source.size() && !stop(source[end])) ++end;
  return {start, end};
}

// A source run mapped into the rich text: a start at 0 is rich index 0,
// a start in a gap moves forward, an end in a gap moves back.
std::pair<std::size_t, std::size_t> rich_run(const RichTextLayout& layout, std::pair<std::size_t, std::size_t> run) {
  const std::size_t start = run.first == 0 ? 0 : layout.rich_text_utf8_ix_for_utf8_ix(run.first, false);
  return {start, layout.rich_text_utf8_ix_for_utf8_ix(run.second, true)};
}

// Pairs a rich text index with its place on screen, as the selection stores it.
TextPosition text_position(const RichTextLayout& layout, std::size_t ix) {
  auto position = layout.position_for_rich_text_utf8_ix(ix);
  // An index the layout cannot place keeps its value with zero coordinates, so the selected range
  // stays right even then.
  if (!position) return {ix, 0, 0, 0};
  return {ix, position->position.x.value, position->position.y.value, position->height};
}

// Takes the first cell whose range holds `c`, in rich text indices, so the result needs no
// mapping. The end is exclusive: an index at the end of a cell is not in it, and an empty cell
// matches nothing.
std::optional<std::pair<std::size_t, std::size_t>> table_cell_range(const RichTextLayout& layout, std::size_t c) {
  XLOG_DEBUG(kMouseTarget, "table_cell_range_from_rich_text_utf8_ix");
  XLOG_DEBUG(kMouseTarget, "rich_text_markups.len={}", layout.rich_text_markups().size());
  for (const RichTextMarkup& item : layout.rich_text_markups()) {
    const auto* tag = std::get_if<Tag>(&item);
    const auto* cell = tag ? markup_if<TableCellTag>(tag->tag) : nullptr;
    if (!cell) continue;
    const RichTextRange& range = cell->rich_text_range;
    if (range.start.rich_text_utf8_ix <= c && c < range.end.rich_text_utf8_ix) {
      XLOG_DEBUG(kMouseTarget, "table_cell_utf8_range={}..{}, row_ix={}, column_ix={}", range.start.utf8_ix,
                 range.end.utf8_ix, cell->row_ix, cell->column_ix);
      return std::pair(range.start.rich_text_utf8_ix, range.end.rich_text_utf8_ix);
    }
  }
  return std::nullopt;
}

}  // namespace

// Works in two index spaces: `c` and `range` count in the rich text, `u` and the runs in the
// source. Word and line limits are searched in the source and mapped back by rich_run. A click
// count other than 2 or 3 gives the caret c..c.
void RichTextRenderer::select(const loom::window::MouseDownEvent& event, const RichTextLayout& layout) {
  const std::size_t c = layout.rich_text_utf8_ix_for_position(event.position);
  XLOG_DEBUG(kMouseTarget, "mouse_down_event.position=({}, {})", event.position.x.value, event.position.y.value);
  XLOG_DEBUG(kMouseTarget, "mouse_down_event.click_count={}", event.click_count);
  XLOG_DEBUG(kMouseTarget, "utf8_ix={}", c);
  const std::string_view source = text.get().view();
  std::pair<std::size_t, std::size_t> range {c, c};
  if (event.click_count == 2) {
    const std::size_t u = layout.utf8_ix_for_rich_text_utf8_ix(c, false);
    const auto run = source_run(source, u, is_separator);
    XLOG_DEBUG(kMouseTarget, "previous text={}, previous_utf8_ix={}", source.substr(0, run.first).size(), run.first);
    XLOG_DEBUG(kMouseTarget, "next text={}, next_utf8_ix={}", source.size() - run.second, run.second);
    range = rich_run(layout, run);
    XLOG_DEBUG(kMouseTarget, "word_range={}..{}", range.first, range.second);
  } else if (event.click_count == 3) {
    // A markdown table row is one source line, so the line rule would take the whole row; the cell
    // is therefore tried first.
    if (auto cell = table_cell_range(layout, c)) {
      range = *cell;
    } else {
      const std::size_t u = layout.utf8_ix_for_rich_text_utf8_ix(c, false);
      range = rich_run(layout, source_run(source, u, [](char ch) { return ch == '\n'; }));
      XLOG_DEBUG(kMouseTarget, "line_range={}..{}", range.first, range.second);
    }
  }
  XLOG_DEBUG(kMouseTarget, "utf8_range={}..{}", range.first, range.second);
  TextSelectionState& selection = *text_selection.get();
  // Replaces the former selection. With `reversed` false the start is the anchor, so a drag that
  // follows a double click extends from the start of the word, by index and no longer by whole
  // words.
  selection.range = SelectionRange {text_position(layout, range.first), text_position(layout, range.second)};
  selection.reversed = false;
  // Stays set until on_mouse_up sees the release; until then on_mouse_move treats each move as a
  // drag.
  selection.selecting = true;
}

// A press outside the element is dealt with in Capture, before the Bubble handlers run, and one
// inside it in Bubble.
void RichTextRenderer::on_mouse_down(const loom::window::MouseDownEvent& event, Phase phase, bool hovered,
                                     const RichTextLayout& layout, loom::window::Window& window, Cx& cx) {
  XLOG_DEBUG(kMouseTarget, "on_mouse_down");
  XLOG_DEBUG(kMouseTarget, "hitbox.is_hovered={}", hovered);
  if (!hovered) {
    if (phase == Phase::Bubble) return;
    // A press elsewhere in the window.
    text_selection.get()->range.reset();
    pressed_link.reset();
    cx.notify();
    return;
  }
  if (phase == Phase::Bubble) {
    // A link is tried before selection, so pressing one starts no selection and leaves the current
    // range alone.
    if (auto link = layout.span_link_at(event.position)) {
      pressed_link = std::move(link);
    } else if (!is_selectable) {
      // Text that is not selectable still lets its links be pressed, but a press beside them
      // neither selects nor moves the focus.
      return;
    } else {
      select(event, layout);
    }
    window.focus(focus_handle.get(), cx.app());
  }
  // Also reached in Capture when the element is hovered, so the default is prevented before the
  // press bubbles.
  window.prevent_default();
  cx.notify();
}

// During a drag `hovered` is not consulted, so the selection goes on growing when the pointer
// leaves the element. Without a drag, the handler only asks for a redraw when the link hover state
// differs from `is_link_hovered`.
void RichTextRenderer::on_mouse_move(const loom::window::MouseMoveEvent& event, Phase phase, bool hovered,
                                     bool is_link_hovered, const RichTextLayout& layout,
                                     loom::window::Window&, Cx& cx) {
  if (phase != Phase::Bubble) return;
  TextSelectionState& selection = *text_selection.get();
  XLOG_DEBUG(kMouseTarget, "on_mouse_move");
  XLOG_DEBUG(kMouseTarget, "is_link_hovered={}, is_pending={}", is_link_hovered, selection.selecting);
  if (selection.selecting) {
    if (!is_selectable) return;
    const std::size_t g = layout.rich_text_utf8_ix_for_position(event.position);
    const TextPosition head = text_position(layout, g);
    XLOG_DEBUG(kMouseTarget, "utf8_ix={}", g);
    XLOG_DEBUG(kMouseTarget, "text_selection_ix=({}, {}, {})", head.x, head.y, head.height);
    if (selection.range) {
      // The anchor is the end that stays put. A press at 10 dragged to 4 gives 4..10 with
      // `reversed` set; going on to 15, the anchor is read from the end, 10, and the range becomes
      // 10..15 with `reversed` cleared.
      const TextPosition anchor = selection.reversed ? selection.range->end : selection.range->start;
      if (g >= anchor.utf8_ix) {
        selection.range = SelectionRange {anchor, head};
        selection.reversed = false;
      } else {
        selection.range = SelectionRange {head, anchor};
        selection.reversed = true;
      }
    }
    // Left for the autoscroll step, which takes and clears it; several moves before that step
    // leave only the last index.
    autoscroll_utf8_ix = g;
    cx.notify();
    return;
  }
  if (hovered) {
    // Equal means that the link state drawn is still right, which spares a redraw for each move
    // within a link or within plain text.
    if (layout.span_link_at(event.position).has_value() == is_link_hovered) return;
    cx.notify();
    return;
  }
  // The pointer has left the element while a link still counted as hovered, so one redraw is
  // needed to drop that state.
  if (is_link_hovered) cx.notify();
}

// Capture ends the drag and Bubble decides about the link, so a url can only be returned in
// Bubble. The drag ends wherever the button is released, as no hover test is made.
std::optional<xstd::SharedString> RichTextRenderer::on_mouse_up(const loom::window::MouseUpEvent& event, Phase phase,
                                                                const RichTextLayout& layout, loom::window::Window&,
                                                                Cx& cx) {
  if (phase == Phase::Capture) {
    TextSelectionState& selection = *text_selection.get();
    if (selection.selecting && is_selectable) {
      selection.selecting = false;
      // A caret selects nothing, so a plain click leaves the primary selection as it was.
      if (selection.range && selection.range->start.utf8_ix != selection.range->end.utf8_ix) {
        // A range that is not empty can still map to an empty piece of source, which is not
        // written either.
        if (auto text = xrenderer::copy_text(*this, layout); text && !text->empty()) {
          cx.app().platform().write_primary_selection(loom::platform::ClipboardItem::text(std::move(*text)));
        }
      }
      cx.notify();
    }
    return std::nullopt;
  }
  if (!pressed_link) return std::nullopt;
  auto link = layout.span_link_at(event.position);
  // Comparing the source range as well tells apart two links with the same url: pressing one and
  // releasing on the other opens nothing.
  if (!link || link->url.view() != pressed_link->url.view() || !(link->utf8_range == pressed_link->utf8_range)) {
    return std::nullopt;
  }
  return link->url;
}

}  // namespace headless::components::rich_text::rich_text
