/*
 * Holds one input's text as a rope, with its edits, cursor moves, word queries and layout. Typing,
 * undo and redo go through replace_utf8_range, composition through replace_and_mark_text_in_range;
 * both call apply_edit to validate a copy, record history and swap the text, then
 * run_edit_pipeline_end to lay out, call back and redraw. apply_edit also notes what changed since
 * the last layout, which lets layout_text redo just the touched lines. That works while the line
 * boxes match the text before the noted edit, so a change that cannot be noted must drop them.
 */
#include "headless/components/text_input/xrenderer.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "headless/components/text_input/log_targets.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"
#include "xstd/text.h"

namespace headless::components::text_input {

namespace {

using loom::text::Bias;

// Repair can change the length, so offsets after an edit are computed from the returned string's
// size, not from the argument's.
std::string valid_utf8(std::string_view text) {
  if (xstd::string_utf::is_valid_utf8(text)) return std::string(text);
  return xstd::string_utf::to_valid_utf8(text);
}

std::string range_debug(const std::optional<OffsetRange>& range) {
  if (!range) return "None";
  return fmt::format("Some({}..{})", range->start, range->end);
}

// Compares sizes and wrap widths, not content: an edit that keeps each line's size asks for no
// extra frame. Each box must still own its state, so call it before states are moved out.
bool same_sizes(const std::vector<loom::text::LineBox>& a, const std::vector<loom::text::LineBox>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].state->size.width != b[i].state->size.width || a[i].state->size.height != b[i].state->size.height ||
        a[i].state->wrap_width != b[i].state->wrap_width)
      return false;
  }
  return true;
}

}  // namespace

TextInputRenderer::TextInputRenderer(xstd_history::HistoryManager::Clock clock,
                                     std::shared_ptr<text::text_cursor::TextCursorState> cursor,
                                     std::shared_ptr<text::text_selection::TextSelectionState> selection)
    : m_history(std::move(clock)), m_cursor(std::move(cursor)), m_selection(std::move(selection)) {}

// The default value fills the text on the first call alone; later configurations leave what the
// user typed. Both the check and the default must be read before the configuration is moved into
// place.
void TextInputRenderer::replace_config(TextInputConfig config) {
  bool first = !m_config.has_value();
  if (first) {
    std::string_view initial = config.default_value ? config.default_value->view() : std::string_view();
    m_text.set(rope::Rope(initial));
  }
  m_config.set(std::move(config));
}

void TextInputRenderer::set_rope(rope::Rope text) {
  m_text.set(std::move(text));
  m_marked_range.reset();
  m_layout_valid = false;
  // A whole new text has no edit note that relates it to the old boxes, so the next layout has to
  // start from nothing.
  m_boxes_current = false;
}

void TextInputRenderer::clear_text() {
  set_rope(rope::Rope());
  m_cursor->place(0);
  m_cursor->bias = Bias::Left;
  clear_selection();
  scroll_offset = {};
  // Makes finish_paint treat the next paint as a first one and run the input callbacks.
  initialized = false;
}

// One note can describe one edit against the laid-out text: replacing bytes 3..5 with four bytes
// gives {3, 5, 7}. A second edit before a layout has offsets in a text the boxes never saw, so the
// flag sends layout_text to a full layout.
void TextInputRenderer::note_edit(std::size_t start, std::size_t old_end, std::size_t new_end) {
  if (m_edit_since_layout) m_edits_since_layout_unknown = true;
  m_edit_since_layout = TextEdit {start, old_end, new_end};
}

bool TextInputRenderer::shows_placeholder() const {
  const auto& placeholder = config().placeholder;
  return rope().empty() && placeholder && !placeholder->view().empty();
}

OffsetRange TextInputRenderer::resolve_range(std::optional<OffsetRange> range_utf8) const {
  OffsetRange range;
  // A given range may be out of bounds or reversed: {9, 2} in a five-byte text becomes 2..5. The
  // marked range comes before the selection because a composition also sets a selection inside its
  // marked text, and the next step must replace the whole composition.
  if (range_utf8) {
    range = {rope().clip(range_utf8->start), rope().clip(range_utf8->end)};
  } else if (m_marked_range) {
    range = *m_marked_range;
  } else if (auto selected = selected_range()) {
    range = *selected;
  } else {
    range = {cursor(), cursor()};
  }
  if (range.start > range.end) std::swap(range.start, range.end);
  return range;
}

