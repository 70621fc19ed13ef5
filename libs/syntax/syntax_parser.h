#pragma once
// The parser's input: tree-sitter reads the code of a block from the rope
// that holds it, chunk by chunk, with no copy of the whole text.
//
//   syntax::RopeSlice code {&rope, 0, rope.size()};
//   syntax::TsTree tree = syntax::parse_rope(parser, code, nullptr);
//
// Offsets tree-sitter gives and takes are bytes from the slice's start.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tree_sitter/api.h>

#include "syntax/tree_sitter_handles.h"

namespace rope {
class Rope;
}

namespace syntax {

// The bytes [start, end) of a rope; the rope outlives the slice and is not
// changed while tree-sitter reads it.
struct RopeSlice {
  const rope::Rope* rope { nullptr };
  std::size_t start { 0 };
  std::size_t end { 0 };

  std::size_t size() const { return end - start; }
  // The bytes [from, to) of this slice, as a slice of the same rope.
  RopeSlice sub(std::size_t from, std::size_t to) const { return {rope, start + from, start + to}; }
};

// The rest of the rope chunk holding byte `offset` of the slice (cut at
// the slice's end); the empty text at or past the end, which ends a parse.
std::string_view rope_chunk_at(const RopeSlice& slice, std::size_t offset);

// The parse input callback over a RopeSlice given as the payload: the
// position is ignored, the length read is the returned chunk's.
const char* read_rope_chunk_at(void* slice, std::uint32_t offset, TSPoint position, std::uint32_t* bytes_read);

// `slice` parsed by `parser` (whose language is set), reusing the parts of
// `old_tree` that its edits left (none for a first parse); none when the
// parser gives no tree.
TsTree parse_rope(TSParser* parser, const RopeSlice& slice, const TSTree* old_tree);

}  // namespace syntax
