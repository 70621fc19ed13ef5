/*
 * Maps between byte positions in the rich text, byte positions in the markup source, and points in
 * the laid out blocks. Construction gathers the items that show text into a sorted index list,
 * which binary searches use to turn a position in one text into the other. Hit tests go through an
 * index of running block edges, made at the first such test and then kept, so the blocks must be
 * laid out before it. A link hit chains both: point to rich text position to source position.
 * Last, source_utf8_range widens a selection so that a copy takes its markup along.
 */
#include "headless/components/rich_text/rich_text/xelement/rich_text_layout.h"

#include <algorithm>

#include "loom/text/line_box_query.h"
#include "xlog/xlog.h"
#include "xstd/total_order.h"

namespace headless::components::rich_text::rich_text::xelement {

namespace {

constexpr std::string_view kLayoutTarget = "headless::components::rich_text::rich_text::xelement::rich_text_layout";

// Embedded HTML text sits at (0, 0): it names no source slice of its own.
bool is_placed_text(const RichTextRange& range) { return !(range == RichTextRange {}); }

}  // namespace

// The one test of which items show text: placed Text items, and code blocks, whose text range sits
// in the tag itself. Everything else gives nullopt, and so does a text at the default range.
std::optional<RichTextRange> displayed_text_range(const RichTextMarkup& item) {
  if (const auto* text = std::get_if<Text>(&item)) {
    if (is_placed_text(text->rich_text_range)) return text->rich_text_range;
    return std::nullopt;
  }
  if (const auto* tag = std::get_if<Tag>(&item)) {
    if (const auto* code = markup_if<CodeBlockTag>(tag->tag)) {
      if (is_placed_text(code->text_rich_text_range)) return code->text_rich_text_range;
    }
  }
  return std::nullopt;
}

namespace {

// The text items from item `from` on. A layout is made each frame of a
// streamed reply, and the last one, kept at rest, would otherwise hold up
// to twice its indices' room.
std::size_t count_text_ranges(const std::vector<RichTextMarkup>& markups, std::size_t from) {
  // An upper bound for what collect_text_ranges adds, since that may still drop items that are out
  // of order.
  std::size_t texts = 0;
  for (std::size_t k = from; k < markups.size(); ++k) texts += displayed_text_range(markups[k]).has_value();
  return texts;
}

// From item `from` on, after `ixs` (the text items before).
void collect_text_ranges(const std::vector<RichTextMarkup>& markups, std::size_t from, std::vector<std::size_t>& ixs) {
  std::optional<RichTextRange> last;
  // Seeds the order check with the last text kept from the earlier layout, so that the order also
  // holds across the seam.
  if (!ixs.empty()) last = displayed_text_range(markups[ixs.back()]);
  for (std::size_t k = from; k < markups.size(); ++k) {
    const std::optional<RichTextRange> text = displayed_text_range(markups[k]);
    if (!text) continue;
    const RichTextRange& range = *text;
    // NOTE: the searches need both spaces sorted; an item out of order
    // would only come from a broken parser, and is left out of the searches.
    if (last && (range.start.rich_text_utf8_ix < last->end.rich_text_utf8_ix || range.start.utf8_ix < last->end.utf8_ix)) {
      continue;
    }
    // Moves only for an item that is kept: after a text ending at source byte 14, one starting at
    // 12 is dropped and the next is again compared with 14. One starting right at 14 is kept.
    last = range;
    ixs.push_back(k);
  }
}

// These compare by the same total order as the search in first_block_reaching, so that the search
// and the tests after it agree on which block reaches a point.
bool ge(float a, float b) { return xstd::total_cmp(a, b) >= 0; }
bool le(float a, float b) { return xstd::total_cmp(a, b) <= 0; }
bool gt(float a, float b) { return xstd::total_cmp(a, b) > 0; }
bool lt(float a, float b) { return xstd::total_cmp(a, b) < 0; }

// Stops at 0 where the unsigned subtraction would wrap. A position before the first range
// therefore maps to that range's start.
std::size_t positive_difference(std::size_t a, std::size_t b) { return a >= b ? a - b : 0; }

}  // namespace

RichTextLayout::RichTextLayout()
    : RichTextLayout(std::make_shared<const std::vector<RichTextMarkup>>(), {}, {}) {}

RichTextLayout::RichTextLayout(RichTextMarkups markups, std::vector<RichTextSpanLayout> span_layouts,
                               std::vector<SpanLink> links)
    : RichTextLayout(std::move(markups), std::move(span_layouts), std::move(links), nullptr, 0) {}

// `same_items` is the caller's promise that this many leading items are equal in both markups;
// they are not compared here. A null `markups` becomes an empty list, so m_markups is dereferenced
// without a check.
RichTextLayout::RichTextLayout(RichTextMarkups markups, std::vector<RichTextSpanLayout> span_layouts,
                               std::vector<SpanLink> links, const RichTextLayout* earlier, std::size_t same_items)
    : m_markups(markups ? std::move(markups) : std::make_shared<const std::vector<RichTextMarkup>>()),
      m_span_layouts(std::make_shared<const std::vector<RichTextSpanLayout>>(std::move(span_layouts))),
      m_links(std::make_shared<const std::vector<SpanLink>>(std::move(links))) {
  // Compares the pointers, not the contents: the very same markup object has the same texts, so
  // the index list is shared and nothing is scanned.
  if (earlier && earlier->m_markups == m_markups) {
    m_text_markup_ixs = earlier->m_text_markup_ixs;
  } else {
    std::vector<std::size_t> ixs;
    std::size_t from = 0;
    if (earlier) {
      // The texts of the leading items both markups share stay.
      const auto& before = *earlier->m_text_markup_ixs;
      // With earlier indices 1, 3, 6 and same_items 4, the indices 1 and 3 are kept and the scan
      // goes on at item 4.
      const std::size_t kept =
          static_cast<std::size_t>(std::lower_bound(before.begin(), before.end(), same_items) - before.begin());
      from = std::min(same_items, m_markups->size());
      // Reserved in full before the copy, so that neither assign nor the later push_backs make the
      // vector grow beyond the count.
      ixs.reserve(kept + count_text_ranges(*m_markups, from));
      ixs.assign(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(kept));
    } else {
      ixs.reserve(count_text_ranges(*m_markups, 0));
    }
    collect_text_ranges(*m_markups, from, ixs);
    m_text_markup_ixs = std::make_shared<const std::vector<std::size_t>>(std::move(ixs));
  }
  m_block_index = std::make_shared<std::optional<BlockIndex>>();
}

// Built once and then returned as it is: a block whose bounds change after the first call is not
// seen. Blocks side by side can have their edges out of order, so the index holds running
// extremes, which are sorted and can be searched or used to stop a walk early.
const RichTextLayout::BlockIndex& RichTextLayout::block_index() const {
  if (*m_block_index) return **m_block_index;
  BlockIndex index;
  const auto& blocks = *m_span_layouts;
  const std::size_t n = blocks.size();
  index.bottom_so_far.resize(n);
  index.top_from.resize(n);
  index.right_from.resize(n);
  // Bottoms of 20, 50 and 40 become 20, 50 and 50: the lowest edge among the blocks up to and
  // including each one.
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = loom::text::span_layout_bounds(*blocks[i].span_layout);
    const float bottom = b.origin.y.value + b.size.height.value;
    index.bottom_so_far[i] = i == 0 ? bottom : xstd::total_max(index.bottom_so_far[i - 1], bottom);
  }
  // Backwards, as these two tell about a block and all that follow it: the highest top and the
  // rightmost edge still to come. The decrement inside the condition lets the unsigned index end
  // at 0.
  for (std::size_t i = n; i-- > 0;) {
    const auto b = loom::text::span_layout_bounds(*blocks[i].span_layout);
    const float right = b.origin.x.value + b.size.width.value;
    index.top_from[i] = i + 1 == n ? b.origin.y.value : xstd::total_min(index.top_from[i + 1], b.origin.y.value);
    index.right_from[i] = i + 1 == n ? right : xstd::total_max(index.right_from[i + 1], right);
  }
  return m_block_index->emplace(std::move(index));
}