void TextInputRenderer::replace_text_in_range(std::optional<OffsetRange> range, std::string_view new_text,
                                              TextInputHost& host) {
  XLOG_DEBUG(kInputHandlerTarget, "replace_text_in_range");
  XLOG_DEBUG(kInputHandlerTarget, "range_utf8={}", range_debug(range));
  // Masked input logs an empty value in place of the typed text.
  if (config().masked) {
    XLOG_DEBUG(kInputHandlerTarget, "new_subtext=");
  } else {
    XLOG_DEBUG(kInputHandlerTarget, "new_subtext={}", new_text);
  }
  replace_utf8_range(range, new_text, host);
}

// Changes nothing until the candidate has passed validation, so a refused edit leaves text,
// history, cursor and selection as they were. For "hello" with range 1..3 and "XY", history gets
// the old "el" and the new "XY", and the edit note is {1, 3, 3}.
std::optional<TextInputRenderer::AppliedEdit> TextInputRenderer::apply_edit(std::optional<OffsetRange> range_utf8,
                                                                            std::string_view new_text) {
  if (config().disabled) return std::nullopt;
  OffsetRange range = resolve_range(range_utf8);
  std::string inserted = valid_utf8(new_text);
  rope::Rope candidate = rope();
  candidate.replace(range.start, range.end, inserted);
  if (config().validate && !config().validate(candidate.to_string())) return std::nullopt;
  // Has to come before the swap, since the replaced bytes are read from the old text.
  m_history.record({range.start, range.end}, rope().slice(range.start, range.end), inserted);
  // Kept from the first edit after a layout, because this is the text the line boxes still
  // describe; relayout_edited_lines cuts the removed lines out of it.
  if (!m_edit_since_layout) m_text_before_edit = rope();
  m_text.set(std::move(candidate));
  note_edit(range.start, range.end, range.start + inserted.size());
  return AppliedEdit {range, std::move(inserted)};
}

void TextInputRenderer::replace_utf8_range(std::optional<OffsetRange> range_utf8, std::string_view new_text,
                                           TextInputHost& host) {
  auto edit = apply_edit(range_utf8, new_text);
  if (!edit) return;
  // Cleared after apply_edit, which may have needed the marked range or the selection to find its
  // range, and only when the edit was accepted.
  m_marked_range.reset();
  clear_selection();
  m_cursor->place(edit->range.start + edit->inserted.size());
  run_edit_pipeline_end(host);
}

void TextInputRenderer::replace_and_mark_text_in_range(std::optional<OffsetRange> range, std::string_view new_text,
                                                       std::optional<OffsetRange> selected, TextInputHost& host) {
  XLOG_DEBUG(kInputHandlerTarget, "replace_and_mark_text_in_range");
  auto edit = apply_edit(range, new_text);
  if (!edit) return;
  const OffsetRange& at = edit->range;
  const std::string& inserted = edit->inserted;
  if (!inserted.empty()) {
    // With the edit at 4, "ni" inserted and `selected` {1, 2}, the marked range is 4..6 and the
    // selection 5..6.
    m_marked_range = OffsetRange {at.start, at.start + inserted.size()};
    // The selected range counts bytes from the start of the new text.
    OffsetRange selection {inserted.size(), inserted.size()};
    if (selected) {
      const rope::Rope marked(inserted);
      selection = {marked.clip(selected->start), marked.clip(selected->end)};
    }
    if (selection.start > selection.end) std::swap(selection.start, selection.end);
    select_range(at.start + selection.start, at.start + selection.end);
    XLOG_DEBUG(kInputHandlerTarget, "utf8_range={}..{}", at.start + selection.start, at.start + selection.end);
  } else {
    clear_selection();
    // An empty range is kept rather than none, so resolve_range sends the next edit without a
    // range here and not to the cursor.
    m_marked_range = OffsetRange {at.start, at.start};
  }
  // The cursor stays where the composition began.
  m_cursor->utf8_ix = rope().clip(m_cursor->utf8_ix);
  run_edit_pipeline_end(host);
}

