/*
 * Decides whether two runs of markup items match, and whether two sources hold the same bytes
 * where those items point. The item comparison is one overload set, `same`: the variant overload
 * checks that both sides hold the same alternative, then dispatches on it, and the tag and span
 * wrappers lead back into it for their inner variants. Since items mostly record positions rather
 * than text, equal items do not prove equal text; same_source answers that second question from
 * the source bytes.
 */
#include "headless/components/rich_text/rich_text/xelement/same_markup.h"

#include <algorithm>
#include <cstdint>

namespace headless::components::rich_text::rich_text::xelement {

namespace {

// Declared ahead of its body because the Tag, TagEnd, Span and SpanEnd overloads below call it on
// their inner variants.
template <class... Ts>
bool same(const std::variant<Ts...>& a, const std::variant<Ts...>& b);

// Compares addresses, not contents: two boxes with equal values in separate allocations differ.
// Boxed tags avoid this through the non-template overloads further down.
template <class T>
bool same(const xstd::Box<T>& a, const xstd::Box<T>& b) {
  return &*a == &*b;
}

bool same(const HeadingTag& a, const HeadingTag& b) {
  return a.heading_level == b.heading_level && a.rich_text_range == b.rich_text_range;
}
bool same(const ParagraphTag& a, const ParagraphTag& b) { return a.rich_text_range == b.rich_text_range; }
bool same(const BlockquoteTag& a, const BlockquoteTag& b) { return a.rich_text_range == b.rich_text_range; }
// The layout cell takes part: the Markdown walk makes a new one for each code block it meets, so a
// block that was walked again differs even when its text and position did not change.
bool same(const CodeBlockTag& a, const CodeBlockTag& b) {
  return a.syntax_name == b.syntax_name && a.rich_text_ix == b.rich_text_ix &&
         a.text_rich_text_range == b.text_rich_text_range && a.span_layout == b.span_layout;
}
bool same(const ListTag& a, const ListTag& b) {
  return a.list_level == b.list_level && a.start_ix == b.start_ix && a.rich_text_range == b.rich_text_range;
}
bool same(const ListItemTag& a, const ListItemTag& b) { return a.rich_text_ix == b.rich_text_ix; }
bool same(const FootnoteDefinitionTag& a, const FootnoteDefinitionTag& b) { return a.label == b.label; }
// The walk fills in row_count when the table ends, so a table that gained a row already differs
// here, at its first item.
bool same(const TableTag& a, const TableTag& b) {
  return a.column_alignments == b.column_alignments && a.row_count == b.row_count && a.rich_text_ix == b.rich_text_ix;
}
bool same(const TableHeadTag& a, const TableHeadTag& b) {
  return a.rich_text_range == b.rich_text_range && a.head_ix == b.head_ix;
}
bool same(const TableRowTag& a, const TableRowTag& b) {
  return a.rich_text_range == b.rich_text_range && a.row_ix == b.row_ix;
}
bool same(const TableCellTag& a, const TableCellTag& b) {
  return a.rich_text_range == b.rich_text_range && a.row_ix == b.row_ix && a.column_ix == b.column_ix;
}
bool same(const DivTag& a, const DivTag& b) {
  return a.rich_text_ix == b.rich_text_ix && same(a.style, b.style) && a.class_name == b.class_name;
}
bool same(const ImageTag& a, const ImageTag& b) {
  return a.url == b.url && a.title == b.title && a.alt_text == b.alt_text && a.rich_text_ix == b.rich_text_ix &&
         same(a.style, b.style) && a.object_fit == b.object_fit && a.class_name == b.class_name;
}
bool same(const VideoTag& a, const VideoTag& b) {
  return a.url == b.url && a.title == b.title && a.rich_text_ix == b.rich_text_ix && same(a.style, b.style) &&
         a.class_name == b.class_name;
}
bool same(const AudioTag& a, const AudioTag& b) { return a.tracks == b.tracks && a.rich_text_ix == b.rich_text_ix; }
bool same(const EmbedTag& a, const EmbedTag& b) {
  return a.rich_text_ix == b.rich_text_ix && a.url == b.url && a.name == b.name && a.mine_type == b.mine_type &&
         same(a.style, b.style);
}
bool same(const MetadataBlockTag& a, const MetadataBlockTag& b) { return a.kind == b.kind; }
// Nothing to compare: the variant overload has already checked that both sides are of this type.
bool same(const DefinitionListTag&, const DefinitionListTag&) { return true; }
bool same(const DefinitionListTitleTag&, const DefinitionListTitleTag&) { return true; }
bool same(const DefinitionListDefinitionTag&, const DefinitionListDefinitionTag&) { return true; }

// Tag ends, spans and span ends hold at most one position or range.
template <class T>
auto same(const T& a, const T& b) -> decltype(a.rich_text_ix == b.rich_text_ix) {
  // The trailing return type limits this template to types with a rich_text_ix; where a type also
  // has its own overload above, the non-template wins. A new type with further fields needs such
  // an overload, or only its index is compared.
  return a.rich_text_ix == b.rich_text_ix;
}
bool same(const CodeSpan& a, const CodeSpan& b) { return a.rich_text_range == b.rich_text_range; }
bool same(const EmphasisSpan& a, const EmphasisSpan& b) { return a.rich_text_range == b.rich_text_range; }
bool same(const StrongSpan& a, const StrongSpan& b) { return a.rich_text_range == b.rich_text_range; }
bool same(const StrikethroughSpan& a, const StrikethroughSpan& b) { return a.rich_text_range == b.rich_text_range; }
bool same(const BlockquoteTagEnd&, const BlockquoteTagEnd&) { return true; }
bool same(const CodeBlockTagEnd&, const CodeBlockTagEnd&) { return true; }
bool same(const FootnoteDefinitionTagEnd&, const FootnoteDefinitionTagEnd&) { return true; }
bool same(const DefinitionListTagEnd&, const DefinitionListTagEnd&) { return true; }
bool same(const DefinitionListTitleTagEnd&, const DefinitionListTitleTagEnd&) { return true; }
bool same(const DefinitionListDefinitionTagEnd&, const DefinitionListDefinitionTagEnd&) { return true; }
bool same(const MetadataBlockTagEnd& a, const MetadataBlockTagEnd& b) { return a.kind == b.kind; }
// The walk makes element_id from the link's source position, so a link that merely moved counts as
// different.
bool same(const LinkSpan& a, const LinkSpan& b) {
  return a.element_id == b.element_id && a.url == b.url && a.rich_text_range == b.rich_text_range &&
         a.title == b.title && a.utf8_range == b.utf8_range;
}

// The tags kept on the heap compare by what they hold.
template <class T>
auto same_held(const xstd::Box<T>& a, const xstd::Box<T>& b) -> decltype(same(*a, *b)) {
  // Has its own name because a second `same` template over Box would be ambiguous with the
  // identity one above.
  return same(*a, *b);
}
// As non-templates these win over the Box template, which would compare addresses. A boxed type
// without a line here falls back to identity, so a rebuilt but equal item would count as changed.
bool same(const xstd::Box<HeadingTag>& a, const xstd::Box<HeadingTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<CodeBlockTag>& a, const xstd::Box<CodeBlockTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<ListTag>& a, const xstd::Box<ListTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<TableTag>& a, const xstd::Box<TableTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<TableHeadTag>& a, const xstd::Box<TableHeadTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<TableRowTag>& a, const xstd::Box<TableRowTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<TableCellTag>& a, const xstd::Box<TableCellTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<DivTag>& a, const xstd::Box<DivTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<AudioTag>& a, const xstd::Box<AudioTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<ImageTag>& a, const xstd::Box<ImageTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<VideoTag>& a, const xstd::Box<VideoTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<EmbedTag>& a, const xstd::Box<EmbedTag>& b) { return same_held(a, b); }
bool same(const xstd::Box<LinkSpan>& a, const xstd::Box<LinkSpan>& b) { return same_held(a, b); }

bool same(const FootnoteReference&, const FootnoteReference&) { return true; }
bool same(const HardBreak& a, const HardBreak& b) { return a.ix == b.ix; }
bool same(const Html&, const Html&) { return true; }
bool same(const InlineHtml&, const InlineHtml&) { return true; }
bool same(const Rule& a, const Rule& b) { return a.range == b.range; }
bool same(const SoftBreak& a, const SoftBreak& b) { return a.ix == b.ix; }
bool same(const Tag& a, const Tag& b) { return same(a.tag, b.tag); }
bool same(const TagEnd& a, const TagEnd& b) { return same(a.tag_end, b.tag_end); }
bool same(const Span& a, const Span& b) { return same(a.span, b.span); }
bool same(const SpanEnd& a, const SpanEnd& b) { return same(a.span_end, b.span_end); }
bool same(const TaskListMarker& a, const TaskListMarker& b) { return a.checked == b.checked; }
// Only the range is compared: replacing "cat" by "dog" in place passes here, and same_source has
// to catch it.
bool same(const Text& a, const Text& b) { return a.rich_text_range == b.rich_text_range; }
// Math items carry a copy of their text, so content is compared here rather than a position.
bool same(const InlineMath& a, const InlineMath& b) { return a.source == b.source; }
bool same(const DisplayMath& a, const DisplayMath& b) { return a.source == b.source; }

// The body must stay below the other overloads: the call in the visitor finds functions of this
// unnamed namespace only if they are declared before this point.
template <class... Ts>
bool same(const std::variant<Ts...>& a, const std::variant<Ts...>& b) {
  // Must come first, since std::get below throws when b holds another alternative.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        return same(x, std::get<T>(b));
      },
      a);
}

}  // namespace

