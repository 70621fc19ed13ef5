#pragma once
// The block structure of a document, built line by line before any inline
// parsing (reference definitions anywhere in the text must be known first).
//
// The blocks are a stream of variable-length records in document order: a
// container's record, then its children's, then a Close record. A document
// of tiny or deeply nested blocks holds one per byte or two of input, so a
// record keeps only what the events need, mostly as small differences:
//
//   header     kind in the low four bits (15: Close), flags above
//   Close      header, varint count of containers it closes
//   container  header, [lead byte], varint start - parent start,
//              fixed end - start, [extras]
//   leaf       header, fixed start - parent start, fixed end - start,
//              fixed line count, [extras], lines
//   line       varint zigzag(start - previous end) << 3 | spaces of a partly
//              consumed tab, varint end - start (the first line counts from
//              the leaf's start)
//
// Fixed fields take Tree::width bytes, enough for any offset of the source;
// they are the ones written again when a block closes. Lead bytes: a list's
// marker, an item's or definition's content column. Extras: a quote's alert
// kind + 1 (with kQuoteAlert), an ordered list's first number, a footnote's
// label (index into texts); a paragraph's, heading's or title's level byte,
// a fenced code block's info string (index into texts), a table's
// alignments (index), a metadata block's MetadataBlockKind.

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markdown/event.h"
#include "markdown/xhelper/bytes.h"
#include "markdown/xhelper/chunked.h"

namespace markdown::xblock {

enum class BlockKind : std::uint8_t {
  Document,
  BlockQuote,
  List,
  Item,
  FootnoteDefinition,
  DefinitionList,
  DefinitionTitle,
  Definition,
  Paragraph,
  Heading,
  ThematicBreak,
  CodeBlock,
  HtmlBlock,
  Table,
  MetadataBlock,
  Close = 15,
};

inline constexpr std::uint8_t kKindMask = 0x0F;
// The block ends with a blank line (no later line reached into it).
inline constexpr std::uint8_t kLastBlank = 0x10;
// Its last child ends with a blank line, looking through lists and items.
inline constexpr std::uint8_t kChildEndsBlank = 0x20;
// Items, definitions, footnotes and quotes: the block has a child.
inline constexpr std::uint8_t kHasChildren = 0x40;
// Lists and definition lists: loose (not tight).
inline constexpr std::uint8_t kLoose = 0x40;
// Definition lists: the last definition ends blank, so more titles make the
// list loose. Quotes: an alert byte follows.
inline constexpr std::uint8_t kLastEndsBlank = 0x80;
inline constexpr std::uint8_t kQuoteAlert = 0x80;
// Code blocks: fenced.
inline constexpr std::uint8_t kFenced = 0x40;

inline BlockKind kind_of(std::uint8_t header) { return static_cast<BlockKind>(header & kKindMask); }

inline bool is_container(BlockKind kind) {
  switch (kind) {
    case BlockKind::Document:
    case BlockKind::BlockQuote:
    case BlockKind::List:
    case BlockKind::Item:
    case BlockKind::FootnoteDefinition:
    case BlockKind::DefinitionList:
    case BlockKind::Definition:
      return true;
    default:
      return false;
  }
}

inline bool has_lead_byte(BlockKind kind) {
  return kind == BlockKind::List || kind == BlockKind::Item || kind == BlockKind::Definition;
}

// Whether a closed block ends with a blank line, looking through the last
// children of lists and items (what makes the list around it loose).
inline bool ends_blank(std::uint8_t header) {
  BlockKind kind = kind_of(header);
  return (header & kLastBlank) ||
         ((kind == BlockKind::List || kind == BlockKind::Item) && (header & kChildEndsBlank));
}

// One line (or the part of it a leaf block owns).
struct Line {
  std::size_t start { 0 };         // first content byte
  std::size_t end { 0 };           // end of the content, before trailing blanks and the line ending
  std::uint8_t extra_spaces { 0 };  // columns of a partly consumed tab before `start`
};

// The start of the line after `line`: past its trailing blanks and its line
// ending (the end of the source for the last line).
inline std::size_t line_next(std::string_view source, const Line& line) {
  std::size_t i = line.end;
  while (i < source.size() && (source[i] == ' ' || source[i] == '\t')) ++i;
  if (i < source.size() && source[i] == '\r') ++i;
  if (i < source.size() && source[i] == '\n') ++i;
  return i;
}

inline void put_line(xhelper::Bytes& out, std::size_t base, const Line& line) {
  auto delta = static_cast<std::int64_t>(line.start) - static_cast<std::int64_t>(base);
  std::uint64_t zigzag = (static_cast<std::uint64_t>(delta) << 1) ^ static_cast<std::uint64_t>(delta >> 63);
  out.put_varint(zigzag << 3 | line.extra_spaces);
  out.put_varint(line.end - line.start);
}

// Reads a leaf's lines one after the other.
struct LineReader {
  const xhelper::Bytes* bytes { nullptr };
  std::size_t pos { 0 };   // the next line's first byte
  std::size_t base { 0 };  // the end of the line before (the leaf's start at first)

  Line next() {
    if (xhelper::Bytes::room(pos) >= 20) [[likely]] {
      // Both varints lie in this chunk.
      const std::uint8_t* p = bytes->at(pos);
      const std::uint8_t* q = p;
      std::uint64_t v = read_varint(q);
      std::uint64_t length = read_varint(q);
      pos += static_cast<std::size_t>(q - p);
      return make(v, length);
    }
    std::uint64_t v = bytes->varint(pos);
    std::uint64_t length = bytes->varint(pos);
    return make(v, length);
  }