// Layout comes before the callbacks so that they can query line boxes and row counts that match
// the new text. The redraw request comes last, after any changes they make.
void TextInputRenderer::run_edit_pipeline_end(TextInputHost& host) {
  // The text changed, so an earlier layout of this frame is stale.
  m_layout_valid = false;
  layout_text(host);
  if (!config().input_callbacks.empty()) {
    XLOG_DEBUG(kInputHandlerTarget, "input_callback");
    for (const auto& callback : config().input_callbacks) callback(*this);
  }
  host.restart_blink();
  host.notify();
}

std::string TextInputRenderer::text_in_range(OffsetRange asked, OffsetRange* adjusted) const {
  OffsetRange range {rope().clip(asked.start), rope().clip(asked.end)};
  if (range.start > range.end) std::swap(range.start, range.end);
  if (adjusted) *adjusted = range;
  return rope().slice(range.start, range.end);
}

// The replay passes through apply_edit like a typed edit: a disabled input or a failing validation
// stops it, and m_history.record is called while the undo is still running. redo works the same
// way.
void TextInputRenderer::undo(TextInputHost& host) {
  XLOG_DEBUG("headless::components::text_input::xaction::text_input_edit_actions", "undo");
  m_history.undo([&](xstd_history::Range range, const std::string& text) {
    replace_utf8_range(OffsetRange {range.start, range.end}, text, host);
  });
}

void TextInputRenderer::redo(TextInputHost& host) {
  XLOG_DEBUG("headless::components::text_input::xaction::text_input_edit_actions", "redo");
  m_history.redo([&](xstd_history::Range range, const std::string& text) {
    replace_utf8_range(OffsetRange {range.start, range.end}, text, host);
  });
}

void TextInputRenderer::move_to(std::size_t ix, TextInputHost& host) {
  m_cursor->place(rope().clip(ix));
  m_cursor->bias = Bias::Left;
  host.restart_blink();
  clear_selection();
}

// Measured on the current line boxes; without a caret the point and height stay zero.
text::text_selection::TextPosition TextInputRenderer::text_position(std::size_t ix) const {
  text::text_selection::TextPosition position {ix, 0, 0, 0};
  if (auto caret = position_of(ix, Bias::Left)) {
    position.x = caret->point.x;
    position.y = caret->point.y;
    position.height = caret->height;
  }
  return position;
}

void TextInputRenderer::select_to(std::size_t ix) {
  XLOG_DEBUG(kSelectionTarget, "select_to");
  ix = rope().clip(ix);
  auto& selection = *m_selection;
  if (selection.range) {
    // The anchor is the end opposite the head. With 3..8 reversed the anchor is 8, so moving to 10
    // gives 8..10 and turns the direction forward, while moving to 5 gives 5..8, still reversed.
    text::text_selection::TextPosition anchor = selection.reversed ? selection.range->end : selection.range->start;
    text::text_selection::TextPosition head = text_position(ix);
    if (ix >= anchor.utf8_ix) {
      selection.range = {anchor, head};
      selection.reversed = false;
    } else {
      selection.range = {head, anchor};
      selection.reversed = true;
    }
  } else {
    // A new selection is anchored at the cursor, so this must read it before the cursor moves
    // below. The zero points are filled by paint_selection. Selecting to the cursor itself yields
    // an empty range, not an absent one.
    std::size_t c = cursor();
    if (ix >= c) {
      selection.range = {{c, 0, 0, 0}, {ix, 0, 0, 0}};
      selection.reversed = false;
    } else {
      selection.range = {{ix, 0, 0, 0}, {c, 0, 0, 0}};
      selection.reversed = true;
    }
  }
  m_cursor->place(ix);
}

// Does not move the cursor, which composition relies on to keep it in place.
void TextInputRenderer::select_range(std::size_t start, std::size_t end) {
  start = rope().clip(start);
  end = rope().clip(end);
  if (start > end) std::swap(start, end);
  m_selection->range = {{start, 0, 0, 0}, {end, 0, 0, 0}};
}

void TextInputRenderer::clear_selection() {
  m_selection->range.reset();
  m_selection->reversed = false;
}

std::optional<OffsetRange> TextInputRenderer::selected_range() const {
  if (!m_selection->range) return std::nullopt;
  return OffsetRange {m_selection->range->start.utf8_ix, m_selection->range->end.utf8_ix};
}

