/*
 * Turns markup items into record notation for logs, answers which range an item covers, and hands
 * out the text styles for emphasis, strong and strikethrough. Printing runs downwards: the list
 * overload of debug calls the item overload, which passes tags, tag ends, spans and span ends to
 * their own form functions, and those build on small helpers for names, optional text and
 * positions. Items are read and never changed; the lasting state is the three style objects, each
 * built on first use.
 */
#include "headless/components/rich_text/rich_text/rich_text_markup.h"

#include <fmt/format.h>

#include "xstd/overloaded.h"

namespace headless::components::rich_text::rich_text {

namespace {

using xstd::Overloaded;

std::string quoted(const SharedString& text) { return text.debug(); }
// Keeps a missing text apart from an empty one: nullopt prints None, while a present empty string
// still prints inside Some(..).
std::string optional_text(const std::optional<SharedString>& text) {
  return text ? "Some(" + quoted(*text) + ")" : "None";
}
// The enumerators count from 0, so H2 holds the value 1 and the added 1 makes it print as H2.
// Reordering HeadingLevel would change the printed level.
std::string level_name(HeadingLevel level) { return fmt::format("H{}", static_cast<int>(level) + 1); }
std::string alignment_name(ColumnAlignment alignment) {
  switch (alignment) {
    case ColumnAlignment::None: return "None";
    case ColumnAlignment::Left: return "Left";
    case ColumnAlignment::Center: return "Center";
    case ColumnAlignment::Right: return "Right";
  }
  // Reached just for a value outside the enumerators, such as one made by a cast. Leaving out a
  // default label lets the compiler warn when a new alignment has no case.
  return "None";
}
std::string fit_name(ObjectFit fit) {
  switch (fit) {
    case ObjectFit::Fill: return "Fill";
    case ObjectFit::Contain: return "Contain";
    case ObjectFit::Cover: return "Cover";
    case ObjectFit::ScaleDown: return "ScaleDown";
    case ObjectFit::None: return "None";
  }
  // As with the alignments, a value outside the enumerators prints as None, the same text that
  // ObjectFit::None gives.
  return "None";
}
std::string metadata_name(MetadataBlockKind kind) {
  // Two-way test: whatever is not YamlStyle prints as PlusesStyle, so a third kind would need its
  // own branch here.
  return kind == MetadataBlockKind::YamlStyle ? "YamlStyle" : "PlusesStyle";
}
// NOTE: a refinement prints only its name here; its fields are the style's
// business, and the logs that print markup need the positions.
std::string style_form(const loom::style::StyleRefinement&) { return "StyleRefinement { .. }"; }
// Builds the one-field record shared by tags and ends that carry a single position. The doubled
// braces are fmt's escape for literal ones: ListItemTag at (12, 5) gives "ListItemTag {
// rich_text_ix: (12, 5) }".
std::string ix_field(const char* record, const RichTextIx& ix) {
  return fmt::format("{} {{ rich_text_ix: {} }}", record, debug(ix));
}
// The same shape for records whose one printed field is a range, with start and end written by the
// range overload of debug.
std::string range_field(const char* record, const RichTextRange& range) {
  return fmt::format("{} {{ rich_text_range: {} }}", record, debug(range));
}

// Goes through visit_markup rather than std::visit, because several tags sit in a Box and the
// lambdas take the tag itself. There is no catch-all lambda, so a tag added to MarkupTag fails to
// compile until it gets a form here. All branches must return std::string, which is why bare names
// are wrapped in it.
std::string tag_form(const MarkupTag& tag) {
  return visit_markup(
      Overloaded {
          [](const HeadingTag& t) {
            return fmt::format("Heading(HeadingTag {{ heading_level: {}, rich_text_range: {} }})",
                               level_name(t.heading_level), debug(t.rich_text_range));
          },
          [](const ParagraphTag& t) { return "Paragraph(" + range_field("ParagraphTag", t.rich_text_range) + ")"; },
          [](const BlockquoteTag& t) { return "Blockquote(" + range_field("BlockquoteTag", t.rich_text_range) + ")"; },
          [](const CodeBlockTag& t) {
            // A code block prints two positions: rich_text_ix for the block and
            // text_rich_text_range for its text, the one that the function rich_text_range
            // reports. An unset span_layout prints None.
            return fmt::format(
                "CodeBlock(CodeBlockTag {{ syntax_name: {}, rich_text_ix: {}, text_rich_text_range: {}, span_layout: {} }})",
                optional_text(t.syntax_name), debug(t.rich_text_ix), debug(t.text_rich_text_range),
                t.span_layout ? t.span_layout->debug() : "None");
          },
          [](const ListTag& t) {
            // The test is on the optional, not on the number, so a list starting at 0 prints
            // Some(0) and one without a start number prints None.
            return fmt::format("List(ListTag {{ list_level: {}, start_ix: {}, rich_text_range: {} }})", t.list_level,
                               t.start_ix ? fmt::format("Some({})", *t.start_ix) : "None", debug(t.rich_text_range));
          },
          [](const ListItemTag& t) { return "ListItem(" + ix_field("ListItemTag", t.rich_text_ix) + ")"; },
          [](const FootnoteDefinitionTag& t) { return "FootnoteDefinition(" + quoted(t.label) + ")"; },
          [](const TableTag& t) {
            // The comma goes in before an entry once something has been written. That works
            // because alignment_name never returns an empty string: Left and None give "Left,
            // None", and no columns give "[]".
            std::string alignments;
            for (ColumnAlignment a : t.column_alignments) {
              if (!alignments.empty()) alignments += ", ";
              alignments += alignment_name(a);
            }
            return fmt::format("Table(TableTag {{ column_alignments: [{}], row_count: {}, rich_text_ix: {} }})",
                               alignments, t.row_count, debug(t.rich_text_ix));
          },
          [](const TableHeadTag& t) {
            return fmt::format("TableHead(TableHeadTag {{ rich_text_range: {}, head_ix: {} }})",
                               debug(t.rich_text_range), t.head_ix);
          },
          [](const TableRowTag& t) {
            return fmt::format("TableRow(TableRowTag {{ rich_text_range: {}, row_ix: {} }})", debug(t.rich_text_range),
                               t.row_ix);
          },
          [](const TableCellTag& t) {
            return fmt::format("TableCell(TableCellTag {{ rich_text_range: {}, row_ix: {}, column_ix: {} }})",
                               debug(t.rich_text_range), t.row_ix, t.column_ix);
          },
          [](const DivTag& t) {
            // The style's contents are left out by style_form, so two divs that differ in style
            // alone print alike.
            return fmt::format("Div(DivTag {{ rich_text_ix: {}, style: {}, class: {} }})", debug(t.rich_text_ix),
                               style_form(*t.style), optional_text(t.class_name));
          },
          [](const ImageTag& t) {
            // Title, alt text and class are optional and print through optional_text, whereas url
            // is a plain field and prints without Some(..).
            return fmt::format(
                "Image(ImageTag {{ url: {}, title: {}, alt_text: {}, rich_text_ix: {}, style: {}, object_fit: {}, class: {} }})",
                quoted(t.url), optional_text(t.title), optional_text(t.alt_text), debug(t.rich_text_ix),
                style_form(*t.style), fit_name(t.object_fit), optional_text(t.class_name));
          },
          [](const VideoTag& t) {
            return fmt::format("Video(VideoTag {{ url: {}, title: {}, rich_text_ix: {}, style: {}, class: {} }})",
                               quoted(t.url), optional_text(t.title), debug(t.rich_text_ix), style_form(*t.style),
                               optional_text(t.class_name));
          },
          [](const AudioTag& t) {
            std::string tracks;
            // Tracks keep their stored order, and a tag without tracks prints an empty pair of
            // brackets.
            for (const SharedString& track : t.tracks) {
              if (!tracks.empty()) tracks += ", ";
              tracks += quoted(track);
            }
            return fmt::format("Audio(AudioTag {{ tracks: [{}], rich_text_ix: {} }})", tracks, debug(t.rich_text_ix));
          },
          [](const EmbedTag& t) {
            // The label mine_type follows the field's spelling in EmbedTag; anything that searches
            // the logs has to use the same spelling.
            return fmt::format("Embed(EmbedTag {{ rich_text_ix: {}, url: {}, name: {}, mine_type: {}, style: {} }})",
                               debug(t.rich_text_ix), quoted(t.url), optional_text(t.name),
                               optional_text(t.mine_type), style_form(*t.style));
          },
          [](const MetadataBlockTag& t) { return "MetadataBlock(" + metadata_name(t.kind) + ")"; },
          [](const DefinitionListTag&) { return std::string("DefinitionList"); },
          [](const DefinitionListTitleTag&) { return std::string("DefinitionListTitle"); },
          [](const DefinitionListDefinitionTag&) { return std::string("DefinitionListDefinition"); },
      },
      tag);
}

// Ends are held by value in their variant, so plain std::visit is enough. The names match those of
// the opening tags; it is the outer Tag(..) or TagEnd(..) added by the item overload of debug that
// tells them apart. Ends without a position print a bare name or an empty record name. As in
// tag_form, a new alternative needs its own lambda to compile.
std::string tag_end_form(const MarkupTagEnd& end) {
  return std::visit(
      Overloaded {
          [](const HeadingTagEnd& t) { return "Heading(" + ix_field("HeadingTagEnd", t.rich_text_ix) + ")"; },
          [](const ParagraphTagEnd& t) { return "Paragraph(" + ix_field("ParagraphTagEnd", t.rich_text_ix) + ")"; },
          [](const BlockquoteTagEnd&) { return std::string("Blockquote(BlockquoteTagEnd)"); },
          [](const CodeBlockTagEnd&) { return std::string("CodeBlock(CodeBlockTagEnd)"); },
          [](const ListTagEnd& t) { return "List(" + ix_field("ListTagEnd", t.rich_text_ix) + ")"; },
          [](const ListItemTagEnd& t) { return "ListItem(" + ix_field("ListItemTagEnd", t.rich_text_ix) + ")"; },
          [](const FootnoteDefinitionTagEnd&) { return std::string("FootnoteDefinition"); },
          [](const DefinitionListTagEnd&) { return std::string("DefinitionList"); },
          [](const DefinitionListTitleTagEnd&) { return std::string("DefinitionListTitle"); },
          [](const DefinitionListDefinitionTagEnd&) { return std::string("DefinitionListDefinition"); },
          [](const TableTagEnd& t) { return "Table(" + ix_field("TableTagEnd", t.rich_text_ix) + ")"; },
          [](const TableHeadTagEnd& t) { return "TableHead(" + ix_field("TableHeadTagEnd", t.rich_text_ix) + ")"; },
          [](const TableRowTagEnd& t) { return "TableRow(" + ix_field("TableRowTagEnd", t.rich_text_ix) + ")"; },
          [](const TableCellTagEnd& t) { return "TableCell(" + ix_field("TableCellTagEnd", t.rich_text_ix) + ")"; },
          [](const DivTagEnd& t) { return "Div(" + ix_field("DivTagEnd", t.rich_text_ix) + ")"; },
          [](const ImageTagEnd& t) { return "Image(" + ix_field("ImageTagEnd", t.rich_text_ix) + ")"; },
          [](const VideoTagEnd& t) { return "Video(" + ix_field("VideoTagEnd", t.rich_text_ix) + ")"; },
          [](const EmbedTagEnd& t) { return "Embed(" + ix_field("EmbedTagEnd", t.rich_text_ix) + ")"; },
          [](const AudioTagEnd& t) { return "Audio(" + ix_field("AudioTagEnd", t.rich_text_ix) + ")"; },
          [](const MetadataBlockTagEnd& t) { return "MetadataBlock(" + metadata_name(t.kind) + ")"; },
      },
      end);
}

// Uses visit_markup because LinkSpan is boxed while the other spans are held by value.
std::string span_form(const MarkupSpan& span) {
  return visit_markup(Overloaded {
                        [](const CodeSpan& s) { return "Code(" + range_field("CodeSpan", s.rich_text_range) + ")"; },
                        [](const EmphasisSpan& s) {
                          return "Emphasis(" + range_field("EmphasisSpan", s.rich_text_range) + ")";
                        },
                        [](const StrongSpan& s) { return "Strong(" + range_field("StrongSpan", s.rich_text_range) + ")"; },
                        [](const StrikethroughSpan& s) {
                          return "Strikethrough(" + range_field("StrikethroughSpan", s.rich_text_range) + ")";
                        },
                        [](const LinkSpan& s) {
                          // A link carries two ranges of different kinds: rich_text_range prints
                          // as position pairs, utf8_range as plain byte offsets such as 3..8.
                          return fmt::format(
                              "Link(LinkSpan {{ element_id: {}, url: {}, rich_text_range: {}, title: {}, utf8_range: {}..{} }})",
                              s.element_id.debug(), quoted(s.url), debug(s.rich_text_range), optional_text(s.title),
                              s.utf8_range.start, s.utf8_range.end);
                        },
                    },
                    span);
}

// The end variant lists its alternatives in another order than MarkupSpan. Dispatch here is by
// type, so the order does not matter, but an index from one variant must not be used on the other.
std::string span_end_form(const MarkupSpanEnd& end) {
  return std::visit(Overloaded {
                        [](const EmphasisSpanEnd& s) { return "Emphasis(" + ix_field("EmphasisSpanEnd", s.rich_text_ix) + ")"; },
                        [](const StrongSpanEnd& s) { return "Strong(" + ix_field("StrongSpanEnd", s.rich_text_ix) + ")"; },
                        [](const StrikethroughSpanEnd& s) {
                          return "Strikethrough(" + ix_field("StrikethroughSpanEnd", s.rich_text_ix) + ")";
                        },
                        [](const CodeSpanEnd& s) { return "Code(" + ix_field("CodeSpanEnd", s.rich_text_ix) + ")"; },
                        [](const LinkSpanEnd& s) { return "Link(" + ix_field("LinkSpanEnd", s.rich_text_ix) + ")"; },
                    },
                    end);
}

}  // namespace

// Tries Text, then Span, then Tag; an item is exactly one alternative, so at most one branch
// applies.
std::optional<RichTextRange> rich_text_range(const RichTextMarkup& item) {
  if (const auto* text = std::get_if<Text>(&item)) return text->rich_text_range;
  // One generic lambda serves all spans, since each has a rich_text_range field. A span type
  // without that field would not compile here.
  if (const auto* span = std::get_if<Span>(&item))
    return visit_markup([](const auto& s) { return s.rich_text_range; }, span->span);
  if (const auto* tag = std::get_if<Tag>(&item)) {
    // The lambdas spell out their return type because a visitor must return one type, and nullopt
    // alone would deduce another. Exact matches win over the generic lambda. Table heads, rows and
    // cells do store a range, yet they reach the generic one and give nullopt, as would a newly
    // added tag, without a compile error.
    return visit_markup(Overloaded {
                          [](const HeadingTag& t) -> std::optional<RichTextRange> { return t.rich_text_range; },
                          [](const ParagraphTag& t) -> std::optional<RichTextRange> { return t.rich_text_range; },
                          [](const BlockquoteTag& t) -> std::optional<RichTextRange> { return t.rich_text_range; },
                          [](const CodeBlockTag& t) -> std::optional<RichTextRange> { return t.text_rich_text_range; },
                          [](const ListTag& t) -> std::optional<RichTextRange> { return t.rich_text_range; },
                          [](const auto&) -> std::optional<RichTextRange> { return std::nullopt; },
                      },
                      tag->tag);
  }
  // Breaks, math, markers and the end items land here, and so does Rule, although it stores a
  // range.
  return std::nullopt;
}

// The source offset comes first. In "Hello **world**!" the word world starts at source byte 8 but
// at byte 6 of the displayed text, so it prints as (8, 6).
std::string debug(const RichTextIx& ix) { return fmt::format("({}, {})", ix.utf8_ix, ix.rich_text_utf8_ix); }
std::string debug(const RichTextRange& range) { return debug(range.start) + ".." + debug(range.end); }

// Gives the tag without the Tag(..) wrapper that the item overload puts around the same text.
std::string debug(const MarkupTag& tag) { return tag_form(tag); }

// Items themselves are not boxed, so std::visit applies; the boxed tags and spans inside are
// unwrapped one level down. Items without data print their name alone.
std::string debug(const RichTextMarkup& item) {
  return std::visit(Overloaded {
                        [](const FootnoteReference&) { return std::string("FootnoteReference"); },
                        [](const HardBreak& b) { return "HardBreak(" + debug(b.ix) + ")"; },
                        [](const Html&) { return std::string("Html"); },
                        [](const InlineHtml&) { return std::string("InlineHtml"); },
                        [](const Rule& r) { return "Rule(" + debug(r.range) + ")"; },
                        [](const SoftBreak& b) { return "SoftBreak(" + debug(b.ix) + ")"; },
                        [](const Tag& t) { return "Tag(" + tag_form(t.tag) + ")"; },
                        [](const TagEnd& t) { return "TagEnd(" + tag_end_form(t.tag_end) + ")"; },
                        [](const Span& s) { return "Span(" + span_form(s.span) + ")"; },
                        [](const SpanEnd& s) { return "SpanEnd(" + span_end_form(s.span_end) + ")"; },
                        [](const TaskListMarker& m) { return fmt::format("TaskListMarker({})", m.checked); },
                        [](const Text& t) { return "Text { rich_text_range: " + debug(t.rich_text_range) + " }"; },
                        [](const InlineMath& m) { return "InlineMath(" + xstd::debug_quote(m.source) + ")"; },
                        [](const DisplayMath& m) { return "DisplayMath(" + xstd::debug_quote(m.source) + ")"; },
                    },
                    item);
}

std::string debug(const std::vector<RichTextMarkup>& items) {
  std::string result = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator depends on the index, so no comma comes before the first item, and an empty
    // list prints "[]".
    if (i) result += ", ";
    result += debug(items[i]);
  }
  return result + "]";
}

// The static is built by the first call, with initialization that C++ guarantees to run once even
// across threads, and the returned reference stays good for later calls. Just font_style is set;
// the other fields keep their defaults.
const loom::style::TextStyleRefinement& emphasis_text_style() {
  static const loom::style::TextStyleRefinement style = [] {
    loom::style::TextStyleRefinement s;
    s.font_style = loom::style::FontStyle::Italic;
    return s;
  }();
  return style;
}

const loom::style::TextStyleRefinement& strong_text_style() {
  static const loom::style::TextStyleRefinement style = [] {
    loom::style::TextStyleRefinement s;
    // 700 is the customary numeric weight for bold.
    s.font_weight = loom::style::FontWeight {700};
    return s;
  }();
  return style;
}

const loom::style::TextStyleRefinement& strikethrough_text_style() {
  static const loom::style::TextStyleRefinement style = [] {
    loom::style::TextStyleRefinement s;
    // The first value is the line's thickness; the second stays empty so that no colour is fixed
    // here.
    s.strikethrough = loom::style::StrikethroughStyle {loom::geometry::Pixels(1), std::nullopt};
    return s;
  }();
  return style;
}

}  // namespace headless::components::rich_text::rich_text
