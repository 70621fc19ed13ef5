#include "markdown/parser.h"

#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "markdown/xblock/block_parser.h"
#include "markdown/xblock/table_row.h"
#include "markdown/xhelper/builder.h"
#include "markdown/xhelper/unicode.h"
#include "markdown/xinline/inline_parser.h"

namespace markdown {

Events::Events() : m_storage(std::make_unique<Storage>()) {}
Events::Events(Events&&) noexcept = default;
Events& Events::operator=(Events&&) noexcept = default;
Events::~Events() = default;

namespace {

using xblock::Block;
using xblock::BlockKind;
using xblock::alert_of;
using xblock::kNone;
using xblock::Line;
using xhelper::is_space_or_tab;

// Walks the block tree in document order (without recursion) and writes the
// events, running the inline parser over each leaf's text.
class Emitter {
 public:
  Emitter(std::string_view source, const Options& options, const xblock::Tree& tree, detail::EventsBuilder& builder)
      : m_src(source), m_options(options), m_tree(tree), m_out(builder), m_inline(source, options, tree, builder) {}

  // At most about this many events per step while a leaf's inline content
  // comes out, so that pulling never holds a long block's events at once.
  void set_budget(std::size_t budget) { m_budget = budget; }

  std::size_t padded_cells() const { return m_padding_allowance - m_padding_budget; }

  // Emits the events of the next step of the walk; false when it is over.
  bool step() {
    if (m_draining) {
      if (m_inline.emit(m_budget)) return true;
      m_draining = false;
      if (m_tail_tag) end(*m_tail_tag, block(m_tail_block));
      m_ascend = m_resume_node;
      return true;
    }
    if (m_ascend != kNone) {
      ascend();
      return true;
    }
    if (m_node == kNone) return false;
    std::uint32_t node = m_node;
    bool container = enter(node);
    if (m_draining) {
      m_resume_node = node;
      return true;
    }
    if (container && block(node).first_child != kNone) {
      m_node = block(node).first_child;
      return true;
    }
    if (container) leave(node);
    m_ascend = node;
    ascend();
    return true;
  }

 private:
  const Block& block(std::uint32_t i) const { return m_tree.blocks[i]; }

  // From the finished block m_ascend on to the next block of the walk,
  // closing the containers on the way up: a bounded number per step, since
  // a deep nest would otherwise end in one step with all its End events.
  void ascend() {
    std::uint32_t node = m_ascend;
    for (std::size_t i = 0; i < m_budget; ++i) {
      if (block(node).next != kNone) {
        m_node = block(node).next;
        m_ascend = kNone;
        return;
      }
      node = block(node).parent;
      if (node == 0 || node == kNone) {
        m_node = kNone;
        m_ascend = kNone;
        return;
      }
      leave(node);
    }
    m_ascend = node;
  }

  void push(EventKind kind, const Tag* tag, Range range, std::string_view text = {}) {
    m_out.list().push_back(Event { kind, false, tag, range, text });
  }

  void start(const Tag& tag, const Block& b) { push(EventKind::Start, &tag, { b.start, b.end }); }
  void end(const Tag& tag, const Block& b) { push(EventKind::End, &tag, { b.start, b.end }); }

  // Containers whose Start carries data need a tag that holds it (equal
  // ones share it, except footnote definitions: one per label); the others
  // take the plain tag of their kind. End events point at the same tag.
  static bool has_own_tag(const Block& b) {
    return alert_of(b).has_value() || (b.kind == BlockKind::List && b.ordered) ||
           b.kind == BlockKind::FootnoteDefinition;
  }

  static const Tag& plain_container_tag(BlockKind kind) {
    switch (kind) {
      case BlockKind::BlockQuote: return Tag::plain(TagKind::BlockQuote);
      case BlockKind::List: return Tag::plain(TagKind::List);
      case BlockKind::Item: return Tag::plain(TagKind::Item);
      case BlockKind::FootnoteDefinition: return Tag::plain(TagKind::FootnoteDefinition);
      case BlockKind::DefinitionList: return Tag::plain(TagKind::DefinitionList);
      default: return Tag::plain(TagKind::DefinitionListDefinition);
    }
  }

