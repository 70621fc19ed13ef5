/*
 * Walks a node's bytes through the rope piece by piece: chunks() fixes the byte range, and text()
 * and equals() pull pieces from it until next() gives none.
 */
#include "syntax/text_provider.h"

#include <algorithm>

namespace syntax {

std::optional<std::string_view> RopeTextProvider::Chunks::next() {
  if (m_at >= m_end) return std::nullopt;
  std::string_view piece = rope_chunk_at(m_slice, m_at);
  if (piece.empty()) return std::nullopt;
  piece = piece.substr(0, m_end - m_at);
  m_at += piece.size();
  return piece;
}

RopeTextProvider::Chunks RopeTextProvider::chunks(TSNode node) const {
  const std::size_t from = std::min<std::size_t>(ts_node_start_byte(node), m_slice.size());
  // The lower bound `from` keeps the range from running backwards: with a 10-byte slice and a node
  // at 12 to 15, both ends become 10 and there are no pieces.
  const std::size_t to = std::clamp<std::size_t>(ts_node_end_byte(node), from, m_slice.size());
  return Chunks(m_slice, from, to);
}

std::string_view RopeTextProvider::text(TSNode node, std::string& scratch) const {
  Chunks pieces = chunks(node);
  std::optional<std::string_view> first = pieces.next();
  if (!first) return {};
  std::optional<std::string_view> second = pieces.next();
  if (!second) return *first;
  scratch.assign(*first);
  for (; second; second = pieces.next()) scratch.append(*second);
  return scratch;
}

bool RopeTextProvider::equals(TSNode node, std::string_view value) const {
  Chunks pieces = chunks(node);
  std::size_t at = 0;
  while (auto piece = pieces.next()) {
    // substr clips at the end of `value`, so a longer node fails here and `at` never passes
    // value.size(), where substr would throw.
    if (value.substr(at, piece->size()) != *piece) return false;
    at += piece->size();
  }
  return at == value.size();
}

}  // namespace syntax
