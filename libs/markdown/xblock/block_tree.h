#pragma once
// The block structure of a document, built line by line before any inline
// parsing (reference definitions anywhere in the text must be known first).
// Blocks live in one vector and link to each other by index, so that depth
// costs no stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markdown/event.h"
#include "markdown/xhelper/chunked.h"

namespace markdown::xblock {

inline constexpr std::uint32_t kNone = UINT32_MAX;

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
};

// One line (or the part of it a leaf block owns). Kept to 16 bytes: a
// document of short lines holds one per line.
struct Line {
  std::uint64_t start : 61 { 0 };        // first content byte
  std::uint64_t extra_spaces : 3 { 0 };  // columns of a partly consumed tab before `start`
  std::uint64_t end { 0 };               // end of the content, before trailing blanks and the line ending
};
static_assert(sizeof(Line) == 16);

// The start of the line after `line`: past its trailing blanks and its line
// ending (the end of the source for the last line).
inline std::size_t line_next(std::string_view source, const Line& line) {
  std::size_t i = line.end;
  while (i < source.size() && (source[i] == ' ' || source[i] == '\t')) ++i;
  if (i < source.size() && source[i] == '\r') ++i;
  if (i < source.size() && source[i] == '\n') ++i;
  return i;
}

// One block: 64 bytes, since a document of tiny or deeply nested blocks
// holds one per few input bytes. Fields that only some kinds use share
// storage (see `level`, `aux` and `text`).
struct Block {
  BlockKind kind { BlockKind::Document };
  bool open : 1 { true };
  bool refs_resolved : 1 { false };
  bool tight : 1 { true };    // lists and definition lists
  bool fenced : 1 { false };  // code blocks
  bool ordered : 1 { false }; // lists
  bool blank_memo_set : 1 { false };
  bool blank_memo : 1 { false };
  char marker { 0 };          // list bullet or delimiter; fence character
  // Heading: its level. HTML block: its condition. Fenced code: the fence's
  // indent. Item, definition: the column their content starts at. Metadata:
  // its MetadataBlockKind. Block quote: its AlertKind + 1, or 0.
  std::uint8_t level { 0 };
  std::uint32_t parent { kNone };
  std::uint32_t first_child { kNone };
  std::uint32_t last_child { kNone };
  std::uint32_t next { kNone };
  std::uint32_t first_line { 0 };
  std::uint32_t line_count { 0 };
  // Line numbers for telling loose lists from tight ones.
  std::uint32_t last_line_no { 0 };
  std::uint32_t blank_line_no { 0 };
  std::uint32_t subtree_last { 0 };
  // Paragraph: its previous sibling. Item: the line it started on. Ordered
  // list: its first number. Table: index of its alignments. Fenced code: the
  // fence's length (saturated).
  std::uint32_t aux { kNone };
  std::uint32_t text { kNone };  // code info string, footnote label: index into Tree::texts
  std::size_t start { 0 };
  std::size_t end { 0 };
};
static_assert(sizeof(Block) <= 64);

inline std::optional<AlertKind> alert_of(const Block& b) {
  if (b.kind != BlockKind::BlockQuote || b.level == 0) return std::nullopt;
  return static_cast<AlertKind>(b.level - 1);
}

struct LinkReference {
  std::string_view dest;
  std::string_view title;
};

struct Tree {
  xhelper::Chunked<Block, 10> blocks;
  xhelper::Chunked<Line> lines;
  std::vector<std::string_view> texts;  // decoded and stable
  std::vector<std::vector<Alignment>> alignments;
  std::unordered_map<std::string, LinkReference> references;
};

}  // namespace markdown::xblock
