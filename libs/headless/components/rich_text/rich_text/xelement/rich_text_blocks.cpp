#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"

#include <array>
#include <optional>
#include <span>

#include "headless/components/rich_text/rich_text/xelement/rich_text_defaults.h"
#include "headless/typography/list/list.h"
#include "loom/text/span.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::rich_text::rich_text::xelement {

namespace {

using loom::style::StyleRefinement;
using loom::style::TextStyleRefinement;
using loom::text::SpanStyle;
using loom::text::SpanStyleRun;

constexpr std::string_view kElementTarget = "headless::components::rich_text::rich_text::xelement";
constexpr std::string_view kBuilderTarget =
    "headless::components::rich_text::rich_text_component::rich_text_component_builder";

// The tag kind (MarkupTag's index) that each MarkupTagEnd index closes.
constexpr std::array<std::size_t, 20> kEndToTag {0, 1, 2, 3, 4, 5, 6, 17, 18, 19, 7, 8, 9, 10, 11, 12, 13, 15, 14, 16};
constexpr std::size_t kCodeBlock = 3, kList = 4, kListItem = 5, kTable = 7, kTableHead = 8, kTableRow = 9,
                      kTableCell = 10, kDiv = 11, kImage = 12, kVideo = 13, kEmbed = 15, kHeading = 0,
                      kParagraph = 1, kBlockquote = 2;

Div column() {
  return loom::components::div().style([](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
  });
}

bool same_runs(const std::vector<SpanStyleRun>& a, const std::vector<SpanStyleRun>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].len != b[i].len || a[i].span_style != b[i].span_style) return false;
  }
  return true;
}

struct Frame {
  std::size_t tag_kind { 0 };
  const MarkupTag* tag { nullptr };
  std::optional<Div> div;  // none: too deep, or an element made at the end
  std::vector<AnyElement> items;
};

class Walk {
 public:
  // `root`: the box the top-level blocks go into.
  Walk(std::string_view source, const RichTextBuilders& builders, const std::vector<CachedBlock>& previous, Div root,
       const WalkState& start)
      : m_source(source), m_builders(builders), m_previous(previous), m_inline(start.inline_counts),
        m_videos(start.videos) {
    Frame frame;
    frame.tag_kind = static_cast<std::size_t>(-1);
    frame.div = std::move(root);
    m_frames.push_back(std::move(frame));
  }

  // Walks the items and closes whatever they left open; the root box.
  // `ends_markup`: the items run to the end of the markup.
  Div run(std::span<const RichTextMarkup> markups, bool ends_markup) {
    for (const RichTextMarkup& item : markups) {
      XLOG_DEBUG(kElementTarget, "rich_text_markup={}", debug(item));
      handle(item);
    }
    // NOTE: inline content after the last block, outside every block, is
    // left out: no block start or end comes to close it. (The markdown
    // conversion puts all text in blocks; such content comes only from
    // markup made by hand.) Items between blocks are closed by the block
    // after them, so a part of the markup that ends before its end shows
    // them.
    if (ends_markup && m_frames.size() == 1) m_pending = Pending {};
    flush();
    // The root's frame is never closed (closing stops above it), so this
    // guards an invariant rather than any markup.
    if (m_frames.empty()) xstd::panic("rich text components should not be empty");
    // NOTE: markup whose tags do not balance (no conversion makes it) is
    // logged, and what it left open is closed into its parents, so no
    // text of it is lost: blocks without a box of their own put their
    // content straight into an ancestor's, so the open block alone would
    // show only part of it.
    if (m_frames.size() != 1)
      XLOG_ERROR(kBuilderTarget, "rich text components should have exactly one component, count={}", m_frames.size());
    while (m_frames.size() > 1) close_top();
    return std::move(*m_frames.front().div);
  }

  std::vector<RichTextSpanLayout> take_blocks() { return std::move(m_blocks); }
  std::vector<SpanLink> take_links() { return std::move(m_links); }
  std::vector<CachedBlock> take_cache() { return std::move(m_cache); }

 private:
  struct Pending {
    bool open { false };
    RichTextIx start;
    RichTextIx end;
    std::string text;
    std::vector<SpanStyleRun> runs;
    // Elements standing in the text (formulas, task markers), at the
    // pending text's byte where they were met.
    std::vector<loom::text::SpanChild> children;
    char filler { ' ' };
  };
  enum Inline : std::size_t { kEmphasis, kStrong, kStrikethrough, kCode, kLink, kInlineKinds };

