#include "markdown/xblock/table_row.h"

namespace markdown::xblock {

namespace {

// Blanks around cells and rows: a vertical tab and a form feed count too.
bool is_cell_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

}  // namespace

RowCells::RowCells(std::string_view row) : m_row(row), m_end(row.size()), m_done(false) {
  std::size_t begin = 0;
  while (begin < m_end && is_cell_blank(row[begin])) ++begin;
  while (m_end > begin && is_cell_blank(row[m_end - 1])) --m_end;
  if (begin < m_end && row[begin] == '|') ++begin;
  if (m_end > begin && row[m_end - 1] == '|' && !(m_end - 1 > begin && row[m_end - 2] == '\\')) --m_end;
  m_pos = begin;
  m_nonblank = begin < m_end;
}

bool RowCells::next(std::size_t& start, std::size_t& end) {
  if (m_done) return false;
  std::size_t from = m_pos;
  std::size_t to = m_end;
  for (std::size_t i = m_pos; i < m_end; ++i) {
    // A backslash escapes the pipe after it, even one itself escaped ("\\|" keeps
    // its pipe in the cell), as GitHub reads a row.
    if (m_row[i] == '\\' && i + 1 < m_end && m_row[i + 1] == '|') {
      ++i;
      continue;
    }
    if (m_row[i] == '|') {
      to = i;
      m_pos = i + 1;
      break;
    }
  }
  if (to == m_end) {
    // The last cell; a blank row still has one (empty) cell.
    m_done = true;
    if (!m_nonblank && m_any) return false;
  }
  while (from < to && is_cell_blank(m_row[from])) ++from;
  while (to > from && is_cell_blank(m_row[to - 1])) --to;
  m_any = true;
  start = from;
  end = to;
  return true;
}

namespace {

// Calls `cell(a, b)` for each cell in order until it returns false.
template <typename Cell>
void for_each_cell(std::string_view row, Cell cell) {
  RowCells cells(row);
  std::size_t a = 0;
  std::size_t b = 0;
  while (cells.next(a, b) && cell(a, b)) {}
}

}  // namespace

std::size_t count_row_cells(std::string_view row) {
  std::size_t count = 0;
  for_each_cell(row, [&](std::size_t, std::size_t) { return ++count, true; });
  return count;
}

bool parse_delimiter_row(std::string_view row, std::vector<Alignment>& alignments) {
  alignments.clear();
  bool ok = true;
  for_each_cell(row, [&](std::size_t a, std::size_t b) {
    std::string_view cell = row.substr(a, b - a);
    ok = !cell.empty();
    if (!ok) return false;
    bool left = cell.front() == ':';
    bool right = cell.back() == ':' && cell.size() > (left ? 1u : 0u);
    std::string_view dashes = cell.substr(left ? 1 : 0, cell.size() - (left ? 1 : 0) - (right ? 1 : 0));
    ok = !dashes.empty() && dashes.find_first_not_of('-') == std::string_view::npos;
    if (!ok) return false;
    alignments.push_back(left && right ? Alignment::Center : left ? Alignment::Left : right ? Alignment::Right : Alignment::None);
    return true;
  });
  return ok && !alignments.empty();
}

}  // namespace markdown::xblock
