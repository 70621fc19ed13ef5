/*
 * Converts Markdown source into a flat list of markup items and, after an edit, can redo only the
 * part from a top-level block onward. Walk pulls parser events, appends items and advances m_r,
 * the running rich text index. A start event appends an item with an empty range and may keep its
 * list index in a slot; the matching end event completes the range through that slot. Both
 * update_markup overloads run resume_or_convert, which keeps the items before a resume point,
 * walks the rest, and walks the whole source when that result cannot be used.
 */
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"

#include <algorithm>

#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/compute_html.h"
#include "headless/components/rich_text/rich_text/xmarkdown/resume_point.h"
#include "link-finder/link_finder.h"
#include "markdown/parser.h"
#include "xlog/xlog.h"

namespace headless::components::rich_text::rich_text::markdown {

namespace {

namespace md = ::markdown;

constexpr std::string_view kTarget = "headless::components::rich_text::rich_text::xmarkdown::markdown";
constexpr std::string_view kTagEndTarget = "headless::components::rich_text::rich_text::xmarkdown::tag_end";

// Steps back one byte, and stays at 0 instead of wrapping the unsigned value around.
std::size_t before_end(std::size_t e) { return e > 0 ? e - 1 : 0; }

std::string slot_form(std::optional<std::size_t> slot) { return slot ? fmt::format("Some({})", *slot) : "None"; }

ColumnAlignment column_alignment(md::Alignment alignment) {
  switch (alignment) {
    case md::Alignment::None: return ColumnAlignment::None;
    case md::Alignment::Left: return ColumnAlignment::Left;
    case md::Alignment::Center: return ColumnAlignment::Center;
    case md::Alignment::Right: return ColumnAlignment::Right;
  }
  // Reached only by a value outside the enumerators above.
  return ColumnAlignment::None;
}

MetadataBlockKind metadata_kind(md::MetadataBlockKind kind) {
  return kind == md::MetadataBlockKind::Yaml ? MetadataBlockKind::YamlStyle : MetadataBlockKind::PlusesStyle;
}

// An empty counter becomes 0 and 0 becomes 1, so numbering starts at 0 after each reset.
std::optional<std::size_t> next_counter(std::optional<std::size_t> counter) { return counter ? *counter + 1 : 0; }

// One call's walk state. A walk may start part way into the source, at a
// line where no element is open: it then continues the items and the rich
// text counter of the blocks before (every slot is empty there, the list
// level is 0, and the table counters are reset by the next table's start).
class Walk {
 public:
  // `r` must be the rich text index reached after `items`, or the ranges appended here would not
  // continue theirs. `source` is the whole text, not the part from `from` on, and is kept as a
  // view. With `starts` null no block starts are recorded.
  Walk(std::string_view source, std::size_t from, std::vector<RichTextMarkup> items, std::size_t r,
       std::size_t padded_before, std::vector<BlockStart>* starts)
      : m_source(source), m_from(from), m_padded_before(padded_before), m_starts(starts), m_items(std::move(items)),
        m_r(r) {}

  // Both `references` and `padded_cells` cover only the part this walk parsed; the caller adds the
  // cells of the blocks before.
  struct Outcome {
    std::vector<RichTextMarkup> items;
    bool references { false };
    std::size_t padded_cells { 0 };
  };

  Outcome run() {
    md::Options options = md::Options::rich_text();
    // Only the document's first line may open a metadata block.
    if (m_from > 0) options.metadata_blocks = false;
    md::Parser parser(m_source.substr(m_from), options);
    // note_block_start reads the padded cell count through this pointer while the loop runs; the
    // parser is local to this call.
    m_parser = &parser;
    md::Event event;
    while (parser.next(event)) {
      // The parser sees only the text from m_from on, so its ranges are shifted back to
      // whole-source positions: with m_from 100, 3..8 becomes 103..108. This has to happen before
      // handle, which slices m_source by them.
      event.range.start += m_from;
      event.range.end += m_from;
      handle(event);
    }
    XLOG_DEBUG(kTarget, "rich_text_markups={}", debug(m_items));
    // The items are moved out, so a Walk is good for one run.
    return {std::move(m_items), parser.has_link_references(), parser.padded_cells()};
  }

