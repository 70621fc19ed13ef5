/*
 * Lets tree-sitter pull its input from a rope: parse_rope passes the slice as payload, and the
 * callback answers each offset with one piece of a chunk until an empty piece ends the input.
 */
#include "syntax/syntax_parser.h"

#include <algorithm>

#include "rope/rope.h"

namespace syntax {

std::string_view rope_chunk_at(const RopeSlice& slice, std::size_t offset) {
  if (offset >= slice.size()) return {};
  const std::size_t at = slice.start + offset;
  const rope::Rope::ChunkAt chunk = slice.rope->chunk_containing(at);
  const std::size_t from = at - chunk.start;
  // For a slice [120, 140) and a chunk of 50 bytes starting at 100, offset 5 gives from 25 and to
  // 40, so 15 bytes.
  const std::size_t to = std::min(chunk.text.size(), slice.end - chunk.start);
  return chunk.text.substr(from, to - from);
}

const char* read_rope_chunk_at(void* slice, std::uint32_t offset, TSPoint, std::uint32_t* bytes_read) {
  const std::string_view piece = rope_chunk_at(*static_cast<const RopeSlice*>(slice), offset);
  *bytes_read = static_cast<std::uint32_t>(piece.size());
  return piece.empty() ? "" : piece.data();
}

TsTree parse_rope(TSParser* parser, const RopeSlice& slice, const TSTree* old_tree) {
  // The payload pointer is not const, hence a local copy, which lives until the parse returns.
  RopeSlice payload = slice;
  const TSInput input {&payload, read_rope_chunk_at, TSInputEncodingUTF8, nullptr};
  return TsTree(ts_parser_parse(parser, old_tree, input));
}

}  // namespace syntax
