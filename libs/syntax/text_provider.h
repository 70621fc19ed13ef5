#pragma once
// RopeTextProvider: the text of syntax nodes for the query cursor's text
// predicates, read from the rope's chunks in place. A node's text comes as
// its chunks in order, the first and last cut at the node's ends; only a
// predicate that needs it in one piece (a regular expression, a match of
// two captures) joins the chunks of a node that crosses a chunk boundary.
//
//   syntax::RopeTextProvider text(slice);
//   for (auto chunks = text.chunks(node); auto piece = chunks.next();) ...
//   text.equals(node, "self");

#include <optional>
#include <string>
#include <string_view>

#include <tree_sitter/api.h>

#include "syntax/syntax_parser.h"

namespace syntax {

class RopeTextProvider {
 public:
  // The chunks of one node's text, in order.
  class Chunks {
   public:
    // The next piece; none after the node's end byte.
    std::optional<std::string_view> next();

   private:
    friend class RopeTextProvider;
    Chunks(const RopeSlice& slice, std::size_t from, std::size_t to) : m_slice(slice), m_at(from), m_end(to) {}
    RopeSlice m_slice;
    std::size_t m_at;
    std::size_t m_end;
  };

  explicit RopeTextProvider(RopeSlice slice) : m_slice(slice) {}

  // The node's byte range of the slice, clamped to it.
  Chunks chunks(TSNode node) const;
  // The node's text in one piece: a view of its chunk when it lies in one,
  // else the chunks joined into `scratch`.
  std::string_view text(TSNode node, std::string& scratch) const;
  // Whether the node's text is `value`, compared chunk by chunk.
  bool equals(TSNode node, std::string_view value) const;

  const RopeSlice& slice() const { return m_slice; }

 private:
  RopeSlice m_slice;
};

}  // namespace syntax
