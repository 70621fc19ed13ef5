#pragma once
// SpanLayout: the shared, single-threaded cell that holds a span's layout
// state across frames. The owner of a piece of text (a code block of a
// reply, a message) keeps one so that the text element reuses it.
//
//   loom::text::SpanLayout layout = loom::text::new_span_layout();
//   layout->bounds;  // zero until prepainted

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/style/text_style.h"
#include "loom/text/text_shaper.h"
#include "xstd/shared_string.h"

namespace loom::text {

struct SpanLayoutState {
  // The inline children's places, each relative to its own line box.
  std::optional<SpanElementLayouts> element_layouts {};
  // The children's indices and sizes as they were measured.
  std::optional<SpanElementLayouts> measured_children {};
  std::optional<xstd::SharedString> ellipsis {};
  bool wrapped { false };
  std::optional<float> wrap_width {};
  std::vector<LineBox> line_boxes {};
  // What the lines were shaped from: a cell kept while its text or runs
  // change (a restyled code block) is shaped again.
  xstd::SharedString measured_text {};
  std::vector<LineRun> measured_runs {};
  bool measured { false };
  geometry::Size<geometry::Pixels> measured_size {};
  bool min_content { false };  // the last measurement was at min-content width
  bool prepainted { false };
  // The prepainted bounds; zero before the first prepaint.
  geometry::Bounds<geometry::Pixels> bounds {};
  geometry::Pixels line_height {};
  style::TextAlign text_align { style::TextAlign::Left };
  std::optional<style::TextOverflow::Kind> overflow {};
  // What the text's owner derives from the text and keeps beside its
  // layout (a code block's highlighted runs); the span never reads it.
  std::any owner_cache {};
  // The shaped measurement the last one displaced: flex asks for a content
  // size before the width it settles on every frame, so both come back
  // without shaping again.
  std::shared_ptr<SpanLayoutState> displaced {};
  // "SpanLayout { bounds: ..., line_box_count: 0 }"
  std::string debug() const;
};

using SpanLayout = std::shared_ptr<SpanLayoutState>;

// A fresh, empty cell with one holder.
inline SpanLayout new_span_layout() { return std::make_shared<SpanLayoutState>(); }

// The prepainted bounds, or zero when not prepainted.
inline geometry::Bounds<geometry::Pixels> span_layout_bounds(const SpanLayoutState& state) {
  return state.prepainted ? state.bounds : geometry::Bounds<geometry::Pixels> {};
}

}  // namespace loom::text
