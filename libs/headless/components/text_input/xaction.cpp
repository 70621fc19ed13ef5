/*
 * Turns keyboard commands and mouse events into edits, caret moves and selections on a
 * TextInputRenderer. run looks a command up in one table, carries it out and then offers a changed
 * selection as the primary selection. A mouse selection lasts over several calls: a single press
 * sets selecting, drag moves extend the selection while it is set, and the release clears it and
 * offers the text. The clipboard helpers at the end reduce pasted content to plain text and, for
 * one-line inputs, to a single line.
 */
#include "headless/components/text_input/xaction.h"

#include <cmath>
#include <variant>

#include "headless/components/text_input/log_targets.h"
#include "xlog/xlog.h"

namespace headless::components::text_input::xaction {

namespace {

using loom::text::Bias;
using C = TextInputCommand;

constexpr const char* kMovement = "headless::components::text_input::xaction::text_input_movement_actions";
constexpr const char* kSelection = "headless::components::text_input::xaction::text_input_selection_actions";
constexpr const char* kEdit = "headless::components::text_input::xaction::text_input_edit_actions";
constexpr const char* kFunction = "headless::components::text_input::xaction::text_input_function_actions";
constexpr const char* kMouse = "headless::components::text_input::xaction::text_input_mouse_actions";

struct Row {
  C command;
  std::string_view name;
  std::string_view label;
  const char* target;
};

// One row for each command that run accepts: a command missing here makes row panic, even if
// run_command handles it.
constexpr Row kRows[] = {
    {C::Home, "text_input::Home", "home", kMovement},
    {C::End, "text_input::End", "end", kMovement},
    {C::StartLine, "text_input::StartLine", "start line", kMovement},
    {C::EndLine, "text_input::EndLine", "end line", kMovement},
    {C::StartWord, "text_input::StartWord", "start word", kMovement},
    {C::EndWord, "text_input::EndWord", "end word", kMovement},
    {C::Right, "text_input::Right", "right", kMovement},
    {C::Left, "text_input::Left", "left", kMovement},
    {C::SelectAll, "text_input::SelectAll", "select all", kSelection},
    {C::SelectHome, "text_input::SelectHome", "select home", kSelection},
    {C::SelectEnd, "text_input::SelectEnd", "select end", kSelection},
    {C::SelectStartLine, "text_input::SelectStartLine", "select start line", kSelection},
    {C::SelectEndLine, "text_input::SelectEndLine", "select end line", kSelection},
    {C::SelectStartWord, "text_input::SelectStartWord", "select start word", kSelection},
    {C::SelectEndWord, "text_input::SelectEndWord", "select end word", kSelection},
    {C::SelectLeft, "text_input::SelectLeft", "select left", kSelection},
    {C::SelectRight, "text_input::SelectRight", "select right", kSelection},
    {C::Delete, "text_input::Delete", "delete", kEdit},
    {C::Backspace, "text_input::Backspace", "backspace", kEdit},
    {C::DeleteStartWord, "text_input::DeleteStartWord", "delete to word start", kEdit},
    {C::DeleteEndWord, "text_input::DeleteEndWord", "delete to word end", kEdit},
    {C::DeleteEndLine, "text_input::DeleteEndLine", "delete to line end", kEdit},
    {C::DeleteStartLine, "text_input::DeleteStartLine", "delete to line start", kEdit},
    {C::Copy, "text_input::Copy", "copy", kFunction},
    {C::Cut, "text_input::Cut", "cut", kFunction},
    {C::Undo, "text_input::Undo", "undo", kFunction},
    {C::Redo, "text_input::Redo", "redo", kFunction},
};

const Row& row(C command) {
  for (const Row& r : kRows) {
    if (r.command == command) return r;
  }
  xstd::panic("text input command without a table row");
}

// The caret's rows with both biases differ: the offset is a wrap point.
bool at_wrap_point(const TextInputRenderer& input, std::size_t ix) {
  auto left = input.position_of(ix, Bias::Left);
  auto right = input.position_of(ix, Bias::Right);
  // Both positions must exist, so without a layout nothing counts as a wrap point.
  return left && right && left->point.y != right->point.y;
}

void move(TextInputRenderer& input, TextInputHost& host, std::size_t with_selection, std::size_t without) {
  host.restart_blink();
  input.move_to(input.selected_range() ? with_selection : without, host);
  host.notify();
}

// Only the head is given; the selection's other end stays with the renderer, so repeated calls
// extend or shrink the same selection.
void select(TextInputRenderer& input, TextInputHost& host, std::size_t head) {
  host.restart_blink();
  input.select_to(head);
  host.notify();
}

// With a selection no range is passed, so the marked text, then the
// selection is deleted; otherwise the UTF-16 form of (from, to).
void erase(TextInputRenderer& input, TextInputHost& host, std::size_t from, std::size_t to) {
  if (input.selected_range()) {
    input.replace_text_in_range(std::nullopt, "", host);
  } else {
    // from and to are byte offsets, passed on as they are: DeleteStartWord with the caret at 9 and
    // the word starting at 4 erases 4..9.
    input.replace_text_in_range(OffsetRange {from, to}, "", host);
  }
}

// Selected text becomes the primary selection; a masked input's never does.
void offer_primary(TextInputRenderer& input, TextInputHost& host) {
  auto range = input.selected_range();
  if (!range || range->start == range->end || input.config().masked) return;
  host.write_primary_selection(loom::platform::ClipboardItem::text(input.rope().slice(range->start, range->end)));
}

// The text offset under a window point.
loom::text::PointHit hit_at(Vec2 position, TextInputRenderer& input) {
  // NaN coordinates (a broken pointer event) hit the start.
  Vec2 point {position.x - input.text_origin.x - input.scroll_offset.x,
              position.y - input.text_origin.y - input.scroll_offset.y};
  // By here the origin and scroll have been taken off: window x 130 with origin 20 and scroll -40
  // is text x 150. A NaN carries through the subtraction, so testing the result is enough.
  if (std::isnan(point.x)) point.x = 0;
  if (std::isnan(point.y)) point.y = 0;
  return input.hit_test(point);
}

void copy(TextInputRenderer& input, TextInputHost& host) {
  auto range = input.selected_range();
  if (!range || input.config().masked) return;
  host.write_clipboard(loom::platform::ClipboardItem::text(input.rope().slice(range->start, range->end)));
}

void run_command(TextInputCommand command, TextInputRenderer& input, TextInputHost& host);

}  // namespace

std::string_view action_name(TextInputCommand command) { return row(command).name; }
std::string_view label(TextInputCommand command) { return row(command).label; }

void run(TextInputCommand command, TextInputRenderer& input, TextInputHost& host) {
  const Row& r = row(command);
  XLOG_DEBUG(r.target, "{}", r.label);
  // Taken before the command runs, as offer_changed_selection compares it with the selection
  // afterwards.
  const std::optional<OffsetRange> before = input.selected_range();
  run_command(command, input, host);
  offer_changed_selection(before, input, host);
}

void offer_changed_selection(const std::optional<OffsetRange>& before, TextInputRenderer& input,
                             TextInputHost& host) {
  // While a mouse selection is under way, the release makes the offer. An unchanged range is not
  // offered again, so Copy leaves the primary selection as it is.
  if (input.selection_state()->selecting || input.selected_range() == before) return;
  offer_primary(input, host);
}

namespace {

void run_command(TextInputCommand command, TextInputRenderer& input, TextInputHost& host) {
  // These values are read before anything changes. The zeros used without a selection are never a
  // target, since move then takes its other argument.
  auto selected = input.selected_range();
  std::size_t sel_start = selected ? selected->start : 0;
  std::size_t sel_end = selected ? selected->end : 0;
  std::size_t cursor = input.cursor();
  std::size_t length = input.rope().size();
  switch (command) {
    case C::Home: return move(input, host, sel_start, 0);
    case C::End: return move(input, host, sel_end, length);
    case C::StartLine: return move(input, host, sel_start, input.line_start());
    case C::EndLine: return move(input, host, sel_end, input.line_end());
    case C::StartWord: return move(input, host, sel_start, input.word_start_before(cursor));
    case C::EndWord: return move(input, host, sel_end, input.word_end_after(cursor));
    case C::Right:
      host.restart_blink();
      if (selected) {
        input.move_to(sel_end, host);
      } else if (input.bias() == Bias::Left && at_wrap_point(input, cursor)) {
        // The first press at a wrap point changes only the row the caret is drawn on. With a wrap
        // at 10 in ASCII text, Right goes from 10 with Left bias to 10 with Right bias, and the
        // next press goes to 11.
        input.set_bias(Bias::Right);
      } else {
        input.move_to(input.next_grapheme(cursor), host);
      }
      host.notify();
      return;
    case C::Left:
      host.restart_blink();
      if (selected) {
        input.move_to(sel_start, host);
      } else if (input.bias() == Bias::Right && at_wrap_point(input, cursor)) {
        input.set_bias(Bias::Left);
      } else {
        input.move_to(input.prev_grapheme(cursor), host);
        // Right bias makes a caret that arrives at a wrap point stop there once more before moving
        // on: from 11, Left gives 10 with Right bias, then 10 with Left bias, then 9.
        input.set_bias(Bias::Right);
      }
      host.notify();
      return;
    case C::SelectAll:
      host.restart_blink();
      // The caret goes to 0 first so that the selection starts there.
      input.move_to(0, host);
      input.select_to(length);
      host.notify();
      return;
    case C::SelectHome: return select(input, host, 0);
    case C::SelectEnd: return select(input, host, length);
    case C::SelectStartLine: return select(input, host, input.line_start());
    case C::SelectEndLine: return select(input, host, input.line_end());
    case C::SelectStartWord: return select(input, host, input.word_start_before(cursor));
    case C::SelectEndWord: return select(input, host, input.word_end_after(cursor));
    case C::SelectLeft: return select(input, host, input.prev_grapheme(cursor));
    case C::SelectRight: return select(input, host, input.next_grapheme(cursor));
    case C::Delete: return erase(input, host, cursor, input.next_grapheme(cursor));
    case C::Backspace: return erase(input, host, input.prev_grapheme(cursor), cursor);
    case C::DeleteStartWord: return erase(input, host, input.word_start_before(cursor), cursor);
    case C::DeleteEndWord: return erase(input, host, cursor, input.word_end_after(cursor));
    case C::DeleteEndLine: return erase(input, host, cursor, input.line_end());
    case C::DeleteStartLine: return erase(input, host, input.line_start(), cursor);
    case C::Copy: return copy(input, host);
    case C::Cut:
      // NOTE: a masked input (an API key) never hands its text to the
      // clipboard, where any program reads it in clear; Cut leaves it too.
      if (!selected || input.config().masked) return;
      // Copied first, because the replacement removes the selected text.
      copy(input, host);
      input.replace_text_in_range(std::nullopt, "", host);
      return;
    case C::Undo: return input.undo(host);
    case C::Redo: return input.redo(host);
  }
}

}  // namespace

void on_mouse_down(const MouseDown& event, TextInputRenderer& input, TextInputHost& host) {
  XLOG_DEBUG(kMouse, "on_mouse_down");
  // The text on show is not the input's own, so a hit in it would give no useful offset. selecting
  // is not set here, so no drag begins.
  if (input.shows_placeholder()) {
    input.move_to(0, host);
    return;
  }
  loom::text::PointHit hit = hit_at(event.position, input);
  XLOG_DEBUG(kMouse, "position=({}, {}), utf8_ix={}, bias={}", event.position.x, event.position.y, hit.utf8_ix,
             loom::text::bias_name(hit.bias));
  if (event.click_count >= 3) {
    XLOG_DEBUG(kSelectionTarget, "select_line");
    // The line is the laid-out box that holds the hit: one starting at byte 12 with length 8
    // selects 12..20.
    if (auto box = loom::text::box_for_utf8_ix(input.line_boxes(), hit.utf8_ix)) {
      const auto& line = input.line_boxes()[*box];
      XLOG_DEBUG(kSelectionTarget, "line_start={}, line_end={}", line.utf8_ix, line.utf8_ix + line.len());
      input.select_range(line.utf8_ix, line.utf8_ix + line.len());
      input.place_cursor(line.utf8_ix + line.len());
      offer_primary(input, host);
    }
  } else if (event.click_count == 2) {
    XLOG_DEBUG(kSelectionTarget, "select_word");
    OffsetRange range = input.word_range_at(hit.utf8_ix);
    XLOG_DEBUG(kSelectionTarget, "range_ix={}..{}", range.start, range.end);
    input.select_range(range.start, range.end);
    input.place_cursor(range.end);
    offer_primary(input, host);
  } else {
    if (event.shift) {
      // The selection's other end is kept, so a press with Shift extends from it to the hit.
      input.select_to(hit.utf8_ix);
    } else {
      input.move_to(hit.utf8_ix, host);
      // Set after the move so that a hit at a wrap point keeps the caret on the row that was
      // pressed.
      input.set_bias(hit.bias);
    }
    input.selection_state()->selecting = true;
  }
  host.notify();
}

void on_mouse_up(TextInputRenderer& input, TextInputHost& host) {
  XLOG_DEBUG(kMouse, "on_mouse_up");
  // A double or triple click has already made its offer and did not set selecting, so its release
  // stops here.
  if (input.shows_placeholder() || !input.selection_state()->selecting) return;
  input.selection_state()->selecting = false;
  offer_primary(input, host);
}

void on_middle_click(Vec2 position, TextInputRenderer& input, TextInputHost& host) {
  XLOG_DEBUG(kMouse, "on_middle_click");
  auto item = host.read_primary_selection();
  // This exit and the next come before the caret moves, so a middle click with nothing to paste
  // leaves the input as it was.
  if (!item) return;
  std::string text = clipboard_text(*item).value_or("");
  if (text.empty()) return;
  if (!input.config().multi_line) text = single_line(text);
  if (input.shows_placeholder()) {
    input.move_to(0, host);
  } else {
    const loom::text::PointHit hit = hit_at(position, input);
    // The replacement below is given no range and acts on the current caret, so the caret is put
    // under the pointer first.
    input.move_to(hit.utf8_ix, host);
    input.set_bias(hit.bias);
  }
  input.replace_text_in_range(std::nullopt, text, host);
}

void on_drag_move(Vec2 position, bool focused, TextInputRenderer& input, TextInputHost& host) {
  XLOG_DEBUG("headless::components::text_input::xelement", "on_drag_move");
  // selecting ties the drag to a press that began in this input; other drags over it are ignored.
  if (input.shows_placeholder() || !focused || !input.selection_state()->selecting) return;
  // Unlike in hit_at, NaN is dropped here: treating it as 0 would pull the selection towards the
  // start.
  if (std::isnan(position.x) || std::isnan(position.y)) return;
  Vec2 point {position.x - input.text_origin.x - input.scroll_offset.x,
              position.y - input.text_origin.y - input.scroll_offset.y};
  std::size_t ix = input.hit_test(point).utf8_ix;
  XLOG_DEBUG("headless::components::text_input::xelement", "utf8_ix={}", ix);
  input.select_to(ix);
  host.notify();
}

// Strings are joined in order with nothing between, so "ab" and "cd" give "abcd". Paths are used
// only when there is no string entry at all; even an empty string entry rules them out. Empty text
// becomes none.
std::optional<std::string> clipboard_text(const loom::platform::ClipboardItem& item) {
  std::string text;
  bool any_text = false;
  for (const auto& entry : item.entries) {
    if (const auto* s = std::get_if<loom::platform::ClipboardString>(&entry)) {
      text += s->text;
      any_text = true;
    }
  }
  if (!any_text) {
    for (const auto& entry : item.entries) {
      if (const auto* p = std::get_if<loom::platform::ClipboardPaths>(&entry)) {
        for (const auto& path : p->paths) text += path.string();
      }
    }
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// Each line break becomes one blank and nothing else changes: a, CR LF, b, LF, c gives "a b c".
// Working by byte suits UTF-8, whose multi-byte characters contain no CR or LF bytes.
std::string single_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // Skipping the LF makes a CR LF pair one blank instead of two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace headless::components::text_input::xaction