 private:
  using Slot = std::optional<std::size_t>;

  // Source range of the event being handled. handle sets both before it calls the handlers, which
  // read them instead of taking parameters.
  std::size_t s_ { 0 };
  std::size_t e_ { 0 };

  // Pairs a source position with the current m_r, so it matters whether a caller uses it before or
  // after advancing the counter.
  RichTextIx at(std::size_t utf8) const { return {utf8, m_r}; }

  // Items of start and end events are logged as they are appended.
  void push(RichTextMarkup item) {
    XLOG_DEBUG(kTarget, "rich_text_markup={}", debug(item));
    m_items.push_back(std::move(item));
  }
  void append(RichTextMarkup item) { m_items.push_back(std::move(item)); }
  void open(Slot& slot, RichTextMarkup item) {
    // An index, not a pointer: later appends may reallocate m_items.
    slot = m_items.size();
    push(std::move(item));
  }
  // The open item of `slot` as an `Item` of `Kind`, or null; the slot is emptied.
  template <class Kind, class Item>
  Kind* take(Slot& slot) {
    // The slot is emptied even if the lookup below fails, so a later end event cannot change this
    // item again.
    Slot index = std::exchange(slot, std::nullopt);
    if (!index || *index >= m_items.size()) return nullptr;
    auto* item = std::get_if<Item>(&m_items[*index]);
    if constexpr (std::is_same_v<Item, Tag>) return item ? markup_if<Kind>(item->tag) : nullptr;
    else return item ? markup_if<Kind>(item->span) : nullptr;
  }
  template <class Kind>
  void close_tag_range(Slot& slot, RichTextIx end) {
    // With an empty slot, or an item of another kind in it, nothing is changed.
    if (Kind* tag = take<Kind, Tag>(slot)) tag->rich_text_range.end = end;
  }
  template <class Kind>
  void close_span_range(Slot& slot, RichTextIx end) {
    if (Kind* span = take<Kind, Span>(slot)) span->rich_text_range.end = end;
  }

  // The top-level blocks' starts are where a later walk may begin.
  void note_block_start(const md::Event& event) {
    if (event.kind == md::EventKind::End) {
      if (m_depth > 0) --m_depth;
      return;
    }
    const bool start = event.kind == md::EventKind::Start;
    // Depth 0 leaves out nested blocks such as a paragraph in a list item. A rule has no end
    // event, so it is recorded but does not raise the depth below.
    if (m_starts && m_depth == 0 && (start || event.kind == md::EventKind::Rule)) {
      // The parser makes a table's cells as its start comes out, so the
      // count may include this block's own: an upper bound for the blocks before.
      StartKind kind = StartKind::Other;
      if (start && event.tag->kind == md::TagKind::DefinitionList) kind = StartKind::DefinitionList;
      if (start && event.tag->kind == md::TagKind::MetadataBlock) kind = StartKind::Metadata;
      if (start && event.tag->kind == md::TagKind::Table) kind = StartKind::Table;
      m_starts->push_back({s_, m_items.size(), m_r, m_padded_before + m_parser->padded_cells(), kind});
    }
    if (start) ++m_depth;
  }

  void handle(const md::Event& event) {
    s_ = event.range.start;
    e_ = event.range.end;
    // Must precede the switch: a block start records the item count and rich text index from
    // before the block adds to them.
    note_block_start(event);
    XLOG_DEBUG(kTarget, "event={}", md::debug_form(event));
    XLOG_DEBUG(kTarget, "rich_text_utf8_ix={}", m_r);
    XLOG_DEBUG(kTarget, "utf8_range={}..{}", s_, e_);
    switch (event.kind) {
      case md::EventKind::Start: start(*event.tag); break;
      case md::EventKind::End: end(*event.tag); break;
      case md::EventKind::Text: text(event.text); break;
      case md::EventKind::Code: inline_code(); break;
      case md::EventKind::InlineMath: append(InlineMath {std::string(event.text)}); break;
      case md::EventKind::DisplayMath: append(DisplayMath {std::string(event.text)}); break;
      case md::EventKind::Html:
      case md::EventKind::InlineHtml: {
        std::vector<RichTextMarkup> html;
        xhtml::compute_html(html, s_, e_, m_r, event.text);
        for (RichTextMarkup& item : html) m_items.push_back(std::move(item));
        break;
      }
      case md::EventKind::FootnoteReference: append(FootnoteReference {}); break;
      case md::EventKind::SoftBreak:
        append(SoftBreak {at(s_)});
        // A break takes up one rich text index, so text after a break at index 7 starts at 8. The
        // item itself is built first and keeps 7.
        ++m_r;
        break;
      case md::EventKind::HardBreak:
        append(HardBreak {at(s_)});
        ++m_r;
        break;
      case md::EventKind::Rule:
        // The range leaves out the last source byte: a rule at 10..14 is stored as 10..13, and one
        // of a single byte as an empty range. Both ends share one rich text index.
        append(Rule {{at(s_), at(s_ + (e_ > s_ + 1 ? e_ - s_ - 1 : 0))}});
        ++m_r;
        break;
      case md::EventKind::TaskListMarker: append(TaskListMarker {event.checked}); break;
    }
  }