// The first block whose running bottom is at or below y also reaches y itself, because it is the
// one that raised the maximum that far. With running bottoms 20, 50 and 50, a y of 30 gives block
// 1, and a y of 60 gives 3, the block count, for none.
std::size_t RichTextLayout::first_block_reaching(float y) const {
  const auto& bottoms = block_index().bottom_so_far;
  auto it = std::lower_bound(bottoms.begin(), bottoms.end(), y,
                             [](float bottom, float at) { return xstd::total_less(bottom, at); });
  return static_cast<std::size_t>(it - bottoms.begin());
}

// The last range that starts at or before `at`, or range 0 when `at` lies before them all. Where
// two ranges touch, the shared position belongs to the later one. An empty list gives 0 too, so
// callers test for that first.
template <class Key>
std::size_t RichTextLayout::search(std::size_t at, Key key) const {
  const std::size_t above = text_text_rich_ranges().upper_bound(at, key);
  return above == 0 ? 0 : above - 1;
}

// Takes the distance from the start of the range over into the source. Say the rich text ranges
// 0..5 and 8..11 stand at source 2..7 and 11..14: position 3 gives 5, and 9 gives 12.
std::size_t RichTextLayout::utf8_ix_for_rich_text_utf8_ix(std::size_t a, bool clamp) const {
  const TextRangeList ranges = text_text_rich_ranges();
  if (ranges.empty()) return 0;
  const std::size_t i = search(a, [](const RichTextRange& r) { return r.start.rich_text_utf8_ix; });
  const RichTextRange range = ranges[i];
  const std::size_t candidate = range.start.utf8_ix + positive_difference(a, range.start.rich_text_utf8_ix);
  if (candidate <= range.end.utf8_ix) {
    XLOG_DEBUG(kLayoutTarget, "returning utf8_ix={}", candidate);
    return candidate;
  }
  // Reached when the position lies past its range. In the example above, 7 would give 9, beyond
  // the source end 7: clamped it becomes 7, otherwise 11, where the next text starts.
  const std::size_t result = (!clamp && i + 1 < ranges.size()) ? ranges[i + 1].start.utf8_ix : range.end.utf8_ix;
  XLOG_DEBUG(kLayoutTarget, "returning result={}", result);
  return result;
}

