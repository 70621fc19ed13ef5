#pragma once
// TextSelectionState: a text selection shared between the editing model
// (range, direction, dragging), the owning element (the cached window
// positions of both ends and the visible row rectangles) and the element
// that paints its outline.

#include <cstddef>
#include <optional>
#include <vector>

#include "color/color.h"
#include "loom/style/text_style.h"

namespace text::text_selection {

// A UTF-8 offset with the point where painting put it: window pixels of the
// top of its row, and the row's height.
struct TextPosition {
  std::size_t utf8_ix { 0 };
  float x { 0 };
  float y { 0 };
  float height { 0 };
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct SelectionRange {
  TextPosition start;
  TextPosition end;
  friend bool operator==(const SelectionRange&, const SelectionRange&) = default;
};

// One visible visual line the selection touches, window pixels.
struct SelectionRow {
  float width { 0 };
  float height { 0 };
  float left { 0 };
  float top { 0 };
  friend bool operator==(const SelectionRow&, const SelectionRow&) = default;
};

// #0044ff2d.
color::Hsla default_selection_color();

struct TextSelectionState {
  std::optional<SelectionRange> range;  // start never after end; may be empty
  std::vector<SelectionRow> selection_rows;
  color::Hsla color { default_selection_color() };
  bool reversed { false };   // the anchor is `end` and the head `start`
  bool selecting { false };  // a mouse button that began a selection is held
  loom::style::TextAlign text_align { loom::style::TextAlign::Left };
};

}  // namespace text::text_selection