  const Tag& container_tag(std::uint32_t index) {
    const Block& b = block(index);
    if (!has_own_tag(b)) return plain_container_tag(b.kind);
    switch (b.kind) {
      // Quotes of one alert kind, and ordered lists of one first number,
      // share a tag: nesting them deeply keeps no tag per level.
      case BlockKind::BlockQuote: {
        const Tag*& shared = m_alert_tags[static_cast<std::size_t>(*alert_of(b))];
        if (!shared) {
          Tag& tag = m_out.new_tag(TagKind::BlockQuote);
          tag.alert = alert_of(b);
          shared = &tag;
        }
        return *shared;
      }
      case BlockKind::List: {
        const Tag*& shared = m_list_tags[b.aux];
        if (!shared) {
          Tag& tag = m_out.new_tag(TagKind::List);
          tag.list_start = b.aux;
          shared = &tag;
        }
        return *shared;
      }
      default: {
        Tag& tag = m_out.new_tag(TagKind::FootnoteDefinition);
        tag.label = m_tree.texts[b.text];
        return tag;
      }
    }
  }

  // Returns true for containers, whose end comes from leave().
  bool enter(std::uint32_t index) {
    const Block& b = block(index);
    switch (b.kind) {
      case BlockKind::BlockQuote:
      case BlockKind::List:
      case BlockKind::Item:
      case BlockKind::FootnoteDefinition:
      case BlockKind::DefinitionList:
      case BlockKind::Definition: {
        const Tag& tag = container_tag(index);
        if (b.kind == BlockKind::FootnoteDefinition) m_open_footnotes.push_back(&tag);
        start(tag, b);
        return true;
      }
      case BlockKind::Paragraph: paragraph(index); return false;
      case BlockKind::DefinitionTitle: {
        const Tag& tag = Tag::plain(TagKind::DefinitionListTitle);
        start(tag, b);
        inline_lines(b);
        drain_then_end(&tag, index);
        return false;
      }
      case BlockKind::Heading: heading(index); return false;
      case BlockKind::ThematicBreak: push(EventKind::Rule, nullptr, { b.start, b.end }); return false;
      case BlockKind::CodeBlock: code_block(b); return false;
      case BlockKind::HtmlBlock: html_block(b); return false;
      case BlockKind::Table: table(b); return false;
      case BlockKind::MetadataBlock: metadata(b); return false;
      case BlockKind::Document: return true;
    }
    return false;
  }

  void leave(std::uint32_t index) {
    const Block& b = block(index);
    if (b.kind != BlockKind::FootnoteDefinition) {
      end(container_tag(index), b);  // the shared tag its start had
      return;
    }
    const Tag* tag = m_open_footnotes.back();
    m_open_footnotes.pop_back();
    end(*tag, b);
  }

  void inline_lines(const Block& b, std::size_t skip_first = 0) {
    m_segments.clear();
    m_segments.reserve(b.line_count);  // exactly: a leaf of many lines must not double it
    for (std::uint32_t i = 0; i < b.line_count; ++i) {
      const Line& line = m_tree.lines[b.first_line + i];
      std::size_t s = line.start;
      if (i == 0) s += skip_first;
      // Lines that follow each other in the source with a lone line feed
      // between them read as one segment.
      if (!m_segments.empty() && m_segments.back().end + 1 == s && m_src[m_segments.back().end] == '\n') {
        m_segments.back().end = line.end;
        continue;
      }
      m_segments.push_back({ s, line.end });
    }
    m_inline_pending = m_inline.parse(m_segments.data(), m_segments.size());
  }

  // After the inline content just parsed, the end of leaf `index` (unless
  // `tag` is null): now if it fit the budget, else once step() drained it.
  void drain_then_end(const Tag* tag, std::uint32_t index) {
    if (m_inline_pending && m_inline.emit(m_budget)) {
      m_draining = true;
      m_tail_tag = tag;
      m_tail_block = index;
      return;
    }
    if (tag) end(*tag, block(index));
  }

