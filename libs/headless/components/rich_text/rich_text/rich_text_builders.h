#pragma once
// The builder slots through which a styled kit shapes each kind of block of
// a rich text. Each slot gets what the markup gives for its element and
// returns the element, or the box the walk puts the element's children in.
// Empty slots fall back to the headless defaults (columns of plain boxes,
// flex rows for tables, the typography list for lists, the headless video
// player, rich_text_defaults.h for the rest).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/components/div.h"
#include "loom/element/any_element.h"
#include "loom/style/style.h"

namespace headless::components::rich_text::rich_text {

using loom::components::Div;
using loom::element::AnyElement;

struct RichTextListInfo {
  std::optional<std::uint64_t> start_ix;  // absent for a bullet list
  std::size_t list_level { 0 };
};

struct RichTextCellInfo {
  const TableCellTag& cell;
  const std::vector<ColumnAlignment>& column_alignments;
};

struct RichTextBuilders {
  std::function<Div()> block_list_container;
  std::function<Div(const loom::style::StyleRefinement&)> refined_div;
  std::function<AnyElement(const ImageTag&)> image;
  std::function<Div()> blockquote;
  std::function<Div()> paragraph;
  std::function<Div(HeadingLevel)> heading;
  // The code's laid-out text comes in; the kit frames it.
  std::function<AnyElement(const CodeBlockTag&, std::string_view code, AnyElement text)> code_block;
  // Laid over the text of links and of inline code.
  std::optional<loom::style::TextStyleRefinement> link_text_style;
  std::optional<loom::style::TextStyleRefinement> inline_code_text_style;
  // The whole rich text's base text style.
  std::optional<loom::style::TextStyleRefinement> text_style;
  std::function<Div(const TableTag&)> table;
  std::function<Div(const TableRowTag&, const TableTag&)> table_row;
  std::function<Div(const TableHeadTag&)> table_head;
  std::function<Div(const RichTextCellInfo&)> table_cell;
  std::function<AnyElement(const RichTextListInfo&, std::vector<AnyElement> items)> list;
  std::function<Div()> plain_div;
  // Placed inline, where the formula stands in its text.
  std::function<AnyElement(std::string_view source)> inline_math;
  std::function<AnyElement(std::string_view source)> display_math;
  // Videos and embedded files of a reply's HTML. Audio elements show
  // nothing: their tracks are never read.
  std::function<AnyElement(const VideoTag&)> video;
  // Set: a video without the builder above shows nothing (and takes no
  // room) instead of the headless player.
  bool videos_need_builder { false };
  std::function<AnyElement(const EmbedTag&)> embed;
  // Placed inline at the start of a task's text.
  std::function<AnyElement(bool checked)> task_list_marker;
};

// What the caller of a styled kit's rich text builds itself: images,
// videos and embedded files of the message's HTML.
struct RichTextMediaBuilders {
  std::function<AnyElement(const ImageTag&)> image;
  std::function<AnyElement(const VideoTag&)> video;
  std::function<AnyElement(const EmbedTag&)> embed;
};

// The caller's media builders over a kit's. A video the caller does not
// build shows nothing: the headless player is no kit's look.
void apply_media_builders(RichTextBuilders& builders, const RichTextMediaBuilders& media);

}  // namespace headless::components::rich_text::rich_text
