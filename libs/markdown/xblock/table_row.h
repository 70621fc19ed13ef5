#pragma once
// Splitting pipe-table rows into cells.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/event.h"

namespace markdown::xblock {

// The first `limit` cells of a row, as [start, end) offsets into `row` with
// the surrounding whitespace trimmed. A leading and a trailing pipe are
// optional; an escaped pipe does not split.
void split_row(std::string_view row, std::vector<std::pair<std::size_t, std::size_t>>& cells,
               std::size_t limit = SIZE_MAX);
std::size_t count_row_cells(std::string_view row);

// A delimiter row such as "| :-- | :-: | --: |"; fills one alignment per cell.
bool parse_delimiter_row(std::string_view row, std::vector<Alignment>& alignments);

}  // namespace markdown::xblock