 private:
  static std::uint64_t read_varint(const std::uint8_t*& p) {
    std::uint64_t v = *p & 0x7F;
    if (*p++ < 0x80) return v;
    for (int shift = 7;; shift += 7) {
      std::uint8_t b = *p++;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (b < 0x80) return v;
    }
  }

  Line make(std::uint64_t v, std::uint64_t length) {
    std::uint64_t zigzag = v >> 3;
    auto delta = static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
    Line line;
    line.extra_spaces = static_cast<std::uint8_t>(v & 7);
    line.start = static_cast<std::size_t>(static_cast<std::int64_t>(base) + delta);
    line.end = line.start + length;
    base = line.end;
    return line;
  }
};

// A leaf record's fields.
struct LeafRecord {
  BlockKind kind { BlockKind::Paragraph };
  std::uint8_t header { 0 };
  std::size_t start { 0 };
  std::size_t end { 0 };
  std::size_t line_count { 0 };
  std::uint8_t level { 0 };
  std::uint64_t index { 0 };  // texts or alignments
  LineReader lines;
};

// A container record's fields.
struct ContainerRecord {
  BlockKind kind { BlockKind::Document };
  std::uint8_t header { 0 };
  std::uint8_t lead { 0 };
  std::size_t start_delta { 0 };  // from the parent's start
  std::size_t length { 0 };
  std::size_t length_pos { 0 };   // where the length field is
  std::uint64_t extra { 0 };      // alert + 1, list number, footnote label
  bool has_extra { false };
  std::size_t next { 0 };         // the position after it
};

// Reads a record's fields from `p` on, where they lie in one chunk.
struct FlatReader {
  const std::uint8_t* p;
  int width;

  // Eight bytes from `p` are readable (the caller checked the room).
  std::uint64_t fixed() {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p, 8);
      if (width < 8) v &= (std::uint64_t { 1 } << (8 * width)) - 1;
    } else {
      for (int i = width - 1; i >= 0; --i) v = v << 8 | p[i];
    }
    p += width;
    return v;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      std::uint8_t b = *p++;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (b < 0x80) return v;
    }
  }
};

// The most a record's fields take before its lines.
inline constexpr std::size_t kMaxRecordHead = 1 + 1 + 10 + 3 * 8 + 10;

[[gnu::always_inline]] inline LeafRecord read_leaf(const xhelper::Bytes& bytes, std::size_t pos, std::size_t parent_start, int width) {
  LeafRecord r;
  r.header = bytes[pos];
  r.kind = kind_of(r.header);
  std::size_t at = pos + 1;
  std::size_t w = static_cast<std::size_t>(width);
  if (xhelper::Bytes::room(pos) >= kMaxRecordHead) {
    FlatReader in { bytes.at(at), width };
    r.start = parent_start + in.fixed();
    r.end = r.start + in.fixed();
    r.line_count = in.fixed();
    switch (r.kind) {
      case BlockKind::Paragraph:
      case BlockKind::Heading:
      case BlockKind::DefinitionTitle:
      case BlockKind::MetadataBlock:
        r.level = *in.p++;
        break;
      case BlockKind::CodeBlock:
        if (r.header & kFenced) r.index = in.varint();
        break;
      case BlockKind::Table:
        r.index = in.varint();
        break;
      default:
        break;
    }
    at += static_cast<std::size_t>(in.p - bytes.at(at));
    r.lines = LineReader { &bytes, at, r.start };
    return r;
  }
  r.start = parent_start + bytes.fixed(at, width);
  r.end = r.start + bytes.fixed(at + w, width);
  r.line_count = bytes.fixed(at + 2 * w, width);
  at += 3 * w;
  switch (r.kind) {
    case BlockKind::Paragraph:
    case BlockKind::Heading:
    case BlockKind::DefinitionTitle:
    case BlockKind::MetadataBlock:
      r.level = bytes[at++];
      break;
    case BlockKind::CodeBlock:
      if (r.header & kFenced) r.index = bytes.varint(at);
      break;
    case BlockKind::Table:
      r.index = bytes.varint(at);
      break;
    default:
      break;
  }
  r.lines = LineReader { &bytes, at, r.start };
  return r;
}

inline ContainerRecord read_container(const xhelper::Bytes& bytes, std::size_t pos, int width) {
  ContainerRecord r;
  r.header = bytes[pos];
  r.kind = kind_of(r.header);
  std::size_t at = pos + 1;
  if (has_lead_byte(r.kind)) r.lead = bytes[at++];
  r.start_delta = bytes.varint(at);
  r.length_pos = at;
  r.length = bytes.fixed(at, width);
  at += static_cast<std::size_t>(width);
  if (r.kind == BlockKind::BlockQuote && (r.header & kQuoteAlert)) {
    r.extra = bytes[at++];
    r.has_extra = true;
  } else if ((r.kind == BlockKind::List && (r.lead == '.' || r.lead == ')')) || r.kind == BlockKind::FootnoteDefinition) {
    r.extra = bytes.varint(at);
    r.has_extra = true;
  }
  r.next = at;
  return r;
}

struct LinkReference {
  std::string_view dest;
  std::string_view title;
};

struct Tree {
  xhelper::Bytes records;
  int width { 1 };  // bytes of a fixed field
  xhelper::Chunked<std::string_view, 8> texts;  // decoded and stable
  std::vector<std::vector<Alignment>> alignments;
  std::unordered_map<std::string, LinkReference> references;
};

}  // namespace markdown::xblock