  void handle(const RichTextMarkup& item) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, Text>) add_text(v.rich_text_range);
          else if constexpr (std::is_same_v<T, HardBreak>) m_pending.filler = '\n';
          else if constexpr (std::is_same_v<T, SoftBreak>) m_pending.filler = ' ';
          else if constexpr (std::is_same_v<T, Span>) open_span(v.span);
          else if constexpr (std::is_same_v<T, SpanEnd>) close_span(v.span_end);
          else if constexpr (std::is_same_v<T, Tag>) open_tag(v.tag);
          else if constexpr (std::is_same_v<T, TagEnd>) close_tag(kEndToTag[v.tag_end.index()]);
          else if constexpr (std::is_same_v<T, Rule>) {
            // NOTE: no kit draws rules; an empty box would still take a gap.
            flush();
          } else if constexpr (std::is_same_v<T, InlineMath>) {
            add_inline(m_builders.inline_math ? unwrapped(m_builders.inline_math(v.source))
                                              : default_inline_math(v.source));
          } else if constexpr (std::is_same_v<T, TaskListMarker>) {
            add_inline(m_builders.task_list_marker ? unwrapped(m_builders.task_list_marker(v.checked))
                                                   : default_task_list_marker(v.checked));
          } else if constexpr (std::is_same_v<T, DisplayMath>) {
            if (m_builders.display_math) {
              flush();
              append(m_builders.display_math(v.source));
            }
          }
        },
        item);
  }

  // ---- Inline content

  std::optional<SpanStyle> current_style() const {
    TextStyleRefinement merged;
    bool any = false;
    auto add = [&](std::size_t kind, const TextStyleRefinement* refinement) {
      if (m_inline[kind] == 0 || !refinement) return;
      merged.refine(*refinement);
      any = true;
    };
    add(kEmphasis, &emphasis_text_style());
    add(kStrong, &strong_text_style());
    add(kStrikethrough, &strikethrough_text_style());
    add(kCode, m_builders.inline_code_text_style ? &*m_builders.inline_code_text_style : nullptr);
    add(kLink, m_builders.link_text_style ? &*m_builders.link_text_style : nullptr);
    if (!any) return std::nullopt;
    return SpanStyle::from_refinement(merged);
  }

  void push_run(std::optional<SpanStyle> style, std::size_t len) {
    if (len == 0) return;
    auto& runs = m_pending.runs;
    if (!runs.empty() && runs.back().span_style == style) {
      runs.back().len += len;
    } else {
      runs.push_back({std::move(style), len});
    }
  }

  void add_text(const RichTextRange& range) {
    // Embedded HTML text sits at (0, 0) and names no source of its own.
    if (range == RichTextRange {}) return;
    const std::size_t len = range.end.rich_text_utf8_ix - range.start.rich_text_utf8_ix;
    if (range.end.rich_text_utf8_ix < range.start.rich_text_utf8_ix || range.start.utf8_ix > m_source.size() ||
        len > m_source.size() - range.start.utf8_ix) {
      return;
    }
    if (!m_pending.open) {
      m_pending.open = true;
      m_pending.start = range.start;
      m_pending.end = range.start;
    }
    if (range.start.rich_text_utf8_ix < m_pending.end.rich_text_utf8_ix) return;
    // Separator positions (breaks) show as one byte each: a hard break
    // starts a new line box, anything else is a space.
    const std::size_t gap = range.start.rich_text_utf8_ix - m_pending.end.rich_text_utf8_ix;
    if (gap > 0) {
      m_pending.text += m_pending.filler;
      m_pending.text.append(gap - 1, ' ');
      push_run(std::nullopt, gap);
    }
    m_pending.filler = ' ';
    m_pending.text.append(m_source.substr(range.start.utf8_ix, len));
    push_run(current_style(), len);
    m_pending.end = range.end;
  }

  void add_inline(AnyElement element) {
    m_pending.children.push_back({std::move(element), m_pending.text.size()});
  }

  // Lays the pending inline content out as one block.
  void flush() {
    if (!m_pending.open) {
      // Elements without text around them (a bare formula, an empty task)
      // stand in the block by themselves.
      for (auto& child : m_pending.children) append(std::move(child.element));
      m_pending.children.clear();
      return;
    }
    Pending pending = std::exchange(m_pending, Pending {});
    const std::size_t index = m_cache.size();
    std::vector<std::size_t> positions;
    positions.reserve(pending.children.size());
    for (const auto& child : pending.children) positions.push_back(child.utf8_ix);
    CachedBlock block;
    if (index < m_previous.size() && m_previous[index].text.view() == pending.text &&
        m_previous[index].inline_positions == positions && same_runs(m_previous[index].runs, pending.runs)) {
      block = m_previous[index];
    } else {
      block = {xstd::SharedString(std::move(pending.text)), std::move(pending.runs), loom::text::new_span_layout(),
               std::move(positions)};
    }
    m_blocks.push_back({block.layout, {pending.start, pending.end}});
    XLOG_DEBUG(kBuilderTarget, "rich_text_span_layout=RichTextSpanLayout {{ rich_text_range: {} }}",
               debug(RichTextRange {pending.start, pending.end}));
    std::optional<std::vector<loom::text::SpanChild>> children;
    if (!pending.children.empty()) children = std::move(pending.children);
    append(loom::text::Span(block.text, block.runs, std::move(children), block.layout).into_element());
    m_cache.push_back(std::move(block));
  }

  void open_span(const MarkupSpan& span) {
    ++m_inline[inline_kind(span.index())];
    if (const auto* link = markup_if<LinkSpan>(span)) m_links.push_back({link->url, link->utf8_range});
  }
  void close_span(const MarkupSpanEnd& end) {
    std::uint32_t& count = m_inline[inline_end_kind(end.index())];
    if (count > 0) --count;
  }

 public:
  // Spans are declared Code, Emphasis, Strong, Strikethrough, Link.
  static std::size_t inline_kind(std::size_t span_index) {
    constexpr std::array<std::size_t, 5> kinds {kCode, kEmphasis, kStrong, kStrikethrough, kLink};
    return kinds[span_index];
  }
  // Span ends are declared Emphasis, Strong, Strikethrough, Code, Link.
  static std::size_t inline_end_kind(std::size_t end_index) {
    constexpr std::array<std::size_t, 5> kinds {kEmphasis, kStrong, kStrikethrough, kCode, kLink};
    return kinds[end_index];
  }

 private:

  // ---- Blocks

  Frame& target() {
    for (std::size_t i = m_frames.size(); i-- > 0;) {
      if (m_frames[i].div) return m_frames[i];
    }
    return m_frames.front();
  }
  void append(AnyElement element) { target().div->children.push_back(std::move(element)); }

  const TableTag* open_table() const {
    for (std::size_t i = m_frames.size(); i-- > 0;) {
      if (m_frames[i].tag_kind == kTable && m_frames[i].tag) return markup_if<TableTag>(*m_frames[i].tag);
    }
    return nullptr;
  }

  std::optional<Div> box_for(const MarkupTag& tag) {
    static const std::vector<ColumnAlignment> kNoAlignments;
    const auto& b = m_builders;
    // Without a kit's box, a block's content goes straight into its
    // parent's column: one layout node less per block.
    auto plain = [&]() -> std::optional<Div> {
      if (b.plain_div) return b.plain_div();
      return std::nullopt;
    };
    switch (tag.index()) {
      case kHeading:
        if (b.heading) return b.heading(markup_if<HeadingTag>(tag)->heading_level);
        return plain();
      case kParagraph: return b.paragraph ? std::optional<Div>(b.paragraph()) : plain();
      case kBlockquote: return b.blockquote ? std::optional<Div>(b.blockquote()) : plain();
      case kTable: return b.table ? b.table(*markup_if<TableTag>(tag)) : column();
      case kTableHead:
      case kTableRow: {
        if (tag.index() == kTableHead && b.table_head) return b.table_head(*markup_if<TableHeadTag>(tag));
        const TableTag* table = open_table();
        if (tag.index() == kTableRow && b.table_row && table) return b.table_row(*markup_if<TableRowTag>(tag), *table);
        return loom::components::div().style([](StyleRefinement& s) {
          s.display = loom::style::Display::Flex;
          s.flex_direction = loom::style::FlexDirection::Row;
        });
      }
      case kTableCell: {
        const TableTag* table = open_table();
        if (b.table_cell) {
          return b.table_cell({*markup_if<TableCellTag>(tag), table ? table->column_alignments : kNoAlignments});
        }
        return column().style([](StyleRefinement& s) {
          s.flex_grow = 1.0f;
          s.flex_shrink = 1.0f;
          s.flex_basis = loom::geometry::Length(loom::geometry::Pixels(0));
        });
      }
      case kDiv: {
        const auto& style = *markup_if<DivTag>(tag)->style;
        if (b.refined_div) return b.refined_div(style);
        return column().style([&](StyleRefinement& s) { s.refine(style); });
      }
      case kCodeBlock:
      case kList:
        return std::nullopt;
      case kListItem: return column();
      default:
        if (tag.index() >= kImage && tag.index() <= kEmbed) return std::nullopt;
        return plain();
    }
  }

  void open_tag(const MarkupTag& tag) {
    flush();
    Frame frame;
    frame.tag_kind = tag.index();
    frame.tag = &tag;
    if (m_frames.size() <= kMaxBlockDepth) frame.div = box_for(tag);
    m_frames.push_back(std::move(frame));
  }

  void close_tag(std::size_t kind) {
    flush();
    for (std::size_t i = m_frames.size(); i-- > 1;) {
      if (m_frames[i].tag_kind != kind) continue;
      while (m_frames.size() > i) close_top();
      return;
    }
  }

  void close_top() {
    Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    const auto& b = m_builders;
    switch (frame.tag_kind) {
      case kList: {
        const auto& tag = *markup_if<ListTag>(*frame.tag);
        if (m_frames.size() > kMaxBlockDepth) {
          for (auto& item : frame.items) append(std::move(item));
          return;
        }
        RichTextListInfo info {tag.start_ix, tag.list_level};
        if (b.list) {
          append(b.list(info, std::move(frame.items)));
        } else {
          typography::list::List list;
          list.start = tag.start_ix;
          list.depth = tag.list_level;
          list.kind = tag.start_ix ? 1 : typography::list::list_item::kBulleted;
          list.children = std::move(frame.items);
          append(std::move(list).into_element());
        }
        return;
      }
      case kListItem: {
        if (!frame.div) return;
        AnyElement element = std::move(*frame.div).into_element();
        if (m_frames.back().tag_kind == kList) {
          m_frames.back().items.push_back(std::move(element));
        } else {
          append(std::move(element));
        }
        return;
      }
      case kCodeBlock: close_code_block(*markup_if<CodeBlockTag>(*frame.tag)); return;
      case kImage:
        if (b.image) append(b.image(*markup_if<ImageTag>(*frame.tag)));
        return;
      case kVideo: {
        const auto& tag = *markup_if<VideoTag>(*frame.tag);
        if (!b.video && b.videos_need_builder) {
          ++m_videos;  // the later videos keep their places
          return;
        }
        AnyElement video = b.video ? b.video(tag) : default_video(tag);
        // Each video's state lives under its place among the videos, so
        // that two of one URL stay apart.
        append(loom::components::div()
                   .with_id(loom::element::ElementId::named_integer(xstd::SharedString(std::string_view("video")),
                                                                    m_videos++))
                   .child(std::move(video))
                   .into_element());
        return;
      }
      case kEmbed: {
        const auto& tag = *markup_if<EmbedTag>(*frame.tag);
        append(b.embed ? b.embed(tag) : default_embed(tag));
        return;
      }
      default:
        if (frame.div) append(std::move(*frame.div).into_element());
        return;
    }
  }

  void close_code_block(const CodeBlockTag& tag) {
    RichTextRange range = tag.text_rich_text_range;
    // A block without lines has no text range.
    if (range == RichTextRange {}) return;
    if (range.end.utf8_ix > m_source.size() || range.end.utf8_ix < range.start.utf8_ix) return;
    std::string_view code = m_source.substr(range.start.utf8_ix, range.end.utf8_ix - range.start.utf8_ix);
    // The last line's line feed would lay out an empty last line.
    if (!code.empty() && code.back() == '\n') {
      code.remove_suffix(1);
      --range.end.utf8_ix;
      --range.end.rich_text_utf8_ix;
    }
    m_blocks.push_back({tag.span_layout, range});
    AnyElement text = loom::text::Span(xstd::SharedString(code), std::nullopt, std::nullopt, tag.span_layout).into_element();
    if (m_builders.code_block) {
      append(m_builders.code_block(tag, code, std::move(text)));
    } else {
      append(std::move(text));
    }
  }

  std::string_view m_source;
  const RichTextBuilders& m_builders;
  const std::vector<CachedBlock>& m_previous;
  std::vector<Frame> m_frames;
  Pending m_pending;
  std::array<std::uint32_t, kInlineKinds> m_inline;
  std::vector<RichTextSpanLayout> m_blocks;
  std::vector<SpanLink> m_links;
  std::vector<CachedBlock> m_cache;
  std::uint64_t m_videos;
};

}  // namespace

