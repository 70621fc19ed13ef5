#pragma once
// Phase two of parsing: the inline content of one leaf block (a paragraph, a
// heading, a table cell, a definition title) turned into events.
//
// The content is made of line segments of the source; they are read as one
// text joined by line feeds, and every position is mapped back to the source
// for the events' ranges.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "markdown/options.h"
#include "markdown/xblock/block_tree.h"
#include "markdown/xhelper/builder.h"

namespace markdown::xinline {

struct Segment {
  std::size_t start { 0 };
  std::size_t end { 0 };
};

class InlineParser {
 public:
  InlineParser(std::string_view source, const Options& options, const xblock::Tree& tree,
               detail::EventsBuilder& builder);
  ~InlineParser();
  InlineParser(const InlineParser&) = delete;
  InlineParser& operator=(const InlineParser&) = delete;

  // Reads the content made of `segments`; true when it has events, which
  // emit() then appends. In a table cell an escaped pipe stands for a pipe
  // even inside code spans. The segments are taken over as the map from the
  // content back to the source: they are rewritten and must stay until the
  // next parse().
  bool parse(Segment* segments, std::size_t count, bool table_cell = false);
  // Appends about `budget` more events of the content parsed last; false
  // once they are all out.
  bool emit(std::size_t budget);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace markdown::xinline
