#pragma once
// What the text area and the text field add to the common handlers: paste
// (the field joins lines with blanks), line breaks on the three Enter
// actions, and vertical movement by visual rows at the preferred x.

#include <cstdint>
#include <optional>
#include <string>

#include "headless/components/text_input/xaction.h"
#include "headless/components/text_input/xrenderer.h"

namespace headless::components::text_area {

using text_input::TextInputHost;
using text_input::TextInputRenderer;

struct LineBreakFlags {
  bool new_line_on_enter { true };
  bool new_line_on_secondary_enter { true };
  bool new_line_on_shift_enter { true };
};

enum class EnterKind : std::uint8_t { Enter, ShiftEnter, SecondaryEnter };

using text_input::xaction::clipboard_text;
using text_input::xaction::single_line;

// The field's paste: line breaks become blanks.
void text_field_paste(TextInputRenderer& input, TextInputHost& host);
// The area's paste: the text as it is.
void text_area_paste(TextInputRenderer& input, TextInputHost& host);
void enter(EnterKind kind, const LineBreakFlags& flags, TextInputRenderer& input, TextInputHost& host);

// The viewport's height in lines, truncated; NaN gives 0, and the result
// saturates at the 64-bit signed range.
std::int64_t page_row_count(const TextInputRenderer& input);
// The target of a move by `rows` visual rows from `ix` at the preferred x,
// or none without a line box holding `ix`.
std::optional<std::size_t> compute_text_cursor_utf8_ix(const TextInputRenderer& input, std::size_t ix,
                                                        float preferred_x, std::int64_t rows);
// Up, Down, PageUp, PageDown: from the selection's anchor or the cursor.
void move_rows(std::int64_t rows, TextInputRenderer& input, TextInputHost& host);
// SelectUp, SelectDown.
void select_rows(std::int64_t rows, TextInputRenderer& input, TextInputHost& host);

}  // namespace headless::components::text_area