  void start(const md::Tag& tag) {
    // Start and end coincide until the matching end event moves the end.
    RichTextRange empty {at(s_), at(s_)};
    switch (tag.kind) {
      case md::TagKind::Paragraph: open(m_paragraph, Tag {ParagraphTag {empty}}); break;
      case md::TagKind::Heading: {
        // Clamps to 1..6, then shifts to the zero-based enumerators: level 3 becomes value 2.
        auto level = static_cast<HeadingLevel>(std::clamp<int>(tag.heading_level, 1, 6) - 1);
        open(m_heading, Tag {HeadingTag {level, empty}});
        break;
      }
      // NOTE: an alert's kind is not kept; it shows as a plain quote.
      case md::TagKind::BlockQuote: open(m_blockquote, Tag {BlockquoteTag {empty}}); break;
      case md::TagKind::CodeBlock: {
        std::optional<SharedString> syntax_name;
        // An indented block keeps no name, while a fence without an info string gets an empty one,
        // so the two stay distinguishable.
        if (tag.fenced) syntax_name = SharedString(std::string(tag.info));
        // The text range starts out empty; text() fills it in while this tag is still the last
        // item.
        push(Tag {CodeBlockTag {std::move(syntax_name), at(s_), {}, new_shared_span_layout()}});
        break;
      }
      case md::TagKind::HtmlBlock: break;
      case md::TagKind::List:
        // The level is stored before it is raised, so an outermost list has level 0.
        open(m_list, Tag {ListTag {m_list_level, tag.list_start, empty}});
        ++m_list_level;
        break;
      case md::TagKind::Item: push(Tag {ListItemTag {at(s_)}}); break;
      case md::TagKind::FootnoteDefinition:
        push(Tag {FootnoteDefinitionTag {SharedString(std::string(tag.label))}});
        break;
      case md::TagKind::DefinitionList: push(Tag {DefinitionListTag {}}); break;
      case md::TagKind::DefinitionListTitle: push(Tag {DefinitionListTitleTag {}}); break;
      case md::TagKind::DefinitionListDefinition: push(Tag {DefinitionListDefinitionTag {}}); break;
      case md::TagKind::Table: {
        std::vector<ColumnAlignment> alignments;
        for (md::Alignment a : tag.alignments) alignments.push_back(column_alignment(a));
        open(m_table, Tag {TableTag {std::move(alignments), 0, at(s_)}});
        // Each table numbers its head, rows and columns afresh from 0.
        m_head_ix = m_row_ix = m_column_ix = std::nullopt;
        m_table_head = m_table_row = m_table_cell = std::nullopt;
        break;
      }
      case md::TagKind::TableHead:
        m_head_ix = next_counter(m_head_ix);
        m_column_ix = std::nullopt;
        open(m_table_head, Tag {TableHeadTag {empty, *m_head_ix}});
        break;
      case md::TagKind::TableRow:
        m_row_ix = next_counter(m_row_ix);
        m_column_ix = std::nullopt;
        open(m_table_row, Tag {TableRowTag {empty, *m_row_ix}});
        break;
      case md::TagKind::TableCell:
        m_column_ix = next_counter(m_column_ix);
        // Head cells come before any row has set m_row_ix, so they get row 0, as do the cells of
        // the first body row. The column restarts with each head or row.
        open(m_table_cell, Tag {TableCellTag {empty, m_row_ix.value_or(0), *m_column_ix}});
        break;
      case md::TagKind::Emphasis: open(m_emphasis, Span {EmphasisSpan {empty}}); break;
      case md::TagKind::Strong: open(m_strong, Span {StrongSpan {empty}}); break;
      case md::TagKind::Strikethrough: open(m_strikethrough, Span {StrikethroughSpan {empty}}); break;
      case md::TagKind::Link:
        // The source start serves as the id. The last field, the source range of the link's text,
        // stays empty until extend_link_utf8_range fills it.
        open(m_link, Span {LinkSpan {loom::element::ElementId::integer(s_), SharedString(std::string(tag.dest_url)),
                                     empty, std::nullopt, {}}});
        break;
      case md::TagKind::Image: {
        ImageTag image;
        image.url = SharedString(std::string(tag.dest_url));
        if (!tag.title.empty()) image.title = SharedString(std::string(tag.title));
        // The alternative text is not known yet; text() adds it if a text event comes directly
        // after this tag.
        image.rich_text_ix = at(s_);
        push(Tag {std::move(image)});
        break;
      }
      case md::TagKind::MetadataBlock: push(Tag {MetadataBlockTag {metadata_kind(tag.metadata_kind)}}); break;
    }
  }

