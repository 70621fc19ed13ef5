#pragma once
// Phase one of parsing: the document's block structure, line by line.

#include <string_view>

#include "markdown/options.h"
#include "markdown/xblock/block_tree.h"
#include "markdown/xhelper/builder.h"

namespace markdown::xblock {

// Fills `tree` with the blocks of `source`; block 0 is the document.
void parse_blocks(std::string_view source, const Options& options, detail::EventsBuilder& builder, Tree& tree);

// The link reference definitions at the start of `text` (a paragraph's lines
// joined by line feeds). Records each new label in `tree` and returns how many
// bytes of `text` they take, always a whole number of lines.
std::size_t parse_reference_definitions(std::string_view text, detail::EventsBuilder& builder, Tree& tree);

}  // namespace markdown::xblock