// Keeps counting past the end of the range: in the same example 7 gives 9, a place inside the
// markup between the two texts.
std::size_t RichTextLayout::unclamped_utf8_ix_for_rich_text_utf8_ix(std::size_t a) const {
  const TextRangeList ranges = text_text_rich_ranges();
  if (ranges.empty()) return 0;
  const RichTextRange range = ranges[search(a, [](const RichTextRange& r) { return r.start.rich_text_utf8_ix; })];
  return range.start.utf8_ix + positive_difference(a, range.start.rich_text_utf8_ix);
}

// The way back, with the same treatment of gaps: source 9, between the two texts, counts to 7 and
// becomes 5 when clamped, or 8, the start of the next text, when not.
std::size_t RichTextLayout::rich_text_utf8_ix_for_utf8_ix(std::size_t u, bool clamp) const {
  const TextRangeList ranges = text_text_rich_ranges();
  if (ranges.empty()) return 0;
  const std::size_t i = search(u, [](const RichTextRange& r) { return r.start.utf8_ix; });
  const RichTextRange range = ranges[i];
  const std::size_t candidate = range.start.rich_text_utf8_ix + positive_difference(u, range.start.utf8_ix);
  if (clamp || candidate <= range.end.rich_text_utf8_ix) return std::min(candidate, range.end.rich_text_utf8_ix);
  return i + 1 < ranges.size() ? ranges[i + 1].start.rich_text_utf8_ix : range.end.rich_text_utf8_ix;
}