  void end(const md::Tag& tag) {
    switch (tag.kind) {
      case md::TagKind::Paragraph: {
        // Ends one byte before the event's end: a paragraph at 0..4 ends at source 3. It is built
        // before m_r advances, so the separator index added below lies outside the paragraph.
        RichTextIx end = at(before_end(e_));
        close_tag_range<ParagraphTag>(m_paragraph, end);
        push(TagEnd {ParagraphTagEnd {end}});
        ++m_r;
        break;
      }
      case md::TagKind::Heading: {
        RichTextIx end = at(before_end(e_));
        close_tag_range<HeadingTag>(m_heading, end);
        push(TagEnd {HeadingTagEnd {end}});
        ++m_r;
        break;
      }
      case md::TagKind::BlockQuote:
        close_tag_range<BlockquoteTag>(m_blockquote, at(e_));
        push(TagEnd {BlockquoteTagEnd {}});
        break;
      case md::TagKind::CodeBlock: push(TagEnd {CodeBlockTagEnd {}}); break;
      case md::TagKind::HtmlBlock: break;
      case md::TagKind::List: list_end(); break;
      case md::TagKind::Item: {
        // An item that ends with a nested list reuses that list's end index and does not advance
        // m_r, because the nested list's last item has already counted the separator. Advancing
        // again would leave a gap of two before the next text.
        const TagEnd* last = m_items.empty() ? nullptr : std::get_if<TagEnd>(&m_items.back());
        const ListTagEnd* list_end = last ? std::get_if<ListTagEnd>(&last->tag_end) : nullptr;
        if (list_end) {
          push(TagEnd {ListItemTagEnd {list_end->rich_text_ix}});
        } else {
          push(TagEnd {ListItemTagEnd {at(before_end(e_))}});
          ++m_r;
        }
        break;
      }
      case md::TagKind::FootnoteDefinition: push(TagEnd {FootnoteDefinitionTagEnd {}}); break;
      case md::TagKind::DefinitionList: push(TagEnd {DefinitionListTagEnd {}}); break;
      case md::TagKind::DefinitionListTitle: push(TagEnd {DefinitionListTitleTagEnd {}}); break;
      case md::TagKind::DefinitionListDefinition: push(TagEnd {DefinitionListDefinitionTagEnd {}}); break;
      case md::TagKind::Table:
        // The table slot is only read: a nested table cannot occur.
        if (m_table && *m_table < m_items.size()) {
          // m_row_ix holds the last body row's index: two body rows leave it at 1 and give 2. A
          // table with only a head counts as 1.
          if (auto* item = std::get_if<Tag>(&m_items[*m_table]))
            if (auto* table = markup_if<TableTag>(item->tag)) table->row_count = m_row_ix ? *m_row_ix + 1 : 1;
        }
        push(TagEnd {TableTagEnd {at(e_)}});
        break;
      case md::TagKind::TableHead:
        close_tag_range<TableHeadTag>(m_table_head, at(e_));
        push(TagEnd {TableHeadTagEnd {at(e_)}});
        break;
      case md::TagKind::TableRow:
        close_tag_range<TableRowTag>(m_table_row, at(e_));
        push(TagEnd {TableRowTagEnd {at(e_)}});
        break;
      case md::TagKind::TableCell:
        close_tag_range<TableCellTag>(m_table_cell, at(e_));
        push(TagEnd {TableCellTagEnd {at(e_)}});
        break;
      case md::TagKind::Emphasis:
        close_span_range<EmphasisSpan>(m_emphasis, at(e_));
        push(SpanEnd {EmphasisSpanEnd {at(e_)}});
        break;
      case md::TagKind::Strong:
        close_span_range<StrongSpan>(m_strong, at(e_));
        push(SpanEnd {StrongSpanEnd {at(e_)}});
        break;
      case md::TagKind::Strikethrough:
        close_span_range<StrikethroughSpan>(m_strikethrough, at(e_));
        push(SpanEnd {StrikethroughSpanEnd {at(e_)}});
        break;
      case md::TagKind::Link:
        close_span_range<LinkSpan>(m_link, at(e_));
        push(SpanEnd {LinkSpanEnd {at(e_)}});
        break;
      case md::TagKind::Image: push(TagEnd {ImageTagEnd {at(e_)}}); break;
      case md::TagKind::MetadataBlock: push(TagEnd {MetadataBlockTagEnd {metadata_kind(tag.metadata_kind)}}); break;
    }
  }

