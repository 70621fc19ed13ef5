#pragma once
// Rope: the text of an editor as a balanced tree of UTF-8 chunks. Each chunk
// caches its byte, UTF-16 and line-break counts, the tree sums them, so
// conversions between UTF-8 and UTF-16 offsets, line lookups and edits take
// logarithmic time; copying a rope copies one counted pointer and versions
// share their untouched chunks.
//
//   rope::Rope text("héllo\nworld");
//   text.replace(0, 1, "H");                      // "Héllo\nworld"
//   text.utf8_to_utf16(3);                        // 2: "é" is one unit
//   text.next_grapheme_boundary(1);               // 3
//
// The text is always well-formed UTF-8: inserted bytes that are not become
// U+FFFD. Offsets handed in are rounded as the conversions say (inside a
// character: to its end; past the end: the end), so no operation fails on
// them.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "sum-tree/sum_tree.h"

namespace rope {

struct TextSummary {
  std::size_t bytes { 0 };
  std::size_t utf16 { 0 };
  std::size_t lines { 0 };  // line feeds
  TextSummary& operator+=(const TextSummary& other) {
    bytes += other.bytes;
    utf16 += other.utf16;
    lines += other.lines;
    return *this;
  }
  friend bool operator==(const TextSummary&, const TextSummary&) = default;
};

// The counts of well-formed UTF-8 text.
TextSummary summarize(std::string_view text);

// One piece of the text; never splits a character.
struct Chunk {
  std::shared_ptr<const std::string> text;
  TextSummary counts;
  TextSummary summary() const { return counts; }
  std::string_view view() const { return *text; }
};

class Rope {
 public:
  // Chunks hold at most this many bytes (or one character when larger).
  static constexpr std::size_t kMaxChunk = 1024;

  Rope() = default;
  explicit Rope(std::string_view text);

  std::size_t size() const { return m_tree.summary().bytes; }
  bool empty() const { return size() == 0; }
  std::size_t utf16_size() const { return m_tree.summary().utf16; }
  // Line breaks plus one.
  std::size_t line_count() const { return m_tree.summary().lines + 1; }
  TextSummary summary() const { return m_tree.summary(); }

  // Bytes [start, end) replaced by `text`; both ends are rounded onto
  // character boundaries and clamped, and a reversed range is taken as empty
  // at `start`.
  void replace(std::size_t start, std::size_t end, std::string_view text);

  std::string to_string() const;
  // The bytes of [start, end) after rounding both ends as `replace` does.
  std::string slice(std::size_t start, std::size_t end) const;

  // `offset` when it is a character boundary, else the end of the character
  // it falls in; the size when past the end.
  std::size_t clip(std::size_t offset) const;

  // UTF-8 byte offset to UTF-16 units, counting a character above U+FFFF
  // as 2; inside a character gives the offset after it, past the end the
  // UTF-16 length.
  std::size_t utf8_to_utf16(std::size_t offset) const;
  // UTF-16 units to a byte offset; inside a surrogate pair gives the offset
  // after that character, past the end the byte length.
  std::size_t utf16_to_utf8(std::size_t offset) const;

  // The line (0-based) holding the byte offset, and the first byte of a
  // line (the size past the last line).
  std::size_t line_of_offset(std::size_t offset) const;
  std::size_t line_start(std::size_t line) const;

  // The first extended grapheme-cluster boundary after `offset`, or the
  // size; the last one before it, or 0. ICU's break iterator runs over a
  // window of the text around the offset.
  std::size_t next_grapheme_boundary(std::size_t offset) const;
  std::size_t prev_grapheme_boundary(std::size_t offset) const;

  // Calls `visit(char32_t c, std::size_t offset, std::size_t length)` for the
  // characters from `offset` on (rounded up to a boundary) while it returns
  // true.
  template <class Visit>
  void for_each_char_from(std::size_t offset, Visit&& visit) const;
  // The same for the characters before `offset`, last first.
  template <class Visit>
  void for_each_char_before(std::size_t offset, Visit&& visit) const;

  // Calls `visit(std::string_view piece)` for the text of [start, end) in
  // order while it returns true.
  template <class Visit>
  void for_each_piece(std::size_t start, std::size_t end, Visit&& visit) const;

  // A piece of the rope's own storage and the byte it starts at.
  struct ChunkAt {
    std::string_view text;
    std::size_t start { 0 };
  };
  // The chunk that holds byte `offset` (any byte, a character's first or
  // not); the empty text at the size for an offset at or past the end.
  // Nothing is copied: the view lives as long as this rope's version.
  ChunkAt chunk_containing(std::size_t offset) const;

  // Number of chunks; for tests and benchmarks.
  std::size_t chunk_count() const { return m_tree.size(); }
  int tree_height() const { return m_tree.height(); }

 private:
  using Tree = sum_tree::SumTree<Chunk>;
  explicit Rope(Tree tree) : m_tree(std::move(tree)) {}
  // The chunk holding byte `offset` (the last chunk for the size) and the
  // counts before it.
  std::pair<std::size_t, TextSummary> chunk_at(std::size_t offset) const;
  // The character boundary at or before `offset`.
  std::size_t floor_boundary(std::size_t offset) const;

  static std::size_t decode(std::string_view text, std::size_t at, char32_t& c);
  static std::size_t char_start_before(std::string_view text, std::size_t at);

  Tree m_tree;
};

template <class Visit>
void Rope::for_each_piece(std::size_t start, std::size_t end, Visit&& visit) const {
  start = clip(start);
  end = clip(end);
  if (start >= end) return;
  auto [first, before] = chunk_at(start);
  std::size_t chunk_start = before.bytes;
  m_tree.for_each_from(first, [&](std::size_t, const Chunk& chunk) {
    std::string_view text = chunk.view();
    std::size_t from = start > chunk_start ? start - chunk_start : 0;
    std::size_t to = std::min(text.size(), end - chunk_start);
    bool more = visit(text.substr(from, to - from));
    chunk_start += text.size();
    return more && chunk_start < end;
  });
}

template <class Visit>
void Rope::for_each_char_from(std::size_t offset, Visit&& visit) const {
  offset = clip(offset);
  if (offset >= size()) return;
  auto [first, before] = chunk_at(offset);
  std::size_t chunk_start = before.bytes;
  m_tree.for_each_from(first, [&](std::size_t, const Chunk& chunk) {
    std::string_view text = chunk.view();
    std::size_t at = offset > chunk_start ? offset - chunk_start : 0;
    while (at < text.size()) {
      char32_t c = 0;
      std::size_t length = decode(text, at, c);
      if (!visit(c, chunk_start + at, length)) return false;
      at += length;
    }
    chunk_start += text.size();
    return true;
  });
}

template <class Visit>
void Rope::for_each_char_before(std::size_t offset, Visit&& visit) const {
  offset = clip(offset);
  if (offset == 0) return;
  auto [last, before] = chunk_at(offset - 1);
  std::size_t chunk_end = before.bytes + m_tree.at(last).counts.bytes;
  m_tree.for_each_backward_before(last + 1, [&](std::size_t, const Chunk& chunk) {
    std::string_view text = chunk.view();
    std::size_t chunk_start = chunk_end - text.size();
    std::size_t at = std::min(text.size(), offset - chunk_start);
    while (at > 0) {
      std::size_t start = char_start_before(text, at);
      char32_t c = 0;
      decode(text, start, c);
      if (!visit(c, chunk_start + start, at - start)) return false;
      at = start;
    }
    chunk_end = chunk_start;
    return true;
  });
}

}  // namespace rope
