/*
 * Cuts the text of a selection out of the source. Both ends are mapped from displayed offsets to
 * source offsets, then the text items from the first candidate onwards are clipped to them and
 * appended, with a separator chosen from what lies between neighbours.
 */
#include "headless/components/rich_text/rich_text/rich_text_markup/rich_text_markup_sliceable.h"

#include <algorithm>

#include "xlog/xlog.h"

namespace headless::components::rich_text::rich_text::rich_text_markup {

namespace {

constexpr std::string_view kTarget =
    "headless::components::rich_text::rich_text::rich_text_markup::rich_text_markup_sliceable";

// What stands between two consecutive text items in the markup.
std::string_view joint(const std::vector<RichTextMarkup>& items, std::size_t from, std::size_t to, bool gap) {
  bool row = false, cell = false;
  for (std::size_t k = from + 1; k < to && k < items.size(); ++k) {
    const auto* end = std::get_if<TagEnd>(&items[k]);
    if (!end) continue;
    if (std::holds_alternative<TableRowTagEnd>(end->tag_end) || std::holds_alternative<TableHeadTagEnd>(end->tag_end)) {
      row = true;
    } else if (std::holds_alternative<TableCellTagEnd>(end->tag_end)) {
      cell = true;
    }
  }
  // A line feed outranks a tab: crossing from a row's last cell into the next row passes both a
  // cell end and a row end, and must give one "\n".
  if (gap || row) return "\n";
  if (cell) return "\t";
  return "";
}

}  // namespace

std::string displayed_text(const xelement::RichTextLayout& layout, std::string_view source, std::size_t s,
                           std::size_t e) {
  XLOG_DEBUG(kTarget, "rich_text_utf8_range={}..{}", s, e);
  const std::size_t g = layout.utf8_ix_for_rich_text_utf8_ix(s, false);
  const std::size_t h = layout.utf8_ix_for_rich_text_utf8_ix(e, true);
  XLOG_DEBUG(kTarget, "start_utf8_ix={}", g);
  XLOG_DEBUG(kTarget, "end_utf8_ix={}", h);
  const xelement::TextRangeList ranges = layout.text_text_rich_ranges();
  const auto& markup_ix = layout.text_markup_ixs();
  std::string out;
  if (ranges.empty()) return out;
  const std::size_t above = ranges.upper_bound(g, [](const RichTextRange& r) { return r.start.utf8_ix; });
  // Steps back to the item that starts at or before g: with starts 0, 8, 15 and g = 10, above is 2
  // and first is 1.
  const std::size_t first = above == 0 ? 0 : above - 1;
  XLOG_DEBUG(kTarget, "start_ix={}", first);
  std::optional<RichTextRange> previous;
  for (std::size_t i = first; i < ranges.size(); ++i) {
    const RichTextRange range = ranges[i];
    const std::size_t from = std::max(range.start.utf8_ix, g);
    const std::size_t to = std::min(range.end.utf8_ix, h);
    if (from > to) break;
    if (previous) {
      // Displayed offsets that do not touch mean separator bytes lie between the two pieces.
      const bool gap = range.start.rich_text_utf8_ix > previous->end.rich_text_utf8_ix;
      out += joint(layout.rich_text_markups(), markup_ix[i - 1], markup_ix[i], gap);
    }
    previous = range;
    // The check keeps substr from throwing when an item starts past the source's end.
    if (from < source.size()) out += source.substr(from, std::min(to, source.size()) - from);
  }
  XLOG_DEBUG(kTarget, "rich_text={}", out);
  return out;
}

}  // namespace headless::components::rich_text::rich_text::rich_text_markup
