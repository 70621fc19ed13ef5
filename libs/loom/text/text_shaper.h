#pragma once
// The shaper: one piece of styled text into one LineBox per paragraph (text
// between "\n"s), each with its merged font runs laid out through the
// window's line cache and its merged style runs kept for painting.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/text/line_box_state.h"
#include "loom/text/text_system.h"
#include "xstd/shared_string.h"

namespace loom::text {

class WindowTextSystem;

struct LineStyleRun {
  std::size_t len { 0 };
  color::Hsla color {};
  std::optional<color::Hsla> background_color {};
  std::optional<style::UnderlineStyle> underline {};
  std::optional<style::StrikethroughStyle> strikethrough {};
  friend bool operator==(const LineStyleRun&, const LineStyleRun&) = default;
};

struct LineBox {
  std::shared_ptr<const LineBoxState> state;
  std::size_t utf8_ix { 0 };
  std::vector<LineStyleRun> style_runs {};

  std::size_t len() const { return state->line.len; }
  // LineBox { len: 5, segment_len: 1, utf8_ix: 0, size: ... }
  std::string debug() const;
};

struct ShapeOptions {
  geometry::Pixels line_height {};  // for empty paragraphs
  std::optional<float> wrap_width {};
  std::optional<std::size_t> line_clamp {};  // visual lines across all paragraphs
  std::optional<style::OverflowWrap> overflow_wrap {};
  // Inline child elements with their measured sizes, in increasing order
  // of their indices in the whole text; each paragraph is handed its own.
  const SpanElementLayouts* inline_elements { nullptr };
};

std::vector<LineBox> layout_line_boxes(WindowTextSystem& window_text, const xstd::SharedString& text,
                                       const std::vector<LineRun>& runs, const ShapeOptions& options);

}  // namespace loom::text
