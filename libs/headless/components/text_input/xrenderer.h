#pragma once
// TextInputRenderer: the persistent state of one text input (field or
// area) and its editing model. Every change of the text goes through
// `replace_text_in_range`: range resolution, validation, the undo record,
// the swap of a rope clone, cursor after the inserted text, layout, input
// callbacks, blink and redraw. Positions are UTF-8 byte offsets, at the
// platform's text-input boundary too.
//
//   TextInputRenderer input(clock);
//   input.replace_config(config);                  // every frame
//   input.replace_text_in_range(std::nullopt, "typed", host);

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless/components/defaultable.h"
#include "headless/components/text_input/text_input_config.h"
#include "headless/components/text_input/text_input_host.h"
#include "loom/components/scroll_handle.h"
#include "loom/element/any_element.h"
#include "loom/entity/any_entity.h"
#include "loom/entity/entity_id.h"
#include "loom/focus/focus_handle.h"
#include "rope/rope.h"
#include "text/text_cursor/text_cursor_state.h"
#include "text/text_selection/text_selection_state.h"
#include "xstd-history/history_manager.h"
#include "xstd/string_utf.h"

namespace loom::components {
class Div;
}
namespace loom::window {
class Window;
}
namespace loom::app {
class App;
}

namespace headless::components::text_input {

// Half-open byte ranges of the UTF-8 text.
using xstd::string_utf::OffsetRange;

struct Vec2 {
  float x { 0 };
  float y { 0 };
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

class TextInputRenderer {
 public:
  explicit TextInputRenderer(xstd_history::HistoryManager::Clock clock,
                             std::shared_ptr<text::text_cursor::TextCursorState> cursor =
                                 std::make_shared<text::text_cursor::TextCursorState>(),
                             std::shared_ptr<text::text_selection::TextSelectionState> selection =
                                 std::make_shared<text::text_selection::TextSelectionState>());

  // ---- Configuration
  // The first one also builds the text from its default value.
  void replace_config(TextInputConfig config);
  const TextInputConfig& config() const { return m_config.get(); }
  TextInputConfig& config() { return m_config.get(); }
  const rope::Rope& rope() const { return m_text.get(); }
  // Replaces the whole text (no history, no callbacks); the owner resets
  // the cursor and the selection after it.
  void set_rope(rope::Rope text);
  // Empties the text (no history, no callbacks now): the cursor at the
  // start, no selection, scrolled to the top; the next paint lays it out
  // and runs the input callbacks, as a first paint does.
  void clear_text();
  std::string text() const { return rope().to_string(); }
  bool shows_placeholder() const;

  // ---- The edit operation and its IME form
  void replace_text_in_range(std::optional<OffsetRange> range, std::string_view new_text, TextInputHost& host);
  // The same edit without its log lines: undo and redo replay through it.
  void replace_utf8_range(std::optional<OffsetRange> range_utf8, std::string_view new_text, TextInputHost& host);
  // A composition step: the new text becomes the marked text and `selected`
  // (bytes of the new text) the selection; the cursor stays where the
  // composition began.
  void replace_and_mark_text_in_range(std::optional<OffsetRange> range, std::string_view new_text,
                                      std::optional<OffsetRange> selected, TextInputHost& host);
  // The text of a range, clamped to the text; `adjusted` gets the range
  // used.
  std::string text_in_range(OffsetRange range, OffsetRange* adjusted = nullptr) const;
  // Resolution of an edit's range: given, else marked, else the selection,
  // else empty at the cursor.
  OffsetRange resolve_range(std::optional<OffsetRange> range_utf8) const;
  const std::optional<OffsetRange>& marked_range() const { return m_marked_range; }
  void clear_composition() { m_marked_range.reset(); }

  void undo(TextInputHost& host);
  void redo(TextInputHost& host);
  const xstd_history::HistoryManager& history() const { return m_history; }

  // ---- Cursor and selection
  std::size_t cursor() const { return m_cursor->utf8_ix; }
  loom::text::Bias bias() const { return m_cursor->bias; }
  void set_bias(loom::text::Bias bias) { m_cursor->bias = bias; }
  // Cursor at the offset with bias Left, blink restarted, no selection.
  void move_to(std::size_t ix, TextInputHost& host);
  // Moves the selection's head (anchoring a new one at the cursor) and the
  // cursor to the offset.
  void select_to(std::size_t ix);
  void select_range(std::size_t start, std::size_t end);
  void clear_selection();
  std::optional<OffsetRange> selected_range() const;
  // The end that stays when the selection moves.
  std::optional<std::size_t> selection_anchor() const;
  // Puts the cursor without touching selection, bias or blink.
  void place_cursor(std::size_t ix) { m_cursor->place(rope().clip(ix)); }
  const std::shared_ptr<text::text_cursor::TextCursorState>& cursor_state() const { return m_cursor; }
  const std::shared_ptr<text::text_selection::TextSelectionState>& selection_state() const { return m_selection; }