bool same_items(std::span<const RichTextMarkup> a, std::span<const RichTextMarkup> b) {
  // Items are compared pairwise by position, so one inserted item makes the runs differ. Two empty
  // runs are equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i], b[i])) return false;
  }
  return true;
}

// Merges the items' ranges into one span from the lowest start to the highest end and compares
// that span. Items at 10..15 and 20..24 give 10..24, so a change in the bytes between them counts
// too.
bool same_source(std::span<const RichTextMarkup> items, std::string_view a, std::string_view b,
                 std::size_t common_prefix) {
  // Start values for the minimum and maximum: if no item has a range, lo stays above hi and the
  // result is true.
  std::size_t lo = SIZE_MAX, hi = 0;
  for (const RichTextMarkup& item : items) {
    const std::optional<RichTextRange> range = rich_text_range(item);
    // Embedded HTML text sits at (0, 0) and names no source of its own.
    if (!range || *range == RichTextRange {}) continue;
    // Texts read as many bytes as they cover rich text, code the source range.
    const std::size_t rich = range->end.rich_text_utf8_ix >= range->start.rich_text_utf8_ix
                                 ? range->end.rich_text_utf8_ix - range->start.rich_text_utf8_ix
                                 : 0;
    lo = std::min(lo, range->start.utf8_ix);
    // Takes the farther of the two ends: a start at source 10 with source end 14 but 6 rich text
    // bytes reaches to 16.
    hi = std::max({hi, range->end.utf8_ix, range->start.utf8_ix + rich});
  }
  // With 24 or more shared leading bytes, the span 10..24 needs no comparison.
  if (lo >= hi || hi <= common_prefix) return true;
  // If only one source is too short for the span, the shown bytes differ; if both are, their
  // remainders from lo decide.
  if (hi > a.size() || hi > b.size()) return hi > a.size() && hi > b.size() && a.substr(lo) == b.substr(lo);
  return a.substr(lo, hi - lo) == b.substr(lo, hi - lo);
}

}  // namespace headless::components::rich_text::rich_text::xelement