Div rich_text_root(const RichTextBuilders& builders) {
  Div root = builders.block_list_container ? builders.block_list_container() : column();
  if (!builders.text_style) return root;
  // NOTE: built apart first; assigning the builder's result straight back
  // would move the box into itself.
  Div styled = std::move(root).style([&](StyleRefinement& s) { s.text.refine(*builders.text_style); });
  return styled;
}

BuiltRichText build_rich_text(const std::vector<RichTextMarkup>& markups, std::string_view source,
                              const RichTextBuilders& builders, const std::vector<CachedBlock>& previous) {
  Walk walk(source, builders, previous, rich_text_root(builders), WalkState {});
  BuiltRichText out;
  out.root = walk.run(markups, true).into_element();
  out.blocks = walk.take_blocks();
  out.links = walk.take_links();
  out.cache = walk.take_cache();
  return out;
}

BuiltBlock build_rich_text_block(const std::vector<RichTextMarkup>& markups, const TopBlock& block,
                                 std::string_view source, const RichTextBuilders& builders,
                                 const std::vector<CachedBlock>& previous) {
  Walk walk(source, builders, previous, loom::components::div(), block.start);
  BuiltBlock out;
  out.elements = std::move(
      walk.run(std::span(markups).subspan(block.begin, block.end - block.begin), block.end == markups.size()).children);
  out.blocks = walk.take_blocks();
  out.links = walk.take_links();
  out.cache = walk.take_cache();
  return out;
}

