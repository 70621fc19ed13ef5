/*
 * Splits text at each "\n" and lays out one LineBox per paragraph until the line clamp is used up.
 * layout_line_boxes feeds a Shaper the paragraphs, and take hands over the boxes at the end.
 * Paragraphs must come in text order, because the cursor into the runs, the byte position and the
 * count of visual lines carry over from one to the next. Paragraphs with text go through the
 * window's line cache, while empty ones get a state built on the spot.
 */
#include "loom/text/text_shaper.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "loom/text/window_text_system.h"
#include "xlog/xlog.h"

namespace loom::text {

namespace {

constexpr const char* kShaperTarget = "loom::text_system::text_shaper";

class Shaper {
 public:
  // Keeps references to the runs and options, so both must outlive the Shaper. No clamp becomes
  // the largest size_t, and an empty run list starts with the cursor already past its end.
  Shaper(WindowTextSystem& window_text, const std::vector<LineRun>& runs, const ShapeOptions& options)
      : m_window_text(window_text),
        m_runs(runs),
        m_options(options),
        m_max_lines(options.line_clamp.value_or(std::numeric_limits<std::size_t>::max())),
        m_remaining(runs.empty() ? 0 : runs.front().len) {}

  void paragraph(std::size_t offset, const xstd::SharedString& text) {
    // The line count never falls, so once the clamp is reached every later paragraph stops here
    // too and the stale run cursor is not read again.
    if (m_lines_so_far >= m_max_lines) return;
    std::vector<LineLayoutRun> font_runs;
    std::vector<LineStyleRun> style_runs;
    std::size_t start = m_byte_pos;
    std::size_t end = start + text.view().size();
    while (start < end && m_run < m_runs.size()) {
      const LineRun& run = m_runs[m_run];
      std::size_t take = std::min(m_remaining, end - start);
      // Fonts and decorations merge separately: 2 red bytes followed by 3 blue ones in the same
      // font give one font run of 5 and two style runs, so a change of colour does not split the
      // font run.
      if (!font_runs.empty() && font_runs.back().font_id == run.font_id &&
          font_runs.back().font_size == run.font_size.value && font_runs.back().line_height == run.line_height.value) {
        font_runs.back().len += take;
      } else {
        font_runs.push_back({take, run.font_id, run.font_size.value, run.line_height.value});
      }
      if (!style_runs.empty() && style_runs.back().color == run.color &&
          style_runs.back().background_color == run.background_color && style_runs.back().underline == run.underline &&
          style_runs.back().strikethrough == run.strikethrough) {
        style_runs.back().len += take;
      } else {
        style_runs.push_back({take, run.color, run.background_color, run.underline, run.strikethrough});
      }
      consume(take);
      start += take;
    }
    // This paragraph's own elements, at its own indices; one at the line
    // feed's index ends the paragraph before it.
    SpanElementLayouts own;
    if (m_options.inline_elements) {
      for (SpanElementLayout element : *m_options.inline_elements) {
        // For "ab\ncd", an element at 2 stays with "ab" at its end, and one at 3 becomes index 0
        // of "cd".
        if (element.utf8_ix < offset || element.utf8_ix > offset + text.view().size()) continue;
        element.utf8_ix -= offset;
        own.push_back(element);
      }
    }
    std::shared_ptr<const LineBoxState> state;
    if (!text.view().empty()) {
      // The lines left count only under a clamp: unclamped, a paragraph's
      // key is its own text, shared by its copies and kept when the lines
      // above it change.
      const std::optional<std::size_t> lines_left =
          m_options.line_clamp ? std::optional(m_max_lines - m_lines_so_far) : std::nullopt;
      // The early return at the top keeps the subtraction for lines_left from wrapping: with a
      // clamp of 3 and 2 lines used, this paragraph is given 1.
      state = m_window_text.line_cache().line_box_state(text, font_runs, own.empty() ? nullptr : &own,
                                                        m_options.wrap_width, lines_left, m_options.overflow_wrap);
    } else {
      auto empty = std::make_shared<LineBoxState>();
      float height = m_options.line_height.value;
      if (!own.empty()) {
        // In a row from x 0.
        SpanElementLayouts placed = std::move(own);
        float x = 0;
        // Widths 10 and 20 put the elements at x 0 and 10; the tallest one can raise the line
        // above the default height.
        for (auto& element : placed) {
          element.bounds.origin.x = geometry::Pixels(x);
          x += element.bounds.size.width.value;
          height = std::max(height, element.bounds.size.height.value);
        }
        empty->span_element_layouts = std::move(placed);
      }
      // One segment even without text, so a blank line uses up one line of the clamp.
      empty->segments.push_back({{}, 0, 0, height, 0, 0});
      empty->size = {geometry::Pixels(0), geometry::Pixels(height)};
      state = std::move(empty);
    }
    XLOG_DEBUG(kShaperTarget, "line_style_runs={} runs, line_box_state={} segments", style_runs.size(),
               state->segments.size());
    // Counted before state is moved into the box below.
    m_lines_so_far += state->segments.size();
    m_out.push_back({std::move(state), offset, std::move(style_runs)});
    // Steps over the "\n", which keeps m_byte_pos equal to the offset of the next paragraph.
    m_byte_pos = end + 1;
    // The "\n" belongs to the current run.
    if (m_run < m_runs.size()) consume(1);
  }

  std::vector<LineBox> take() { return std::move(m_out); }

 private:
  void consume(std::size_t n) {
    // Using up a run steps to the next at once: with runs of 3 and 4 bytes, consume(3) leaves
    // m_run at 1 and m_remaining at 4.
    if (n >= m_remaining) {
      ++m_run;
      m_remaining = m_run < m_runs.size() ? m_runs[m_run].len : 0;
    } else {
      m_remaining -= n;
    }
  }

  WindowTextSystem& m_window_text;
  const std::vector<LineRun>& m_runs;
  const ShapeOptions& m_options;
  std::size_t m_max_lines;
  std::size_t m_lines_so_far { 0 };
  std::size_t m_run { 0 };
  std::size_t m_remaining;
  std::size_t m_byte_pos { 0 };
  std::vector<LineBox> m_out;
};

}  // namespace

// Needs state to be set; a default-constructed LineBox holds null there.
std::string LineBox::debug() const {
  return fmt::format("LineBox {{ len: {}, segment_len: {}, utf8_ix: {}, size: Size {{ {} × {} }} }}", len(),
                     state->segments.size(), utf8_ix, state->size.width.fmt_debug(), state->size.height.fmt_debug());
}

std::vector<LineBox> layout_line_boxes(WindowTextSystem& window_text, const xstd::SharedString& text,
                                       const std::vector<LineRun>& runs, const ShapeOptions& options) {
  Shaper shaper(window_text, runs, options);
  std::string_view all = text.view();
  if (all.find('\n') == std::string_view::npos) {
    shaper.paragraph(0, text);  // one paragraph: no copy
    return shaper.take();
  }
  std::size_t offset = 0;
  while (true) {
    std::size_t newline = all.find('\n', offset);
    std::size_t end = newline == std::string_view::npos ? all.size() : newline;
    shaper.paragraph(offset, xstd::SharedString(all.substr(offset, end - offset)));
    // Tested after the paragraph is laid out, so text ending in "\n" gets a last, empty one: "a\n"
    // yields "a" and "".
    if (newline == std::string_view::npos) break;
    offset = newline + 1;
  }
  return shaper.take();
}

}  // namespace loom::text