// Gives some position for any point, even one outside all blocks; callers that need a real hit
// have to test the bounds themselves, as span_link_at does.
std::size_t RichTextLayout::rich_text_utf8_ix_for_position(Point p) const {
  const auto& blocks = *m_span_layouts;
  if (blocks.empty()) {
    XLOG_DEBUG(kLayoutTarget, "no rich_text_span_layouts, returning 0");
    return 0;
  }
  // Blocks before the first one reaching down to p are passed in any case;
  // from there, blocks are passed while p lies right of them all.
  for (std::size_t i = first_block_reaching(p.y.value); i < blocks.size(); ++i) {
    if (lt(block_index().right_from[i], p.x.value)) break;
    const auto bounds = loom::text::span_layout_bounds(*blocks[i].span_layout);
    const float bottom = bounds.origin.y.value + bounds.size.height.value;
    const float right = bounds.origin.x.value + bounds.size.width.value;
    // Only the bottom and right edges are tested, so a point in the gap above a block or in the
    // margin left of it is answered by that block.
    if (ge(bottom, p.y.value) && ge(right, p.x.value)) return blocks[i].rich_text_utf8_ix_for_position(p);
  }
  XLOG_DEBUG(kLayoutTarget, "position is beyond this span, continue to next");
  // A point below or right of every candidate goes to the last block, which settles it by its own
  // rule.
  const std::size_t ix = blocks.back().rich_text_utf8_ix_for_position(p);
  XLOG_DEBUG(kLayoutTarget, "last rich_text_span_layout, rich_text_utf8_ix={}", ix);
  return ix;
}

// Finds the block, then the line box within it, then the caret within that line. The binary search
// relies on the blocks being ordered by their rich text ends.
std::optional<PositionResult> RichTextLayout::position_for_rich_text_utf8_ix(std::size_t a) const {
  const auto& blocks = *m_span_layouts;
  if (blocks.empty()) return std::nullopt;
  // Blocks follow each other in the rich text: the first whose end is at or
  // after a is the only one that can hold it. An index before it, held by
  // no block laid out (a long reply's far part lets its layout go), stands
  // at that block's start; one past every block at the last one's end.
  const RichTextSpanLayout* chosen = &blocks.back();
  auto it = std::lower_bound(blocks.begin(), blocks.end(), a, [](const RichTextSpanLayout& block, std::size_t at) {
    return block.rich_text_range.end.rich_text_utf8_ix < at;
  });
  if (it != blocks.end()) chosen = &*it;
  const bool held = chosen->rich_text_range.start.rich_text_utf8_ix <= a && a <= chosen->rich_text_range.end.rich_text_utf8_ix;
  const loom::text::SpanLayoutState& state = *chosen->span_layout;
  const auto bounds = loom::text::span_layout_bounds(state);
  // Is 0 for an index in the gap before the block, which puts the caret at the block's start while
  // `held` tells that the block doesn't contain it.
  const std::size_t b = positive_difference(a, chosen->rich_text_range.start.rich_text_utf8_ix);
  float top = bounds.origin.y.value;
  std::size_t line_start = 0;
  for (const loom::text::LineBox& box : state.line_boxes) {
    if (b < line_start) break;
    // The line's end counts as part of it. With lines of 5 and 3 bytes, 5 is the end of the first
    // line and 6 the start of the second.
    if (b <= line_start + box.len()) {
      auto caret = loom::text::position_from_utf8_ix(box, b - line_start, bounds.size.width.value, state.text_align,
                                                      loom::text::Bias::Left);
      if (!caret) break;
      PositionResult result {{loom::geometry::Pixels(bounds.origin.x.value + caret->point.x),
                              loom::geometry::Pixels(top + caret->point.y)},
                             caret->height,
                             held};
      XLOG_DEBUG(kLayoutTarget, "line_box, position_height={}", result.height);
      return result;
    }
    top += box.state->size.height.value;
    // One more than the length, for the line break byte that no line box contains.
    line_start += box.len() + 1;
  }
  // Either the index lies past the last line or the line gave no caret; the block's bottom right
  // corner then stands for it, one line height tall.
  PositionResult corner {bounds.bottom_right(), state.line_height.value, held};
  XLOG_DEBUG(kLayoutTarget, "position_height={}", corner.height);
  return corner;
}