std::vector<TopBlock> split_top_level_blocks(const std::vector<RichTextMarkup>& markups, bool has_display_math,
                                             std::size_t from, const WalkState& start) {
  std::vector<TopBlock> out;
  std::vector<std::size_t> open;  // the tag kinds of the open frames
  WalkState state = start;
  std::optional<TopBlock> current;
  auto begin = [&](std::size_t i) { current = TopBlock {i, i, state, false}; };
  auto end = [&](std::size_t i) {
    current->end = i;
    out.push_back(*current);
    current.reset();
  };
  for (std::size_t i = from; i < markups.size(); ++i) {
    const RichTextMarkup& item = markups[i];
    const auto* tag = std::get_if<Tag>(&item);
    const auto* tag_end = std::get_if<TagEnd>(&item);
    // The walk flushes the root's pending text at these: they end a run of
    // top-level inline content.
    const bool flushes_alone = std::holds_alternative<Rule>(item) ||
                               (has_display_math && std::holds_alternative<DisplayMath>(item));
    if (open.empty()) {
      if (tag || flushes_alone) {
        if (current) end(i);
        begin(i);
      } else if (!current) {
        begin(i);
      }
    }
    if (tag) {
      const std::size_t kind = tag->tag.index();
      if (kind == kImage || kind == kVideo || kind == kEmbed) current->is_volatile = true;
      if (kind == kVideo) ++state.videos;
      open.push_back(kind);
    } else if (const auto* span = std::get_if<Span>(&item)) {
      ++state.inline_counts[Walk::inline_kind(span->span.index())];
    } else if (const auto* span_end = std::get_if<SpanEnd>(&item)) {
      std::uint32_t& count = state.inline_counts[Walk::inline_end_kind(span_end->span_end.index())];
      if (count > 0) --count;
    }
    if (tag_end) {
      const std::size_t kind = kEndToTag[tag_end->tag_end.index()];
      for (std::size_t k = open.size(); k-- > 0;) {
        if (open[k] != kind) continue;
        open.resize(k);
        if (open.empty()) end(i + 1);
        break;
      }
      // An end closing nothing still flushes the root's pending text.
      if (open.empty() && current) end(i + 1);
    } else if (open.empty() && flushes_alone) {
      end(i + 1);
    }
  }
  if (current) end(markups.size());
  return out;
}

}  // namespace headless::components::rich_text::rich_text::xelement