  bool in_tight_container(const Block& b) const {
    if (b.parent == kNone) return false;
    const Block& parent = block(b.parent);
    if (parent.kind != BlockKind::Item && parent.kind != BlockKind::Definition) return false;
    return block(parent.parent).tight;
  }

  void paragraph(std::uint32_t index) {
    const Block& b = block(index);
    if (b.line_count == 0) return;  // only reference definitions
    bool tight = in_tight_container(b);
    const Tag& tag = Tag::plain(TagKind::Paragraph);
    if (!tight) start(tag, b);
    std::size_t skip = 0;
    if (m_options.task_lists && b.parent != kNone && block(b.parent).kind == BlockKind::Item &&
        block(b.parent).first_child == index) {
      const Line& first = m_tree.lines[b.first_line];
      std::string_view text = m_src.substr(first.start, first.end - first.start);
      if (text.size() >= 4 && text[0] == '[' && text[2] == ']' && (text[1] == ' ' || text[1] == 'x' || text[1] == 'X') &&
          is_space_or_tab(text[3])) {
        Event marker { EventKind::TaskListMarker, text[1] != ' ', nullptr, { first.start, first.start + 3 }, {} };
        m_out.list().push_back(marker);
        skip = 4;
        while (skip < text.size() && is_space_or_tab(text[skip])) ++skip;
      }
    }
    inline_lines(b, skip);
    drain_then_end(tight ? nullptr : &tag, index);
  }

  void heading(std::uint32_t index) {
    const Block& b = block(index);
    Tag& tag = m_out.new_tag(TagKind::Heading);
    tag.heading_level = b.level;
    m_segments.clear();
    m_segments.reserve(b.line_count);
    for (std::uint32_t i = 0; i < b.line_count; ++i) {
      const Line& line = m_tree.lines[b.first_line + i];
      m_segments.push_back({ line.start, line.end });
    }
    if (m_options.heading_attributes && !m_segments.empty()) read_heading_attributes(m_segments.back());
    if (m_attributes_found) {
      tag.heading_attributes = &m_out.storage.heading_attributes.emplace_back(std::move(m_attributes));
    }
    m_attributes = {};
    m_attributes_found = false;
    if (!m_segments.empty() && m_segments.back().start == m_segments.back().end) m_segments.pop_back();
    start(tag, b);
    m_inline_pending = !m_segments.empty() && m_inline.parse(m_segments.data(), m_segments.size());
    drain_then_end(&tag, index);
  }

  // A trailing {#id .class key=value} block is taken off the heading's text.
  void read_heading_attributes(xinline::Segment& seg) {
    HeadingAttributes& attrs = m_attributes;
    std::string_view text = m_src.substr(seg.start, seg.end - seg.start);
    // The block sits on the last line (a setext heading's lines share a record).
    std::size_t line_start = seg.start;
    if (std::size_t lf = text.rfind('\n'); lf != std::string_view::npos) {
      line_start += lf + 1;
      text.remove_prefix(lf + 1);
    }
    if (text.empty() || text.back() != '}') return;
    std::size_t open = text.rfind('{');
    if (open == std::string_view::npos) return;
    std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    if (inner.find('}') != std::string_view::npos) return;
    std::size_t i = 0;
    while (i < inner.size()) {
      while (i < inner.size() && is_space_or_tab(inner[i])) ++i;
      std::size_t j = i;
      while (j < inner.size() && !is_space_or_tab(inner[j])) ++j;
      std::string_view token = inner.substr(i, j - i);
      i = j;
      if (token.empty()) continue;
      token = m_out.replace_nul(token);
      if (token[0] == '#') {
        if (token.size() > 1) attrs.id = token.substr(1);
      } else if (token[0] == '.') {
        if (token.size() > 1) attrs.classes.push_back(token.substr(1));
      } else if (std::size_t eq = token.find('='); eq != std::string_view::npos) {
        attrs.attributes.push_back({ token.substr(0, eq), token.substr(eq + 1) });
      } else {
        attrs.attributes.push_back({ token, std::nullopt });
      }
    }
    std::size_t end = line_start + open;
    while (end > line_start && is_space_or_tab(m_src[end - 1])) --end;
    // A last line left empty goes with its line feed.
    seg.end = end == line_start && line_start > seg.start ? line_start - 1 : end;
    m_attributes_found = true;
  }

