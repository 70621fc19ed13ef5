#pragma once
// markdown_to_markup: one markdown source (a chat message) into the flat
// rich text markup whose positions point back into that same source.
// Embedded HTML is handed to compute_html and its items spliced in. Pure
// and total: any string, the empty one included, converts.
//
//   auto items = markdown::markdown_to_markup("Hello");
//   // Tag(Paragraph (0, 0)..(4, 5)), Text (0, 0)..(5, 5), TagEnd(Paragraph (4, 5))
//
// A streamed reply grows token by token; update_markup converts only from
// the start of the last top-level block that may still change, reuses the
// items before it and gives exactly what markdown_to_markup would:
//
//   UpdatedMarkup now = markdown::update_markup(before_text, before.items, before.resume, text);

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"

namespace headless::components::rich_text::rich_text::markdown {

std::vector<RichTextMarkup> markdown_to_markup(std::string_view source);

// The top-level blocks whose kind decides where a conversion may resume.
enum class StartKind : std::uint8_t {
  Other,
  DefinitionList,  // a paragraph after it may still join it
  Metadata,
  Table,           // its head line is one only by the next line, and may go on from a paragraph
};

// The start of one top-level block, with the walk's state there: where a
// later conversion of a longer source may pick the walk up again.
struct BlockStart {
  std::size_t utf8_ix { 0 };            // the block's first byte
  std::size_t item_ix { 0 };            // its first item in the markup
  std::size_t rich_text_utf8_ix { 0 };  // the rich text counter before it
  std::size_t padded_cells { 0 };       // table cells the parser made up before it (at most)
  StartKind kind { StartKind::Other };
};

// What a conversion leaves for the next one. Not usable where blocks far
// apart depend on each other (link reference definitions).
struct ResumePoints {
  std::vector<BlockStart> blocks;
  bool usable { false };
};

struct UpdatedMarkup {
  std::vector<RichTextMarkup> items;
  ResumePoints resume;
  std::size_t reused_items { 0 };  // items taken over from the previous markup
};

// The markup of `source`, reusing the markup `previous_items` of
// `previous_source` (converted with `previous` left) where the two texts
// allow it; any previous state, an empty one included, gives the same items.
UpdatedMarkup update_markup(std::string_view previous_source, const std::vector<RichTextMarkup>& previous_items,
                            const ResumePoints& previous, std::string_view source);
// The same, taking the previous items and points over instead of copying them.
UpdatedMarkup update_markup(std::string_view previous_source, std::vector<RichTextMarkup>&& previous_items,
                            ResumePoints&& previous, std::string_view source);

// Widens the source range of the link open in `link_slot` to cover
// [start, end): set when still 0..0, else only its end moves.
void extend_link_utf8_range(std::vector<RichTextMarkup>& items, std::optional<std::size_t> link_slot,
                            std::size_t start, std::size_t end);

// The fresh span layout every code block tag gets.
loom::text::SpanLayout new_shared_span_layout();

}  // namespace headless::components::rich_text::rich_text::markdown