  void list_end() {
    if (m_list_level > 0) --m_list_level;
    close_tag_range<ListTag>(m_list, at(e_));
    // Counterpart of the item end above: the list takes its end index from its last item, and an
    // enclosing item takes it from this list, so one index passes outward through all levels of
    // nesting.
    const TagEnd* last = m_items.empty() ? nullptr : std::get_if<TagEnd>(&m_items.back());
    const ListItemTagEnd* item_end = last ? std::get_if<ListItemTagEnd>(&last->tag_end) : nullptr;
    // Without an item end there is no index to take over, so no list end is appended and the
    // problem is only logged.
    if (!item_end) {
      XLOG_ERROR(kTagEndTarget, "list end tag should follow list item end tag");
      XLOG_ERROR(kTagEndTarget, "rich_text_markups.last={}",
                 m_items.empty() ? std::string("None") : "Some(" + debug(m_items.back()) + ")");
      return;
    }
    push(TagEnd {ListTagEnd {item_end->rich_text_ix}});
  }

  void text(std::string_view decoded) {
    XLOG_DEBUG(kTarget, "event_text={}", decoded);
    XLOG_DEBUG(kTarget, "event_text.len={}", decoded.size());
    // The last item decides what the text belongs to. After an image tag it becomes the
    // alternative text, with no Text item and no advance of m_r.
    if (!m_items.empty()) {
      if (auto* tag = std::get_if<Tag>(&m_items.back())) {
        if (auto* image = markup_if<ImageTag>(tag->tag)) {
          image->alt_text = SharedString(std::string(decoded));
          return;
        }
        if (auto* code = markup_if<CodeBlockTag>(tag->tag)) {
          // Code text may come in several events. This branch appends nothing, so the tag stays
          // last and the next piece lands here too. Only the first piece sets the start: with m_r
          // at 5, pieces 10..14 and 14..20 give source 10..20 and rich text 5..15.
          if (code->text_rich_text_range.start.utf8_ix == 0) code->text_rich_text_range.start = at(s_);
          code->text_rich_text_range.end = {e_, m_r + (e_ - s_)};
          m_r += e_ - s_;
          return;
        }
      }
    }
    XLOG_DEBUG(kTarget, "link link_markup_ix={}", slot_form(m_link));
    // Runs before anything is appended, and covers the whole event even if it is split into pieces
    // below.
    extend_link_utf8_range(m_items, m_link, s_, e_);

    // Within one event, source and rich text advance byte for byte: with s_ 20 and m_r 12, source
    // 25 maps to 17. The lambda reads m_r when called, so m_r must not change until the pieces are
    // built.
    auto rich = [&](std::size_t utf8) { return RichTextIx {utf8, m_r + (utf8 - s_)}; };
    std::size_t cursor = s_;
    // Searches the source slice rather than `decoded`, so the offsets found are source offsets. An
    // event at 0..20 with a link at 4..12 yields text 0..4, the link with its own text 4..12, and
    // text 12..20.
    for (const auto& link : link_finder::find_links(m_source.substr(s_, e_ - s_))) {
      std::size_t a = s_ + link.start;
      std::size_t b = s_ + link.end;
      XLOG_DEBUG(kTarget, "link_utf8_range={}..{}", a, b);
      // Skipped when a link starts right at the cursor, so that no empty Text is appended.
      if (a > cursor) {
        RichTextRange gap {rich(cursor), rich(a)};
        XLOG_DEBUG(kTarget, "previous text, rich_text_range={}", debug(gap));
        append(Text {gap});
      }
      RichTextRange range {rich(a), rich(b)};
      XLOG_DEBUG(kTarget, "link, rich_text_ix_start={}", debug(range.start));
      XLOG_DEBUG(kTarget, "link, rich_text_ix_end={}", debug(range.end));
      append(Span {LinkSpan {loom::element::ElementId::integer(a), SharedString(std::string(m_source.substr(a, b - a))),
                           range, std::nullopt, {a, b}}});
      XLOG_DEBUG(kTarget, "text, rich_text_range={}", debug(range));
      append(Text {range});
      append(SpanEnd {LinkSpanEnd {range.end}});
      cursor = b;
    }
    if (cursor < e_) {
      RichTextRange rest {rich(cursor), rich(e_)};
      XLOG_DEBUG(kTarget, "next rich_text_range={}", debug(rest));
      append(Text {rest});
    }
    // Advances once for the whole event, links included, since every piece above was placed
    // relative to the old value.
    m_r += e_ - s_;
  }