std::optional<std::size_t> TextInputRenderer::selection_anchor() const {
  if (!m_selection->range) return std::nullopt;
  return m_selection->reversed ? m_selection->range->end.utf8_ix : m_selection->range->start.utf8_ix;
}

// Works on line boxes, one for each newline-separated line, so in wrapped text it finds the start
// of the whole line and not of the visual row. The answer is as fresh as the last layout.
std::size_t TextInputRenderer::line_start() const {
  auto box = loom::text::box_for_utf8_ix(m_line_boxes, cursor());
  return box ? m_line_boxes[*box].utf8_ix : 0;
}

std::size_t TextInputRenderer::line_end() const {
  auto box = loom::text::box_for_utf8_ix(m_line_boxes, cursor());
  return box ? m_line_boxes[*box].utf8_ix + m_line_boxes[*box].len() : rope().size();
}

// Passes over leading non-word characters, then stops where a word ends: in "  foo bar" it goes
// from 0 to 5. Without such an end it returns the end of the text.
std::size_t TextInputRenderer::word_end_after(std::size_t ix) const {
  std::size_t pos = rope().clip(ix);
  std::optional<char32_t> passed;
  rope().for_each_char_from(pos, [&](char32_t c, std::size_t at, std::size_t length) {
    if (passed && xstd::is_word_char(*passed) && !xstd::is_word_char(c)) return false;
    passed = c;
    pos = at + length;
    return true;
  });
  return pos;
}

// The mirror of word_end_after: in "foo bar  " it goes from 9 over the spaces and the word to 4.
std::size_t TextInputRenderer::word_start_before(std::size_t ix) const {
  std::size_t pos = rope().clip(ix);
  std::optional<char32_t> passed;
  rope().for_each_char_before(pos, [&](char32_t c, std::size_t at, std::size_t) {
    if (passed && xstd::is_word_char(*passed) && !xstd::is_word_char(c)) return false;
    passed = c;
    pos = at;
    return true;
  });
  return pos;
}

// Stays put when a word character comes next; in "foo, bar" it goes from 3 to 5.
std::size_t TextInputRenderer::skip_non_word_after(std::size_t ix) const {
  std::size_t pos = rope().clip(ix);
  rope().for_each_char_from(pos, [&](char32_t c, std::size_t at, std::size_t length) {
    if (xstd::is_word_char(c)) return false;
    pos = at + length;
    return true;
  });
  return pos;
}

std::size_t TextInputRenderer::skip_non_word_before(std::size_t ix) const {
  std::size_t pos = rope().clip(ix);
  rope().for_each_char_before(pos, [&](char32_t c, std::size_t at, std::size_t) {
    if (xstd::is_word_char(c)) return false;
    pos = at;
    return true;
  });
  return pos;
}

// Chooses by the first two characters from the grapheme boundary before the offset. In "foo bar",
// 1 lies within a word and gives 0..3, 3 has a word on its left and gives 0..3, and 4 has one on
// its right and gives 4..7. Between two non-word characters the whole non-word run is taken; an
// empty text gives an empty range.
OffsetRange TextInputRenderer::word_range_at(std::size_t c) const {
  c = rope().clip(c);
  std::size_t p = prev_grapheme(c);
  std::size_t n = next_grapheme(c);
  std::optional<char32_t> a, b;
  rope().for_each_char_from(p, [&](char32_t ch, std::size_t at, std::size_t) {
    if (at >= n) return false;
    if (!a) {
      a = ch;
      return true;
    }
    b = ch;
    return false;
  });
  auto word = [](const std::optional<char32_t>& ch) { return ch && xstd::is_word_char(*ch); };
  if (c == 0 && !rope().empty()) return {0, word(a) ? word_end_after(0) : skip_non_word_after(0)};
  if (c == rope().size() && a) return {word(a) ? word_start_before(c) : skip_non_word_before(c), c};
  if (!a || !b) return {c, c};
  if (word(a) && word(b)) return {word_start_before(c), word_end_after(c)};
  if (word(a)) return {word_start_before(c), c};
  if (word(b)) return {c, word_end_after(c)};
  return {skip_non_word_before(c), skip_non_word_after(c)};
}