  // A line's text with its partly consumed tab restored as spaces.
  std::string_view line_text(const Line& line) {
    std::string_view slice = m_out.replace_nul(m_src.substr(line.start, xblock::line_next(m_src, line) - line.start));
    if (line.extra_spaces == 0) return slice;
    std::string text(line.extra_spaces, ' ');
    text.append(slice);
    return m_out.store(text);
  }

  void code_block(const Block& b) {
    const Tag* tag = &Tag::plain(TagKind::CodeBlock);
    if (b.fenced) {
      Tag& fenced = m_out.new_tag(TagKind::CodeBlock);
      fenced.fenced = true;
      fenced.info = m_tree.texts[b.text];
      tag = &fenced;
    }
    start(*tag, b);
    for (std::uint32_t i = 0; i < b.line_count; ++i) {
      const Line& line = m_tree.lines[b.first_line + i];
      push(EventKind::Text, nullptr, { line.start, xblock::line_next(m_src, line) }, line_text(line));
    }
    end(*tag, b);
  }

  void html_block(const Block& b) {
    const Tag& tag = Tag::plain(TagKind::HtmlBlock);
    start(tag, b);
    for (std::uint32_t i = 0; i < b.line_count; ++i) {
      const Line& line = m_tree.lines[b.first_line + i];
      push(EventKind::Html, nullptr, { line.start, xblock::line_next(m_src, line) }, line_text(line));
    }
    end(tag, b);
  }

  void metadata(const Block& b) {
    Tag& tag = m_out.new_tag(TagKind::MetadataBlock);
    tag.metadata_kind = static_cast<MetadataBlockKind>(b.level);
    start(tag, b);
    if (b.line_count > 0) {
      std::size_t s = m_tree.lines[b.first_line].start;
      std::size_t e = xblock::line_next(m_src, m_tree.lines[b.first_line + b.line_count - 1]);
      push(EventKind::Text, nullptr, { s, e }, m_out.replace_nul(m_src.substr(s, e - s)));
    }
    end(tag, b);
  }

  void row_cells(const Line& line, std::size_t columns) {
    std::string_view text = m_src.substr(line.start, line.end - line.start);
    xblock::split_row(text, m_cells, columns);  // cells past the last column are dropped
    const Tag& cell_tag = Tag::plain(TagKind::TableCell);
    for (std::size_t c = 0; c < columns; ++c) {
      Range range { line.end, line.end };
      if (c < m_cells.size()) {
        range = { line.start + m_cells[c].first, line.start + m_cells[c].second };
      } else if (m_padding_budget == 0) {
        break;  // short rows of a very wide table stay short: output stays linear in the input
      } else {
        --m_padding_budget;
      }
      push(EventKind::Start, &cell_tag, range);
      if (range.end > range.start) {
        xinline::Segment seg { range.start, range.end };
        if (m_inline.parse(&seg, 1, true)) {
          while (m_inline.emit(m_budget)) {}
        }
      }
      push(EventKind::End, &cell_tag, range);
    }
  }