  void inline_code() {
    // Shorter events have no room for a delimiter byte on each side, and end - start would wrap
    // around.
    if (e_ < s_ + 2) return;
    // Drops one byte on each side: a span at 10..14 shows source 11..13 and adds 2 to m_r.
    std::size_t start = s_ + 1;
    std::size_t end = e_ - 1;
    std::size_t n = end - start;
    RichTextRange range {{start, m_r}, {end, m_r + n}};
    append(Span {CodeSpan {range}});
    append(Text {range});
    m_r += n;
    // Comes after the advance, so that the end carries the same rich text index as range.end.
    append(SpanEnd {CodeSpanEnd {{end, m_r}}});
    extend_link_utf8_range(m_items, m_link, start, end);
  }

  std::string_view m_source;
  std::size_t m_from { 0 };
  std::size_t m_padded_before { 0 };
  std::vector<BlockStart>* m_starts { nullptr };
  const md::Parser* m_parser { nullptr };
  std::size_t m_depth { 0 };
  std::vector<RichTextMarkup> m_items;
  std::size_t m_r { 0 };
  std::size_t m_list_level { 0 };
  // Indices into m_items of the items still waiting for their end, one slot for each kind.
  Slot m_paragraph, m_heading, m_blockquote, m_list, m_link, m_emphasis, m_strong, m_strikethrough;
  Slot m_table, m_table_head, m_table_row, m_table_cell;
  // Empty means that none has been seen since the last reset, which differs from index 0.
  std::optional<std::size_t> m_head_ix, m_row_ix, m_column_ix;
};

}  // namespace

// Grows a link's source range piece by piece: 5..9 followed by 9..14 gives 5..14. An empty slot,
// or one that does not lead to a link, is ignored.
void extend_link_utf8_range(std::vector<RichTextMarkup>& items, std::optional<std::size_t> link_slot,
                            std::size_t start, std::size_t end) {
  if (!link_slot || *link_slot >= items.size()) return;
  auto* span = std::get_if<Span>(&items[*link_slot]);
  auto* link = span ? markup_if<LinkSpan>(span->span) : nullptr;
  if (!link) return;
  // An empty range at 0 means not set yet, so the first piece sets both ends and later ones move
  // only the end.
  if (link->utf8_range == Utf8Range {}) link->utf8_range = {start, end};
  else link->utf8_range.end = end;
}

loom::text::SpanLayout new_shared_span_layout() { return loom::text::new_span_layout(); }

std::vector<RichTextMarkup> markdown_to_markup(std::string_view source) {
  // Passes no list for block starts, so the result cannot be resumed from; update_markup is the
  // way to get resume points.
  return Walk(source, 0, {}, 0, 0, nullptr).run().items;
}

namespace {

// Copies from `previous_items` and `previous`, or takes `owned_items` and
// `owned_points` over where given.
UpdatedMarkup resume_or_convert(std::string_view previous_source, const std::vector<RichTextMarkup>* previous_items,
                                std::vector<RichTextMarkup>* owned_items, const ResumePoints& previous,
                                ResumePoints* owned_points, std::string_view source) {
  // Exactly one of the two item pointers is expected: without owned_items, previous_items is
  // dereferenced.
  const std::vector<RichTextMarkup>& old_items = owned_items ? *owned_items : *previous_items;
  if (auto point = xmarkdown::resume_point(previous_source, previous, source);
      point && previous.blocks[point->block].item_ix <= old_items.size()) {
    // Has to be a copy: in the owning case `previous` and `owned_points` are the same object, and
    // its blocks are moved away below.
    const BlockStart at = previous.blocks[point->block];
    std::vector<RichTextMarkup> prefix;
    if (owned_items) {
      prefix = std::move(*owned_items);
      // Keeps the items before the resumed block in their own storage instead of copying them.
      prefix.erase(prefix.begin() + static_cast<std::ptrdiff_t>(at.item_ix), prefix.end());
    } else {
      prefix.assign(old_items.begin(), old_items.begin() + static_cast<std::ptrdiff_t>(at.item_ix));
    }
    UpdatedMarkup out;
    if (owned_points) {
      out.resume.blocks = std::move(owned_points->blocks);
      // Drops the resumed block's own entry as well, because the walk records it again as its
      // first block.
      out.resume.blocks.resize(point->block);
    } else {
      out.resume.blocks.assign(previous.blocks.begin(), previous.blocks.begin() + static_cast<std::ptrdiff_t>(point->block));
    }
    // The walk takes over the counter and padded cell count stored at that block's start, and adds
    // its block starts behind those kept.
    Walk::Outcome tail = Walk(source, point->from, std::move(prefix), at.rich_text_utf8_ix, at.padded_cells,
                              &out.resume.blocks).run();
    // A reference definition in the new part may turn text before it into
    // links; made-up cells past the allowance of either parse (the new
    // part's own, the whole text's) would differ.
    if (!tail.references && tail.padded_cells < ::markdown::Parser::padding_allowance(source.size() - point->from) &&
        at.padded_cells + tail.padded_cells < ::markdown::Parser::padding_allowance(source.size())) {
      out.items = std::move(tail.items);
      out.resume.usable = true;
      // The number of leading items taken over from the earlier conversion unchanged.
      out.reused_items = at.item_ix;
      return out;
    }
  }
  // Reached without a resume point or after a rejected tail. It reads only `source`, so it does
  // not matter that owned items may already have been moved out.
  UpdatedMarkup out;
  Walk::Outcome whole = Walk(source, 0, {}, 0, 0, &out.resume.blocks).run();
  out.items = std::move(whole.items);
  // Reference definitions tie blocks far apart together: such a document
  // is converted whole every time.
  out.resume.usable = !whole.references && whole.padded_cells < ::markdown::Parser::padding_allowance(source.size());
  return out;
}

}  // namespace

UpdatedMarkup update_markup(std::string_view previous_source, const std::vector<RichTextMarkup>& previous_items,
                            const ResumePoints& previous, std::string_view source) {
  // Copies what it keeps, so the caller's items and points stay as they were.
  return resume_or_convert(previous_source, &previous_items, nullptr, previous, nullptr, source);
}

UpdatedMarkup update_markup(std::string_view previous_source, std::vector<RichTextMarkup>&& previous_items,
                            ResumePoints&& previous, std::string_view source) {
  // `previous` goes in twice, for reading and for taking over. Both it and the items may be left
  // moved from, so the caller must use the returned ones.
  return resume_or_convert(previous_source, nullptr, &previous_items, previous, &previous, source);
}

}  // namespace headless::components::rich_text::rich_text::markdown