// Needs boxes that match the text before the single noted edit. It can refuse only in the check
// below, before anything is moved, so the caller can still do a full layout.
bool TextInputRenderer::relayout_edited_lines(TextInputHost& host) {
  const TextEdit& edit = *m_edit_since_layout;
  auto first = loom::text::box_for_utf8_ix(m_line_boxes, edit.start);
  auto last = loom::text::box_for_utf8_ix(m_line_boxes, edit.old_end);
  if (!first || !last || *last < *first) return false;
  std::size_t from = m_line_boxes[*first].utf8_ix;
  std::size_t old_to = m_line_boxes[*last].utf8_ix + m_line_boxes[*last].len();
  std::size_t new_to = old_to - edit.old_end + edit.new_end;

  // The new paragraphs: a line the last edit removed comes back as it was;
  // runs of other lines are laid out together.
  std::vector<loom::text::LineBox> part;
  std::string span = rope().slice(from, new_to);
  std::size_t pending_start = std::string::npos;
  auto lay_out_pending = [&](std::size_t end) {
    if (pending_start == std::string::npos) return;
    TextLayout laid = host.layout(std::string_view(span).substr(pending_start, end - pending_start), wrap_width);
    for (auto& box : laid.line_boxes) {
      // The host counts offsets from the start of the piece it was given, so they are moved to
      // offsets in the whole text.
      box.utf8_ix += from + pending_start;
      part.push_back(std::move(box));
    }
    m_line_height = laid.line_height;
    pending_start = std::string::npos;
  };
  auto take_removed = [&](std::string_view line) -> RemovedLine* {
    if (m_removed_lines.empty()) return nullptr;
    std::size_t hash = std::hash<std::string_view> {}(line);
    auto it = std::lower_bound(m_removed_lines.begin(), m_removed_lines.end(), hash,
                               [](const RemovedLine& r, std::size_t h) { return r.hash < h; });
    // Equal hashes may belong to different lines, so the text is compared too. Taking an entry
    // moves its state out and leaves it null, so a repeated line needs an entry of its own.
    for (; it != m_removed_lines.end() && it->hash == hash; ++it) {
      if (it->state && it->text == line) return &*it;
    }
    return nullptr;
  };
  std::string_view all = span;
  std::size_t at = 0;
  while (true) {
    std::size_t newline = all.find('\n', at);
    std::size_t end = newline == std::string_view::npos ? all.size() : newline;
    if (RemovedLine* removed = take_removed(all.substr(at, end - at))) {
      // Ends the pending run before the newline that separates it from the recovered line;
      // including it would lay out an extra empty line. For "a\nb\nc" with "c" recovered, the run
      // is "a\nb", ending at 3. Flushing first also keeps `part` in text order.
      lay_out_pending(at == 0 ? 0 : at - 1);
      part.push_back({std::move(removed->state), from + at, std::move(removed->style_runs)});
    } else if (pending_start == std::string::npos) {
      pending_start = at;
    }
    if (newline == std::string_view::npos) break;
    at = newline + 1;
  }
  lay_out_pending(span.size());

  std::vector<loom::text::LineBox> replaced(
      std::make_move_iterator(m_line_boxes.begin() + static_cast<std::ptrdiff_t>(*first)),
      std::make_move_iterator(m_line_boxes.begin() + static_cast<std::ptrdiff_t>(*last) + 1));
  // Must run before the loop below moves the states out of `replaced`.
  m_layout_size_changed = !same_sizes(part, replaced);
  // Keep what this edit removed, keyed by each line's text.
  m_removed_lines.clear();
  m_removed_text = m_text_before_edit.slice(from, old_to);
  std::string_view removed_text = m_removed_text;
  m_removed_lines.reserve(replaced.size());
  for (auto& box : replaced) {
    std::string_view line = removed_text.substr(box.utf8_ix - from, box.len());
    m_removed_lines.push_back({std::hash<std::string_view> {}(line), line, std::move(box.state),
                               std::move(box.style_runs)});
  }
  // take_removed finds its entries by binary search on the hash.
  std::sort(m_removed_lines.begin(), m_removed_lines.end(),
            [](const RemovedLine& a, const RemovedLine& b) { return a.hash < b.hash; });
  std::vector<loom::text::LineBox> boxes;
  boxes.reserve(m_line_boxes.size() - replaced.size() + part.size());
  std::move(m_line_boxes.begin(), m_line_boxes.begin() + static_cast<std::ptrdiff_t>(*first), std::back_inserter(boxes));
  std::move(part.begin(), part.end(), std::back_inserter(boxes));
  for (std::size_t b = *last + 1; b < m_line_boxes.size(); ++b) {
    // Lines after the edit keep their shaped state and just shift by the change in length.
    m_line_boxes[b].utf8_ix = m_line_boxes[b].utf8_ix - edit.old_end + edit.new_end;
    boxes.push_back(std::move(m_line_boxes[b]));
  }
  m_line_boxes = std::move(boxes);
  return true;
}