  void table(const Block& b) {
    Tag& tag = m_out.new_tag(TagKind::Table);
    tag.alignments = m_out.storage.alignments.emplace_back(m_tree.alignments[b.aux]);
    std::size_t columns = tag.alignments.size();
    start(tag, b);
    const Line& header = m_tree.lines[b.first_line];
    const Tag& head_tag = Tag::plain(TagKind::TableHead);
    Range head { header.start, xblock::line_next(m_src, header) };
    push(EventKind::Start, &head_tag, head);
    row_cells(header, columns);
    push(EventKind::End, &head_tag, head);
    const Tag& row_tag = Tag::plain(TagKind::TableRow);
    for (std::uint32_t i = 2; i < b.line_count; ++i) {
      const Line& line = m_tree.lines[b.first_line + i];
      Range row { line.start, xblock::line_next(m_src, line) };
      push(EventKind::Start, &row_tag, row);
      row_cells(line, columns);
      push(EventKind::End, &row_tag, row);
    }
    end(tag, b);
  }

  std::string_view m_src;
  const Options& m_options;
  const xblock::Tree& m_tree;
  detail::EventsBuilder& m_out;
  xinline::InlineParser m_inline;
  std::uint32_t m_node { m_tree.blocks[0].first_child };
  // The tags of the open footnote definitions, one per label.
  std::vector<const Tag*> m_open_footnotes;
  std::array<const Tag*, 5> m_alert_tags {};
  std::unordered_map<std::uint32_t, const Tag*> m_list_tags;
  std::vector<xinline::Segment> m_segments;
  std::vector<std::pair<std::size_t, std::size_t>> m_cells;
  HeadingAttributes m_attributes;
  bool m_attributes_found { false };
  std::size_t m_budget { 256 };
  bool m_inline_pending { false };
  bool m_draining { false };
  const Tag* m_tail_tag { nullptr };
  std::uint32_t m_tail_block { 0 };
  std::uint32_t m_resume_node { 0 };
  std::uint32_t m_ascend { kNone };
  // Empty cells made up to fill short rows, for the whole document.
  std::size_t m_padding_allowance { 2 * m_src.size() + 1024 };
  std::size_t m_padding_budget { m_padding_allowance };
};

}  // namespace

struct Parser::Impl {
  Impl(std::string_view source, const Options& opts) : options(opts), builder(store) {
    builder.source_has_nul = false;  // the block parser notes a U+0000 as it reads the lines
    xblock::parse_blocks(source, options, builder, tree);
    emitter.emplace(source, options, tree, builder);
  }

  Options options;
  Events store;  // its list is the buffer of the current step
  detail::EventsBuilder builder;
  xblock::Tree tree;
  std::optional<Emitter> emitter;
};

Parser::Parser(std::string_view source, const Options& options) : m_impl(std::make_unique<Impl>(source, options)) {}
// The pending events live in Impl, so the cursor moves with it; the parser
// moved from is left at its end.
Parser::Parser(Parser&& other) noexcept
    : m_impl(std::move(other.m_impl)), m_cursor(std::exchange(other.m_cursor, nullptr)),
      m_end(std::exchange(other.m_end, nullptr)) {}

Parser& Parser::operator=(Parser&& other) noexcept {
  m_impl = std::move(other.m_impl);
  m_cursor = std::exchange(other.m_cursor, nullptr);
  m_end = std::exchange(other.m_end, nullptr);
  return *this;
}
Parser::~Parser() = default;

bool Parser::has_link_references() const { return !m_impl->tree.references.empty(); }

std::size_t Parser::padded_cells() const { return m_impl->emitter->padded_cells(); }

bool Parser::refill() {
  Impl& impl = *m_impl;
  std::vector<Event>& pending = impl.builder.list();
  do {
    pending.clear();
    if (!impl.emitter->step()) {
      m_cursor = m_end = nullptr;
      return false;
    }
  } while (pending.empty());
  m_cursor = pending.data();
  m_end = m_cursor + pending.size();
  return true;
}

Events parse(std::string_view source, const Options& options) {
  Parser parser(source, options);
  Parser::Impl& impl = *parser.m_impl;
  // The events gather in the parser's own list, which grows as they come.
  impl.emitter->set_budget(std::size_t { 1 } << 40);
  while (impl.emitter->step()) {}
  return std::move(impl.store);
}

}  // namespace markdown
