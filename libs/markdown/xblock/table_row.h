#pragma once
// Splitting pipe-table rows into cells.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "markdown/event.h"

namespace markdown::xblock {

// A row's cells one at a time, as [start, end) offsets into the row with the
// surrounding whitespace trimmed. A leading and a trailing pipe are
// optional; an escaped pipe does not split. Nothing is stored, so a row of
// very many cells costs no memory.
class RowCells {
 public:
  RowCells() = default;
  explicit RowCells(std::string_view row);
  // The next cell, or false past the last one.
  bool next(std::size_t& start, std::size_t& end);

 private:
  std::string_view m_row;
  std::size_t m_pos { 0 };
  std::size_t m_end { 0 };
  bool m_nonblank { false };
  bool m_any { false };
  bool m_done { true };
};

std::size_t count_row_cells(std::string_view row);

// A delimiter row such as "| :-- | :-: | --: |"; fills one alignment per cell.
bool parse_delimiter_row(std::string_view row, std::vector<Alignment>& alignments);

}  // namespace markdown::xblock
