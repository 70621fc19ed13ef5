#pragma once
// RichTextLayout: the finished layout of one rich text, as the mouse
// handlers and the copy commands read it: the markup, the rich ranges of its
// text items, the laid-out blocks in document order and the links. Shared
// immutable lists: a copy costs a few reference counts.
//
//   RichTextLayout layout(markups, std::move(blocks), std::move(links));
//   std::size_t source = layout.utf8_ix_for_rich_text_utf8_ix(ix, /*clamp=*/false);
//   auto link = layout.span_link_at(mouse);

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_span_layout.h"
#include "loom/text/line_box_state.h"

namespace headless::components::rich_text::rich_text::xelement {

using Point = loom::geometry::Point<loom::geometry::Pixels>;

// One visual line of a block, placed in window pixels.
struct PositionedSegment {
  loom::text::Segment segment;
  float x { 0 };
  float y { 0 };
};

// The caret's top-left point at an index and the line's height there.
struct PositionResult {
  Point position {};
  float height { 0 };
  // False when no laid-out block holds the index: the point is then the
  // start of the next block, or the end of the last.
  bool held { true };
};

// The range of displayed text an item names: a Text item's, or a code
// block's text. Text items at (0, 0) (embedded HTML text) name none, so
// that the ranges stay sorted for the searches. Code text counts as
// displayed text so that a selection in a code block maps to its source
// and copies it.
std::optional<RichTextRange> displayed_text_range(const RichTextMarkup& item);

// The displayed text ranges of a markup in order, read from its items: a
// long reply holds one for each of its paragraphs, so only the items'
// indices are kept.
class TextRangeList {
 public:
  TextRangeList(const std::vector<RichTextMarkup>& markups, const std::vector<std::size_t>& markup_ixs)
      : m_markups(&markups), m_ixs(&markup_ixs) {}
  std::size_t size() const { return m_ixs->size(); }
  bool empty() const { return m_ixs->empty(); }
  RichTextRange operator[](std::size_t i) const { return *displayed_text_range((*m_markups)[(*m_ixs)[i]]); }
  RichTextRange back() const { return (*this)[size() - 1]; }
  // The first index whose range's `key` lies above `value` (size() if none).
  template <class Key>
  std::size_t upper_bound(std::size_t value, Key key) const {
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (value < key((*this)[mid])) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  }
  friend bool operator==(const TextRangeList& a, const TextRangeList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  const std::vector<RichTextMarkup>* m_markups;
  const std::vector<std::size_t>* m_ixs;
};

class RichTextLayout {
 public:
  RichTextLayout();
  RichTextLayout(RichTextMarkups markups, std::vector<RichTextSpanLayout> span_layouts, std::vector<SpanLink> links);
  // The same, taking the text ranges over from `earlier` (they depend on
  // nothing but the markup): all of them when it was made from the same
  // markup, else those of the first `same_items` items, which both markups
  // share.
  RichTextLayout(RichTextMarkups markups, std::vector<RichTextSpanLayout> span_layouts, std::vector<SpanLink> links,
                 const RichTextLayout* earlier, std::size_t same_items);

  // The same blocks after they moved (a scroll): they share all but the
  // index of their bounds.
  RichTextLayout moved() const {
    RichTextLayout out = *this;
    out.m_block_index = std::make_shared<std::optional<BlockIndex>>();
    return out;
  }

  const std::vector<RichTextMarkup>& rich_text_markups() const { return *m_markups; }
  const RichTextMarkups& shared_markups() const { return m_markups; }
  // The displayed text ranges in markup order (see displayed_text_range).
  TextRangeList text_text_rich_ranges() const { return {*m_markups, *m_text_markup_ixs}; }
  // The markup index of each of those ranges.
  const std::vector<std::size_t>& text_markup_ixs() const { return *m_text_markup_ixs; }
  const std::vector<RichTextSpanLayout>& rich_text_span_layouts() const { return *m_span_layouts; }
  const std::vector<SpanLink>& span_links() const { return *m_links; }

  // Rich text to source. A position in the gap after a text moves forward
  // to the next text with clamp off, back to the end of this one with it on.
  std::size_t utf8_ix_for_rich_text_utf8_ix(std::size_t rich_text_utf8_ix, bool clamp) const;
  // The same without the gap rule: may run past a text's end.
  std::size_t unclamped_utf8_ix_for_rich_text_utf8_ix(std::size_t rich_text_utf8_ix) const;
  // Source to rich text, the mirror.
  std::size_t rich_text_utf8_ix_for_utf8_ix(std::size_t utf8_ix, bool clamp) const;

  // The rich text index under a window point, over all blocks.
  std::size_t rich_text_utf8_ix_for_position(Point position) const;
  std::optional<PositionResult> position_for_rich_text_utf8_ix(std::size_t rich_text_utf8_ix) const;
  // The link under a point: inside a block's bounds, edges included.
  std::optional<SpanLink> span_link_at(Point position) const;
  // The visual lines a selection covers, whole, in order.
  std::vector<PositionedSegment> selection_segments(std::optional<std::pair<std::size_t, std::size_t>> range,
                                                    Point start, Point end, float end_line_height) const;

 private:
  // The entry with the greatest key not above `at`, or the first.
  template <class Key>
  std::size_t search(std::size_t at, Key key) const;

  // Over the blocks' bounds as laid out when it was first asked for: the
  // greatest bottom up to each block, the least top and greatest right edge
  // from each block on. They keep the searches of the first block below or
  // under a point logarithmic while they answer as the walks in order do.
  // Built on the first search, so that a frame no pointer searches (a long
  // reply streaming, scrolled) does not walk every block for it.
  struct BlockIndex {
    std::vector<float> bottom_so_far;
    std::vector<float> top_from;
    std::vector<float> right_from;
  };
  const BlockIndex& block_index() const;
  // The first block whose bottom is at or below y.
  std::size_t first_block_reaching(float y) const;

  RichTextMarkups m_markups;
  std::shared_ptr<const std::vector<std::size_t>> m_text_markup_ixs;
  std::shared_ptr<const std::vector<RichTextSpanLayout>> m_span_layouts;
  std::shared_ptr<const std::vector<SpanLink>> m_links;
  // Shared by the copies, which the first search builds it for.
  std::shared_ptr<std::optional<BlockIndex>> m_block_index;
};

// The source range "rich_text::Copy" takes for a selection [a, b] (either
// order): widened to the covering markup where an end sits exactly on a text
// item's boundary. May be inverted (copy nothing) or run past the source.
Utf8Range source_utf8_range(const RichTextLayout& layout, std::size_t a, std::size_t b, std::size_t source_len);

}  // namespace headless::components::rich_text::rich_text::xelement
