#include "rope/rope.h"

#include <algorithm>
#include <vector>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace rope {

namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Pieces of at most kMaxChunk bytes, about equal in size, cut between
// characters.
std::vector<Chunk> make_chunks(std::string_view text) {
  std::vector<Chunk> chunks;
  if (text.empty()) return chunks;
  std::size_t count = (text.size() + Rope::kMaxChunk - 1) / Rope::kMaxChunk;
  std::size_t target = (text.size() + count - 1) / count;
  chunks.reserve(count + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = std::min(text.size(), pos + target);
    while (end < text.size() && end > pos && is_continuation(text[end])) --end;
    if (end == pos) {  // a target shorter than one character
      end = pos + 1;
      while (end < text.size() && is_continuation(text[end])) ++end;
    }
    std::string_view piece = text.substr(pos, end - pos);
    chunks.push_back({std::make_shared<const std::string>(piece), summarize(piece)});
    pos = end;
  }
  return chunks;
}

// A character break iterator over UTF-8 bytes; closes both ICU objects.
class GraphemeBreaks {
 public:
  explicit GraphemeBreaks(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    m_text = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    m_breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_SUCCESS(status)) ubrk_setUText(m_breaks, m_text, &status);
    if (U_FAILURE(status)) xstd::panic("grapheme break iterator could not be opened");
  }
  ~GraphemeBreaks() {
    ubrk_close(m_breaks);
    utext_close(m_text);
  }
  GraphemeBreaks(const GraphemeBreaks&) = delete;
  GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

  // UBRK_DONE when there is none.
  std::int32_t following(std::size_t offset) { return ubrk_following(m_breaks, static_cast<std::int32_t>(offset)); }
  std::int32_t preceding(std::size_t offset) { return ubrk_preceding(m_breaks, static_cast<std::int32_t>(offset)); }

 private:
  UText* m_text { nullptr };
  UBreakIterator* m_breaks { nullptr };
};

// Context taken before an offset for the break rules that look back
// (regional-indicator pairs, emoji sequences); grown when it proves short.
constexpr std::size_t kGraphemeContext = 256;

}  // namespace

TextSummary summarize(std::string_view text) {
  // Branch-free counts, so the compiler can vectorise the loop: every lead
  // byte starts one character, four-byte ones take a second UTF-16 unit.
  std::size_t leads = 0;
  std::size_t fours = 0;
  std::size_t lines = 0;
  for (char byte : text) {
    auto b = static_cast<unsigned char>(byte);
    leads += (b & 0xC0) != 0x80;
    fours += b >= 0xF0;
    lines += b == '\n';
  }
  return {text.size(), leads + fours, lines};
}

Rope::Rope(std::string_view text) {
  std::string valid;
  if (!xstd::string_utf::is_valid_utf8(text)) {
    valid = xstd::string_utf::to_valid_utf8(text);
    text = valid;
  }
  m_tree = Tree::from_items(make_chunks(text));
}

std::size_t Rope::decode(std::string_view text, std::size_t at, char32_t& c) {
  return xstd::string_utf::decode_char(text, at, c);
}

std::size_t Rope::char_start_before(std::string_view text, std::size_t at) {
  std::size_t start = at - 1;
  while (start > 0 && is_continuation(text[start])) --start;
  return start;
}

std::pair<std::size_t, TextSummary> Rope::chunk_at(std::size_t offset) const {
  std::size_t count = m_tree.size();
  if (count == 0) return {0, {}};
  if (offset >= size()) return {count - 1, m_tree.summary_before(count - 1)};
  return m_tree.find_first([&](const TextSummary& s) { return s.bytes > offset; });
}

Rope::ChunkAt Rope::chunk_containing(std::size_t offset) const {
  if (offset >= size()) return {{}, size()};
  auto [ix, before] = chunk_at(offset);
  return {m_tree.at(ix).view(), before.bytes};
}

std::size_t Rope::clip(std::size_t offset) const {
  if (offset >= size()) return size();
  auto [ix, before] = chunk_at(offset);
  std::string_view text = m_tree.at(ix).view();
  std::size_t local = offset - before.bytes;
  while (local < text.size() && is_continuation(text[local])) ++local;
  return before.bytes + local;
}

std::size_t Rope::floor_boundary(std::size_t offset) const {
  if (offset >= size()) return size();
  auto [ix, before] = chunk_at(offset);
  std::string_view text = m_tree.at(ix).view();
  std::size_t local = offset - before.bytes;
  while (local > 0 && is_continuation(text[local])) --local;
  return before.bytes + local;
}