void TextInputRenderer::layout_text(TextInputHost& host) {
  if (m_layout_valid) return;
  const TextInputConfig& cfg = config();
  // Masked input without a mask function is laid out as its own text; its text is still kept out
  // of the log below.
  bool masking = cfg.masked && cfg.mask;
  bool plain = !masking && !shows_placeholder();
  // Line boxes are immutable and shared: the lines an edit did not touch
  // keep theirs, so a keystroke in a long text lays out one paragraph.
  bool reusable = plain && m_boxes_current && m_boxes_wrap_width == wrap_width &&
                  m_boxes_layout_key == host.layout_key() && !m_edits_since_layout_unknown;
  bool done = false;
  if (reusable && !m_edit_since_layout) {
    m_layout_size_changed = false;
    done = true;
  } else if (reusable) {
    done = relayout_edited_lines(host);
  }
  if (!done) {
    std::string display;
    if (masking) {
      display = std::string(cfg.mask(text()).view());
    } else if (shows_placeholder()) {
      display = std::string(cfg.placeholder->view());
    } else {
      display = text();
      if (!cfg.masked) XLOG_DEBUG(kTextTarget, "text={}", display);
    }
    // Recovered lines would carry the wrap width and style of an older layout, so a full layout
    // forgets them.
    m_removed_lines.clear();
    m_removed_text.clear();
    TextLayout layout = host.layout(display, wrap_width);
    m_layout_size_changed = !same_sizes(layout.line_boxes, m_line_boxes);
    m_line_height = layout.line_height;
    m_line_boxes = std::move(layout.line_boxes);
  }
  XLOG_DEBUG(kTextTarget, "line_boxes={} boxes", m_line_boxes.size());
  m_layout_valid = true;
  // Boxes of a mask or placeholder do not match offsets in the real text, so the next layout may
  // not reuse them.
  m_boxes_current = plain;
  m_boxes_wrap_width = wrap_width;
  m_boxes_layout_key = host.layout_key();
  m_edit_since_layout.reset();
  m_edits_since_layout_unknown = false;
  m_text_before_edit = rope::Rope();
  std::size_t rows = 0;
  for (const auto& box : m_line_boxes) rows += box.state->segments.size();
  m_visual_row_count = rows;
  // A fixed row count ignores both limits. Otherwise the minimum is applied last and wins a
  // conflict: 10 rows with maximum 4 and minimum 6 give 4, then 6.
  if (cfg.rows) {
    m_visible_rows = *cfg.rows;
  } else {
    m_visible_rows = m_visual_row_count;
    if (cfg.max_rows && *cfg.max_rows < m_visible_rows) m_visible_rows = *cfg.max_rows;
    if (cfg.min_rows && *cfg.min_rows > m_visible_rows) m_visible_rows = *cfg.min_rows;
  }
  if (m_visible_rows == 0) m_visible_rows = 1;
}

std::optional<loom::text::CaretPosition> TextInputRenderer::position_of(std::size_t ix, Bias bias) const {
  // prepaint has already set the wrap width for this frame, while alignment_width holds the last
  // painted width until finish_paint.
  float width = wrap_width.value_or(alignment_width);
  return loom::text::position_in_boxes(m_line_boxes, ix, width, config().text_align, bias);
}

loom::text::PointHit TextInputRenderer::hit_test(Vec2 point) const {
  return loom::text::utf8_ix_for_point_in_boxes(m_line_boxes, {point.x, point.y}, alignment_width,
                                                config().text_align);
}

}  // namespace headless::components::text_input
