#pragma once
// SpanLayout: the shared, single-threaded cell that holds a span's layout
// state across frames. The owner of a piece of text (a code block of a
// reply, a message) keeps one so that the text element reuses it.
//
//   loom::text::SpanLayout layout = loom::text::new_span_layout();
//   layout->bounds;  // zero until prepainted

#include <cstddef>
#include <memory>
#include <string>

#include "loom/geometry/geometry.h"

namespace loom::text {

struct SpanLayoutState {
  // The prepainted bounds; zero before the first prepaint.
  geometry::Bounds<geometry::Pixels> bounds {};
  std::size_t line_box_count { 0 };
  // "SpanLayout { bounds: ..., line_box_count: 0 }"
  std::string debug() const;
};

using SpanLayout = std::shared_ptr<SpanLayoutState>;

// A fresh, empty cell with one holder.
inline SpanLayout new_span_layout() { return std::make_shared<SpanLayoutState>(); }

}  // namespace loom::text