// First makes sure that p is within a block on all four sides, as the position lookup would also
// answer for a point in a margin and so report a link that isn't under it.
std::optional<SpanLink> RichTextLayout::span_link_at(Point p) const {
  bool inside = false;
  const auto& blocks = *m_span_layouts;
  for (std::size_t i = first_block_reaching(p.y.value); i < blocks.size(); ++i) {
    // No block from here on reaches up to p.
    if (gt(block_index().top_from[i], p.y.value)) break;
    const auto bounds = loom::text::span_layout_bounds(*blocks[i].span_layout);
    const auto corner = bounds.bottom_right();
    if (ge(p.x.value, bounds.origin.x.value) && ge(p.y.value, bounds.origin.y.value) && le(p.x.value, corner.x.value) &&
        le(p.y.value, corner.y.value)) {
      inside = true;
      break;
    }
  }
  if (!inside) return std::nullopt;
  // Clamped, so that a position past the end of its text stays there and does not jump to a link
  // that starts the next text. Links are kept in source positions, hence the second mapping.
  const std::size_t u = utf8_ix_for_rich_text_utf8_ix(rich_text_utf8_ix_for_position(p), true);
  XLOG_DEBUG(kLayoutTarget, "span_links={}", m_links->size());
  for (const SpanLink& link : *m_links) {
    // Half open: a link over source 14..19 is hit at 18 but not at 19.
    if (link.utf8_range.start <= u && u < link.utf8_range.end) {
      XLOG_DEBUG(kLayoutTarget, "span_link={}", link.url.view());
      return link;
    }
  }
  return std::nullopt;
}

// Picks the segments between two caret points, where `h` is the height of the caret's line.
// Segments are returned whole; nothing is cut here to the x of `start` or `end`. `range`, if
// given, only serves to pass over blocks outside the selection.
std::vector<PositionedSegment> RichTextLayout::selection_segments(
    std::optional<std::pair<std::size_t, std::size_t>> range, Point start, Point end, float h) const {
  std::vector<PositionedSegment> out;
  const float sx = start.x.value, sy = start.y.value, ex = end.x.value, ey = end.y.value;
  // The band runs from the top of the upper point to the bottom of the lower one. With points at y
  // 0 and 40 and h 20 it is 0..60, and a segment starting at 60 is out.
  const float low = xstd::total_min(sy, ey), high = xstd::total_max(sy, ey) + h;
  for (const RichTextSpanLayout& block : *m_span_layouts) {
    if (range) {
      // Blocks that merely touch the range are left out: a selection of 5..8 does not overlap a
      // block at 8..12.
      const bool overlapped = block.rich_text_range.start.rich_text_utf8_ix < range->second &&
                              block.rich_text_range.end.rich_text_utf8_ix > range->first;
      if (!overlapped) {
        XLOG_DEBUG(kLayoutTarget, "is_overlapped={}", overlapped);
        continue;
      }
    }
    const loom::text::SpanLayoutState& state = *block.span_layout;
    const auto bounds = loom::text::span_layout_bounds(state);
    const float width = bounds.size.width.value;
    float y = bounds.origin.y.value;
    for (const loom::text::LineBox& box : state.line_boxes) {
      for (const loom::text::Segment& segment : box.state->segments) {
        const float x = bounds.origin.x.value + loom::text::align_offset(state.text_align, width, segment.width);
        const float seg_y = y;
        // Advanced before any test can skip the segment, since the segments below it still need
        // its height.
        y += segment.height;
        if (!(gt(seg_y + segment.height, low) && lt(seg_y, high))) continue;
        // A segment is on the row of a point if its top falls within the `h` below that point. On
        // the start row, what ends left of the start is dropped; on the end row, what begins right
        // of the end; rows between are taken in full.
        const bool on_start = le(sy, seg_y) && lt(seg_y, sy + h);
        const bool on_end = le(ey, seg_y) && lt(seg_y, ey + h);
        const float right = x + segment.width;
        bool selected = true;
        if (on_start && on_end) {
          XLOG_DEBUG(kLayoutTarget, "is_same_line={}", true);
          selected = gt(right, sx) && lt(x, ex);
        } else if (on_start) {
          selected = gt(right, sx);
        } else if (on_end) {
          selected = lt(x, ex);
        } else {
          XLOG_DEBUG(kLayoutTarget, "is_on_middle_line");
        }
        XLOG_DEBUG(kLayoutTarget, "is_selected={}", selected);
        if (selected) out.push_back({segment, x, seg_y});
      }
    }
  }
  return out;
}