  // ---- Text queries
  std::size_t line_start() const;
  std::size_t line_end() const;
  std::size_t next_grapheme(std::size_t ix) const { return rope().next_grapheme_boundary(ix); }
  std::size_t prev_grapheme(std::size_t ix) const { return rope().prev_grapheme_boundary(ix); }
  std::size_t word_end_after(std::size_t ix) const;
  std::size_t word_start_before(std::size_t ix) const;
  std::size_t skip_non_word_after(std::size_t ix) const;
  std::size_t skip_non_word_before(std::size_t ix) const;
  // The range a double click at the offset selects.
  OffsetRange word_range_at(std::size_t ix) const;

  // ---- Layout
  // Lays the display text out unless done since the last paint.
  void layout_text(TextInputHost& host);
  void invalidate_layout() { m_layout_valid = false; }
  // Lays everything out again at the next layout, even unchanged lines.
  void discard_line_boxes() { m_boxes_current = false; }
  const std::vector<loom::text::LineBox>& line_boxes() const { return m_line_boxes; }
  float line_height() const { return m_line_height; }
  std::size_t visual_row_count() const { return m_visual_row_count; }
  std::size_t visible_rows() const { return m_visible_rows; }
  bool layout_size_changed() const { return m_layout_size_changed; }
  void clear_layout_size_changed() { m_layout_size_changed = false; }
  // The caret of an offset relative to the text's top-left corner, with the
  // configured alignment and as alignment width the wrap width, else the
  // last painted width.
  std::optional<loom::text::CaretPosition> position_of(std::size_t ix, loom::text::Bias bias) const;
  // The offset under a point relative to the text's top-left corner.
  loom::text::PointHit hit_test(Vec2 point) const;

  // ---- Element geometry (set by the element)
  std::optional<float> wrap_width;
  Vec2 viewport_size;
  Vec2 scroll_size;
  Vec2 scroll_offset;  // zero or negative
  Vec2 text_origin;
  float alignment_width { 0 };
  float element_height { 0 };
  OffsetRange visible_range;  // visual rows in view, end exclusive
  bool initialized { false };
  bool was_focused { false };

  // ---- Element parts (set by the text field and its element)
  // The renderer is the view of its input: its render builds the input's
  // div (text_input_div.cpp), so notifying it redraws the input.
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
  loom::entity::WeakEntity<TextInputRenderer> self;
  std::optional<loom::focus::FocusHandle> focus_handle;
  loom::components::ScrollHandle scroll_handle;
  // Adds the builder's own handlers to the input's div (paste, and for an
  // area line breaks and vertical moves), after the common ones.
  std::function<void(loom::components::Div&, loom::window::Window&, loom::app::App&)> extend_element;
  // The text style the input is drawn in, taken at layout request, so that
  // an edit made by an action lays out in the same fonts.
  std::optional<loom::style::TextStyle> element_text_style;
  float element_rem_size { 16 };
  // Moves on whenever the two above change: the layout key of the window's host.
  std::uint64_t element_style_epoch { 0 };
  // The style made by the div's style steps (padding is read from it).
  loom::style::StyleRefinement element_style;

 private:
  // The common start of both edits: range, candidate, validation, record
  // and swap. None when the input is disabled or the candidate rejected.
  struct AppliedEdit {
    OffsetRange range;
    std::string inserted;
  };
  std::optional<AppliedEdit> apply_edit(std::optional<OffsetRange> range_utf8, std::string_view new_text);
  void run_edit_pipeline_end(TextInputHost& host);
  void note_edit(std::size_t start, std::size_t old_end, std::size_t new_end);
  // Lays out only the lines an edit touched; false when it cannot.
  bool relayout_edited_lines(TextInputHost& host);
  text::text_selection::TextPosition text_position(std::size_t ix) const;

  std::optional<OffsetRange> m_marked_range;
  Defaultable<TextInputConfig> m_config;
  Defaultable<rope::Rope> m_text;
  xstd_history::HistoryManager m_history;
  std::shared_ptr<text::text_cursor::TextCursorState> m_cursor;
  std::shared_ptr<text::text_selection::TextSelectionState> m_selection;
  std::size_t m_visual_row_count { 0 };
  std::size_t m_visible_rows { 1 };
  std::vector<loom::text::LineBox> m_line_boxes;
  float m_line_height { 0 };
  bool m_layout_size_changed { false };
  bool m_layout_valid { false };
  // The line boxes are those of the text itself (not a mask or the
  // placeholder) under this wrap width and layout key, but for the edit
  // made since.
  struct TextEdit {
    std::size_t start { 0 }, old_end { 0 }, new_end { 0 };
  };
  bool m_boxes_current { false };
  std::optional<float> m_boxes_wrap_width;
  std::uint64_t m_boxes_layout_key { 0 };
  std::optional<TextEdit> m_edit_since_layout;
  bool m_edits_since_layout_unknown { false };
  rope::Rope m_text_before_edit;
  // The lines the last edit removed, by their text: undoing a large cut
  // gets them back without shaping.
  struct RemovedLine {
    std::size_t hash { 0 };
    std::string_view text;  // into m_removed_text
    std::shared_ptr<const loom::text::LineBoxState> state;
    std::vector<loom::text::LineStyleRun> style_runs;
  };
  std::string m_removed_text;
  std::vector<RemovedLine> m_removed_lines;  // by hash
};

}  // namespace headless::components::text_input
