#include "headless/components/rich_text/rich_text/xmarkdown/resume_point.h"

#include <algorithm>
#include <cstring>

namespace headless::components::rich_text::rich_text::xmarkdown {

namespace {

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// A first line that may open a metadata block, which may close at any
// later line: until then the whole text is converted again.
bool opens_metadata(std::string_view source) {
  std::size_t end = 0;
  while (end < source.size() && !is_line_break(source[end])) ++end;
  std::string_view line = source.substr(0, end);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line == "---" || line == "+++";
}

// Whether `lines` whole lines from `start` on, each with its line break and
// one byte more (the LF of a CR LF), lie before `same`.
bool lines_shared(std::string_view source, std::size_t start, std::size_t same, int lines) {
  std::size_t at = start;
  for (int i = 0; i < lines; ++i) {
    while (at < same && !is_line_break(source[at])) ++at;
    if (at + 1 >= same) return false;
    if (source[at] == '\r' && source[at + 1] == '\n') ++at;
    ++at;
  }
  return true;
}

// Whether the line before the one starting at `line_start` is blank.
bool after_blank_line(std::string_view source, std::size_t line_start) {
  if (line_start == 0) return true;
  std::size_t at = line_start - 1;  // the line break before
  if (at > 0 && source[at] == '\n' && source[at - 1] == '\r') --at;
  while (at > 0 && (source[at - 1] == ' ' || source[at - 1] == '\t')) --at;
  return at == 0 || is_line_break(source[at - 1]);
}

}  // namespace

std::size_t common_prefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  constexpr std::size_t kChunk = 4096;
  std::size_t at = 0;
  while (at + kChunk <= n && std::memcmp(a.data() + at, b.data() + at, kChunk) == 0) at += kChunk;
  while (at < n && a[at] == b[at]) ++at;
  return at;
}

std::optional<ResumePoint> resume_point(std::string_view previous_source, const markdown::ResumePoints& previous,
                                        std::string_view source) {
  const auto& blocks = previous.blocks;
  if (!previous.usable || blocks.size() < 2) return std::nullopt;
  if (opens_metadata(source) && blocks.front().kind != markdown::StartKind::Metadata) return std::nullopt;
  const std::size_t same = common_prefix(previous_source, source);
  for (std::size_t i = blocks.size() - 1; i >= 1; --i) {
    const std::size_t start = blocks[i].utf8_ix;
    if (start >= same) continue;
    // A paragraph that follows a definition list may join it as a term.
    if (blocks[i - 1].kind == markdown::StartKind::DefinitionList) continue;
    // The block's first line and its line break (both bytes of a CR LF)
    // stand in both texts; for a table also its delimiter row, without
    // which its head line would go on the paragraph before.
    if (!lines_shared(previous_source, start, same, blocks[i].kind == markdown::StartKind::Table ? 2 : 1)) continue;
    std::size_t from = start;
    while (from > 0 && (previous_source[from - 1] == ' ' || previous_source[from - 1] == '\t')) --from;
    if (from > 0 && !is_line_break(previous_source[from - 1])) continue;
    // A table's head line that went on from a paragraph may read otherwise
    // on its own (indented, or as a list item that could not interrupt the
    // paragraph): only a table after a blank line starts afresh.
    if (blocks[i].kind == markdown::StartKind::Table && !after_blank_line(previous_source, from)) continue;
    return ResumePoint {i, from};
  }
  return std::nullopt;
}

}  // namespace headless::components::rich_text::rich_text::xmarkdown