// ---- The source widening of "rich_text::Copy"

namespace {

std::optional<RichTextRange> placed_text(const RichTextMarkup& item) { return displayed_text_range(item); }

}  // namespace

// Tells four cases apart by whether the selection starts exactly where a text starts (`o`) and
// ends exactly where one ends (`m`). Only such an aligned end can take in markup around it; an end
// in the middle of a text is mapped straight. The two positions may come in either order.
Utf8Range source_utf8_range(const RichTextLayout& layout, std::size_t a, std::size_t b, std::size_t source_len) {
  const auto& items = layout.rich_text_markups();
  const std::size_t S = std::min(a, b), E = std::max(a, b);
  XLOG_DEBUG(kLayoutTarget, "rich_text_utf8_ix={}..{}", S, E);
  std::optional<std::size_t> o, m;
  for (std::size_t k = 0; k < items.size() && (!o || !m); ++k) {
    const auto text = placed_text(items[k]);
    if (!text) continue;
    if (!o) {
      XLOG_DEBUG(kLayoutTarget, "start_rich_text_utf8_ix={}", text->start.rich_text_utf8_ix);
      if (text->start.rich_text_utf8_ix == S) o = k;
    }
    if (!m) {
      XLOG_DEBUG(kLayoutTarget, "end_rich_text_utf8_ix={}", text->end.rich_text_utf8_ix);
      if (text->end.rich_text_utf8_ix == E) m = k;
    }
  }
  XLOG_DEBUG(kLayoutTarget, "start_text_markup_ix={}, end_text_markup_ix={}", o ? static_cast<long long>(*o) : -1,
             m ? static_cast<long long>(*m) : -1);
  // The nearest text item before k, or 0 without one. Markup that opens just before text k stands
  // between the two, which is why the searches below start here.
  auto prev = [&](std::size_t k) -> std::size_t {
    for (std::size_t j = k; j-- > 0;) {
      if (placed_text(items[j])) {
        XLOG_DEBUG(kLayoutTarget, "previous_text_markup_ix={}", j);
        return j;
      }
    }
    return 0;
  };
  auto text_range = [&](std::size_t k) { return *placed_text(items[k]); };
  // The first covering range in [from, to) that `fits`, Text items before
  // `texts_from` skipped.
  auto covering = [&](std::size_t from, std::size_t to, auto fits,
                      std::size_t texts_from = 0) -> std::optional<RichTextRange> {
    for (std::size_t k = from; k < to && k < items.size(); ++k) {
      if (k < texts_from && std::holds_alternative<Text>(items[k])) continue;
      auto c = rich_text_range(items[k]);
      if (c && fits(*c)) return c;
    }
    return std::nullopt;
  };

  if (o && m) {
    const RichTextRange ro = text_range(*o), rm = text_range(*m);
    // Without a text after the selection, the source's end is the limit, so closing marks at the
    // very end can still be taken.
    std::size_t next_start = source_len;
    for (std::size_t k = *m + 1; k < items.size(); ++k) {
      if (const auto text = placed_text(items[k])) {
        next_start = text->start.utf8_ix;
        break;
      }
    }
    XLOG_DEBUG(kLayoutTarget, "next_text_utf8_ix={}", next_start);
    // NOTE: the text before the selection is no markup around it: where it
    // touches the selected text in the source (a link found in plain text)
    // it would drag its unselected words into the copy.
    const std::size_t from = prev(*o);
    // The markup has to end no earlier than the selected text starts and no later than the next
    // text starts; one that reaches further also holds text that was not selected.
    auto c = covering(from, *m, [&](const RichTextRange& c) {
      return ro.start.utf8_ix <= c.end.utf8_ix && c.end.utf8_ix <= next_start;
    }, *o);
    if (c) {
      // In "a **bold** c" with "bold" selected, the text is at 4..8 and the next one starts at 10.
      // An emphasis item covering 2..10 fits, so the copy is 2..10, with its asterisks.
      Utf8Range out {std::min(c->start.utf8_ix, ro.start.utf8_ix), std::max(c->end.utf8_ix, rm.end.utf8_ix)};
      XLOG_DEBUG(kLayoutTarget, "returning, utf8_range={}..{}", out.start, out.end);
      return out;
    }
    XLOG_DEBUG(kLayoutTarget, "no covering markup");
  } else if (o) {
    const RichTextRange ro = text_range(*o);
    const std::size_t uE = layout.unclamped_utf8_ix_for_rich_text_utf8_ix(E);
    // The end is inside a text, so only markup that closes after the first text and by the
    // selection's end counts. In "**bold** rest" with "bold re" selected, the end maps to 11 and
    // markup over 0..8 fits, giving 0..11. With just "bo" selected the end is 4, and the marks
    // stay out.
    auto c = covering(prev(*o), *o, [&](const RichTextRange& c) {
      return ro.end.utf8_ix <= c.end.utf8_ix && c.end.utf8_ix <= uE;
    });
    if (c) return {std::min(c->start.utf8_ix, ro.end.utf8_ix), uE};
  } else if (m) {
    const RichTextRange rm = text_range(*m);
    const std::size_t uS = layout.unclamped_utf8_ix_for_rich_text_utf8_ix(S);
    // The selection starts inside the very text it ends with, so it holds no complete markup:
    // "old" out of "**bold**" gives 3..6.
    if (uS > rm.start.utf8_ix) return {uS, rm.end.utf8_ix};
    // The mirror case: markup that opens within the selection is taken to its close. In "some
    // **bold**" with "me bold" selected, the start maps to 2, markup over 5..13 fits, and the copy
    // is 2..13.
    auto c = covering(prev(*m), *m, [&](const RichTextRange& c) {
      return uS <= c.start.utf8_ix && c.start.utf8_ix <= rm.end.utf8_ix;
    });
    if (c) return {uS, std::max(c->end.utf8_ix, rm.end.utf8_ix)};
  }
  // Also reached from the cases above when no markup fitted. Both ends are then mapped as they
  // are, with nothing widened.
  XLOG_DEBUG(kLayoutTarget, "not boundary-aligned");
  Utf8Range out {layout.unclamped_utf8_ix_for_rich_text_utf8_ix(S), layout.unclamped_utf8_ix_for_rich_text_utf8_ix(E)};
  XLOG_DEBUG(kLayoutTarget, "rich_text_utf8_range={}..{}, utf8_range={}..{}", S, E, out.start, out.end);
  return out;
}

}  // namespace headless::components::rich_text::rich_text::xelement
