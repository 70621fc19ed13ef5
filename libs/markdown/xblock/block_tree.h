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

struct Block {
  BlockKind kind { BlockKind::Document };
  bool open { true };
  bool removed { false };    // a paragraph that held only reference definitions
  bool refs_resolved { false };
  bool tight { true };       // lists and definition lists
  bool fenced { false };     // code blocks
  bool ordered { false };    // lists
  bool blank_memo_set { false };
  bool blank_memo { false };
  char marker { 0 };         // list bullet or delimiter; fence character
  std::uint8_t level { 0 };  // heading level; HTML block condition
  std::uint32_t fence_length { 0 };
  std::uint32_t fence_indent { 0 };
  int content_indent { 0 };  // items, definitions: columns their content starts at
  std::uint64_t list_start { 0 };
  std::uint32_t parent { kNone };
  std::uint32_t first_child { kNone };
  std::uint32_t last_child { kNone };
  std::uint32_t next { kNone };
  std::uint32_t prev { kNone };
  std::size_t start { 0 };
  std::size_t end { 0 };
  std::uint32_t first_line { 0 };
  std::uint32_t line_count { 0 };
  // Line numbers for telling loose lists from tight ones.
  std::uint32_t start_line { 0 };
  std::uint32_t last_line_no { 0 };
  std::uint32_t blank_line_no { 0 };
  std::uint32_t subtree_last { 0 };
  std::optional<AlertKind> alert;
  MetadataBlockKind metadata_kind { MetadataBlockKind::Yaml };
  std::string_view text;  // code info string, footnote label (decoded, stable)
  std::uint32_t aux { kNone };  // tables: index of their alignments
};

struct LinkReference {
  std::string_view dest;
  std::string_view title;
};

struct Tree {
  xhelper::Chunked<Block, 10> blocks;
  xhelper::Chunked<Line> lines;
  std::vector<std::vector<Alignment>> alignments;
  std::unordered_map<std::string, LinkReference> references;
};

}  // namespace markdown::xblock