void Rope::replace(std::size_t start, std::size_t end, std::string_view text) {
  std::string valid;
  if (!xstd::string_utf::is_valid_utf8(text)) {
    valid = xstd::string_utf::to_valid_utf8(text);
    text = valid;
  }
  start = clip(start);
  end = std::max(start, clip(end));
  if (m_tree.empty()) {
    m_tree = Tree::from_items(make_chunks(text));
    return;
  }
  // The chunks the range touches are rebuilt around the new text.
  std::size_t first = chunk_at(start).first;
  std::size_t last = std::max(first, chunk_at(end > start ? end - 1 : start).first);
  std::size_t count = m_tree.size();
  std::size_t first_start = m_tree.summary_before(first).bytes;
  auto chunk_bytes = [&](std::size_t ix) { return m_tree.at(ix).counts.bytes; };
  std::size_t last_end = m_tree.summary_before(last).bytes + chunk_bytes(last);
  std::size_t rebuilt = last_end - first_start - (end - start) + text.size();
  // A small result takes in a neighbour, so deletions do not leave a trail
  // of tiny chunks.
  if (rebuilt < kMaxChunk / 4) {
    if (last + 1 < count) {
      ++last;
      last_end += chunk_bytes(last);
    } else if (first > 0) {
      --first;
      first_start -= chunk_bytes(first);
    }
  }
  std::string joined;
  joined.reserve(last_end - first_start - (end - start) + text.size());
  for_each_piece(first_start, start, [&](std::string_view piece) {
    joined += piece;
    return true;
  });
  joined += text;
  for_each_piece(end, last_end, [&](std::string_view piece) {
    joined += piece;
    return true;
  });
  m_tree = m_tree.splice(first, last + 1, make_chunks(joined));
}

std::string Rope::to_string() const { return slice(0, size()); }

std::string Rope::slice(std::size_t start, std::size_t end) const {
  std::string out;
  start = clip(start);
  end = clip(end);
  if (start >= end) return out;
  out.reserve(end - start);
  for_each_piece(start, end, [&](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

std::size_t Rope::utf8_to_utf16(std::size_t offset) const {
  if (offset >= size()) return utf16_size();
  auto [ix, before] = chunk_at(offset);
  std::string_view text = m_tree.at(ix).view();
  std::size_t local = offset - before.bytes;
  while (local < text.size() && is_continuation(text[local])) ++local;  // inside a character: its end
  return before.utf16 + summarize(text.substr(0, local)).utf16;
}

std::size_t Rope::utf16_to_utf8(std::size_t offset) const {
  if (offset >= utf16_size()) return size();
  auto [ix, before] = m_tree.find_first([&](const TextSummary& s) { return s.utf16 > offset; });
  std::string_view text = m_tree.at(ix).view();
  std::size_t local = offset - before.utf16;
  std::size_t pos = 0;
  std::size_t units = 0;
  // Whole blocks that end before the offset are counted at once; the units
  // up to any byte are those of the lead bytes before it.
  constexpr std::size_t kBlock = 64;
  while (pos + kBlock <= text.size()) {
    std::size_t block = summarize(text.substr(pos, kBlock)).utf16;
    if (units + block >= local) break;
    units += block;
    pos += kBlock;
  }
  while (pos < text.size() && is_continuation(text[pos])) ++pos;  // a character counted in the block before
  // Lead bytes step the units; a unit inside a surrogate pair ends after
  // the whole character.
  while (units < local && pos < text.size()) {
    auto b = static_cast<unsigned char>(text[pos]);
    units += b >= 0xF0 ? 2 : 1;
    ++pos;
    while (pos < text.size() && is_continuation(text[pos])) ++pos;
  }
  return before.bytes + pos;
}

std::size_t Rope::line_of_offset(std::size_t offset) const {
  if (offset >= size()) return m_tree.summary().lines;
  auto [ix, before] = chunk_at(offset);
  std::string_view text = m_tree.at(ix).view().substr(0, offset - before.bytes);
  return before.lines + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::size_t Rope::line_start(std::size_t line) const {
  if (line == 0) return 0;
  if (line > m_tree.summary().lines) return size();
  auto [ix, before] = m_tree.find_first([&](const TextSummary& s) { return s.lines >= line; });
  std::string_view text = m_tree.at(ix).view();
  std::size_t wanted = line - before.lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && --wanted == 0) return before.bytes + i + 1;
  }
  xstd::panic("rope line counts out of step with the text");
}

std::size_t Rope::next_grapheme_boundary(std::size_t offset) const {
  offset = clip(offset);
  if (offset >= size()) return size();
  std::size_t back = kGraphemeContext;
  std::size_t ahead = kGraphemeContext;
  while (true) {
    std::size_t window_start = floor_boundary(offset > back ? offset - back : 0);
    std::size_t window_end = clip(offset + ahead);
    std::string window = slice(window_start, window_end);
    GraphemeBreaks breaks(window);
    std::int32_t found = breaks.following(offset - window_start);
    std::size_t boundary = found == UBRK_DONE ? window_end : window_start + static_cast<std::size_t>(found);
    // The window's end counts as a boundary for ICU; only the text's end
    // really is one.
    if (boundary < window_end || window_end == size()) return boundary;
    ahead *= 4;
  }
}

std::size_t Rope::prev_grapheme_boundary(std::size_t offset) const {
  offset = clip(offset);
  if (offset == 0) return 0;
  std::size_t back = kGraphemeContext;
  while (true) {
    std::size_t window_start = floor_boundary(offset > back ? offset - back : 0);
    std::string window = slice(window_start, offset);
    GraphemeBreaks breaks(window);
    std::int32_t found = breaks.preceding(offset - window_start);
    // Likewise the window's start: a cluster may begin before it.
    if (found != UBRK_DONE && (found > 0 || window_start == 0)) return window_start + static_cast<std::size_t>(found);
    if (window_start == 0) return 0;
    back *= 4;
  }
}

}  // namespace rope
