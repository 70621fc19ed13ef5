#pragma once
// The rich text markup: the flat list of items between a message's source
// (markdown, embedded HTML) and what is laid out, selected and copied. Block
// structure comes as Tag / TagEnd pairs, inline formatting as Span / SpanEnd
// pairs, and displayed text as Text items naming source ranges, in document
// order. Positions are RichTextIx pairs: a byte offset into the source and
// one into the rich text (the displayed pieces in order).
//
//   auto markup = markdown::markdown_to_markup("Hello");
//   debug(markup[1]);  // "Text { rich_text_range: (0, 0)..(5, 5) }"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "loom/element/element_id.h"
#include "loom/style/style.h"
#include "loom/text/span_layout.h"
#include "xstd/box.h"
#include "xstd/shared_string.h"

namespace headless::components::rich_text::rich_text {

using xstd::SharedString;

struct RichTextIx {
  std::size_t utf8_ix { 0 };
  std::size_t rich_text_utf8_ix { 0 };
  friend bool operator==(const RichTextIx&, const RichTextIx&) = default;
};

struct RichTextRange {
  RichTextIx start;
  RichTextIx end;
  friend bool operator==(const RichTextRange&, const RichTextRange&) = default;
};

struct Utf8Range {
  std::size_t start { 0 };
  std::size_t end { 0 };
  friend bool operator==(const Utf8Range&, const Utf8Range&) = default;
};

enum class HeadingLevel : std::uint8_t { H1, H2, H3, H4, H5, H6 };
enum class ColumnAlignment : std::uint8_t { None, Left, Center, Right };
enum class ObjectFit : std::uint8_t { Fill, Contain, Cover, ScaleDown, None };
enum class MetadataBlockKind : std::uint8_t { YamlStyle, PlusesStyle };

// ---- Tags, in their declared order.
struct HeadingTag {
  HeadingLevel heading_level { HeadingLevel::H1 };
  RichTextRange rich_text_range;
};
struct ParagraphTag {
  RichTextRange rich_text_range;
};
struct BlockquoteTag {
  RichTextRange rich_text_range;
};
struct CodeBlockTag {
  std::optional<SharedString> syntax_name;
  RichTextIx rich_text_ix;
  RichTextRange text_rich_text_range;
  loom::text::SpanLayout span_layout;
};
struct ListTag {
  std::size_t list_level { 0 };
  std::optional<std::uint64_t> start_ix;
  RichTextRange rich_text_range;
};
struct ListItemTag {
  RichTextIx rich_text_ix;
};
struct FootnoteDefinitionTag {
  SharedString label;
};
struct TableTag {
  std::vector<ColumnAlignment> column_alignments;
  std::size_t row_count { 0 };
  RichTextIx rich_text_ix;
};
struct TableHeadTag {
  RichTextRange rich_text_range;
  std::size_t head_ix { 0 };
};
struct TableRowTag {
  RichTextRange rich_text_range;
  std::size_t row_ix { 0 };
};
struct TableCellTag {
  RichTextRange rich_text_range;
  std::size_t row_ix { 0 };
  std::size_t column_ix { 0 };
};
struct DivTag {
  RichTextIx rich_text_ix;
  xstd::Box<loom::style::StyleRefinement> style;
  std::optional<SharedString> class_name;
};
struct ImageTag {
  SharedString url;
  std::optional<SharedString> title;
  std::optional<SharedString> alt_text;
  RichTextIx rich_text_ix;
  xstd::Box<loom::style::StyleRefinement> style;
  ObjectFit object_fit { ObjectFit::None };
  std::optional<SharedString> class_name;
};
struct VideoTag {
  SharedString url;
  std::optional<SharedString> title;
  RichTextIx rich_text_ix;
  xstd::Box<loom::style::StyleRefinement> style;
  std::optional<SharedString> class_name;
};
struct AudioTag {
  std::vector<SharedString> tracks;
  RichTextIx rich_text_ix;
};
struct EmbedTag {
  RichTextIx rich_text_ix;
  SharedString url;
  std::optional<SharedString> name;
  std::optional<SharedString> mine_type;
  xstd::Box<loom::style::StyleRefinement> style;
};
struct MetadataBlockTag {
  MetadataBlockKind kind { MetadataBlockKind::YamlStyle };
};
struct DefinitionListTag {};
struct DefinitionListTitleTag {};
struct DefinitionListDefinitionTag {};

// The tags larger than a paragraph's live on the heap, so that an item
// costs what a paragraph's does: a long reply holds hundreds of thousands
// of them.
using MarkupTag = std::variant<xstd::Box<HeadingTag>, ParagraphTag, BlockquoteTag, xstd::Box<CodeBlockTag>,
                               xstd::Box<ListTag>, ListItemTag, FootnoteDefinitionTag, xstd::Box<TableTag>,
                               xstd::Box<TableHeadTag>, xstd::Box<TableRowTag>, xstd::Box<TableCellTag>,
                               xstd::Box<DivTag>, xstd::Box<ImageTag>, xstd::Box<VideoTag>, xstd::Box<AudioTag>,
                               xstd::Box<EmbedTag>, MetadataBlockTag, DefinitionListTag, DefinitionListTitleTag,
                               DefinitionListDefinitionTag>;

// ---- Tag ends, in their declared order (not the tags' order).
struct HeadingTagEnd { RichTextIx rich_text_ix; };
struct ParagraphTagEnd { RichTextIx rich_text_ix; };
struct BlockquoteTagEnd {};
struct CodeBlockTagEnd {};
struct ListTagEnd { RichTextIx rich_text_ix; };
struct ListItemTagEnd { RichTextIx rich_text_ix; };
struct FootnoteDefinitionTagEnd {};
struct DefinitionListTagEnd {};
struct DefinitionListTitleTagEnd {};
struct DefinitionListDefinitionTagEnd {};
struct TableTagEnd { RichTextIx rich_text_ix; };
struct TableHeadTagEnd { RichTextIx rich_text_ix; };
struct TableRowTagEnd { RichTextIx rich_text_ix; };
struct TableCellTagEnd { RichTextIx rich_text_ix; };
struct DivTagEnd { RichTextIx rich_text_ix; };
struct ImageTagEnd { RichTextIx rich_text_ix; };
struct VideoTagEnd { RichTextIx rich_text_ix; };
struct EmbedTagEnd { RichTextIx rich_text_ix; };
struct AudioTagEnd { RichTextIx rich_text_ix; };
struct MetadataBlockTagEnd { MetadataBlockKind kind { MetadataBlockKind::YamlStyle }; };

using MarkupTagEnd = std::variant<HeadingTagEnd, ParagraphTagEnd, BlockquoteTagEnd, CodeBlockTagEnd, ListTagEnd,
                                  ListItemTagEnd, FootnoteDefinitionTagEnd, DefinitionListTagEnd,
                                  DefinitionListTitleTagEnd, DefinitionListDefinitionTagEnd, TableTagEnd,
                                  TableHeadTagEnd, TableRowTagEnd, TableCellTagEnd, DivTagEnd, ImageTagEnd,
                                  VideoTagEnd, EmbedTagEnd, AudioTagEnd, MetadataBlockTagEnd>;

// ---- Spans and span ends.
struct CodeSpan { RichTextRange rich_text_range; };
struct EmphasisSpan { RichTextRange rich_text_range; };
struct StrongSpan { RichTextRange rich_text_range; };
struct StrikethroughSpan { RichTextRange rich_text_range; };
struct LinkSpan {
  loom::element::ElementId element_id;
  SharedString url;
  RichTextRange rich_text_range;
  std::optional<SharedString> title;
  Utf8Range utf8_range;
};
using MarkupSpan = std::variant<CodeSpan, EmphasisSpan, StrongSpan, StrikethroughSpan, xstd::Box<LinkSpan>>;

struct EmphasisSpanEnd { RichTextIx rich_text_ix; };
struct StrongSpanEnd { RichTextIx rich_text_ix; };
struct StrikethroughSpanEnd { RichTextIx rich_text_ix; };
struct CodeSpanEnd { RichTextIx rich_text_ix; };
struct LinkSpanEnd { RichTextIx rich_text_ix; };
using MarkupSpanEnd = std::variant<EmphasisSpanEnd, StrongSpanEnd, StrikethroughSpanEnd, CodeSpanEnd, LinkSpanEnd>;

// ---- Items, in their declared order.
struct FootnoteReference {};
struct HardBreak { RichTextIx ix; };
struct Html {};
struct InlineHtml {};
struct Rule { RichTextRange range; };
struct SoftBreak { RichTextIx ix; };
struct Tag { MarkupTag tag; };
struct TagEnd { MarkupTagEnd tag_end; };
struct Span { MarkupSpan span; };
struct SpanEnd { MarkupSpanEnd span_end; };
struct TaskListMarker { bool checked { false }; };
struct Text { RichTextRange rich_text_range; };
struct InlineMath { std::string source; };
struct DisplayMath { std::string source; };

using RichTextMarkup = std::variant<FootnoteReference, HardBreak, Html, InlineHtml, Rule, SoftBreak, Tag, TagEnd, Span,
                                    SpanEnd, TaskListMarker, Text, InlineMath, DisplayMath>;
static_assert(sizeof(RichTextMarkup) <= 48, "a paragraph's items stay small");

// A tag's or span's alternative as its own type, whether it is held on the
// heap or not.
template <class T>
struct IsBoxed : std::false_type {};
template <class T>
struct IsBoxed<xstd::Box<T>> : std::true_type {};

// std::visit over a tag or span, calling `f` with the alternative itself.
template <class F, class V>
decltype(auto) visit_markup(F&& f, V&& v) {
  return std::visit(
      [&](auto&& x) -> decltype(auto) {
        if constexpr (IsBoxed<std::remove_cvref_t<decltype(x)>>::value)
          return f(*x);
        else
          return f(x);
      },
      std::forward<V>(v));
}

// std::get_if over a tag or span by the alternative's own type.
template <class T, class... Ts>
T* markup_if(std::variant<Ts...>& v) {
  if constexpr ((std::is_same_v<xstd::Box<T>, Ts> || ...)) {
    auto* box = std::get_if<xstd::Box<T>>(&v);
    return box ? &**box : nullptr;
  } else {
    return std::get_if<T>(&v);
  }
}
template <class T, class... Ts>
const T* markup_if(const std::variant<Ts...>& v) {
  return markup_if<T>(const_cast<std::variant<Ts...>&>(v));
}

// The immutable, shared list a parser builds once per source text.
using RichTextMarkups = std::shared_ptr<const std::vector<RichTextMarkup>>;

// A link found in the rich text, kept beside the markup for hit testing.
struct SpanLink {
  SharedString url;
  Utf8Range utf8_range;
};

// The item's covering range: Text, every span, and the Heading, Paragraph,
// Blockquote, CodeBlock (its text range) and List tags; none for the rest.
std::optional<RichTextRange> rich_text_range(const RichTextMarkup& item);

// The record notation the logs print: "(12, 5)", "(12, 5)..(17, 10)",
// "Tag(Heading(HeadingTag { heading_level: H2, rich_text_range: (0, 0)..(7, 5) }))".
std::string debug(const RichTextIx& ix);
std::string debug(const RichTextRange& range);
std::string debug(const RichTextMarkup& item);
// "Image(ImageTag { url: \"a.png\", .. })"
std::string debug(const MarkupTag& tag);
// "[item, item]"
std::string debug(const std::vector<RichTextMarkup>& items);

// The three ready refinements of the inline spans: italic, weight 700, and a
// 1 px strikethrough in the text's own colour.
const loom::style::TextStyleRefinement& emphasis_text_style();
const loom::style::TextStyleRefinement& strong_text_style();
const loom::style::TextStyleRefinement& strikethrough_text_style();

}  // namespace headless::components::rich_text::rich_text
