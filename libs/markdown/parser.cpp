#include "markdown/parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

void Events::collect_written() {
  std::size_t from = 0;
  while (from < m_events.size()) {
    std::size_t at = m_size & (kChunk - 1);
    if (at == 0) m_chunks.push_back(std::make_unique_for_overwrite<Event[]>(kChunk));
    std::size_t n = std::min(kChunk - at, m_events.size() - from);
    std::copy_n(m_events.data() + from, n, m_chunks.back().get() + at);
    from += n;
    m_size += n;
  }
  m_events.clear();
}

namespace {

using xblock::BlockKind;
using xblock::Line;
using xhelper::is_space_or_tab;

// Walks the block records in document order and writes the events, running
// the inline parser over each leaf's text. The containers open on the way
// are a stack of record positions, and the innermost one's start: a parent's
// start is its child's less the child's offset, so deep nesting costs a byte
// or two a level here too.
class Emitter {
 public:
  Emitter(std::string_view source, const Options& options, const xblock::Tree& tree, detail::EventsBuilder& builder)
      : m_src(source), m_options(options), m_tree(tree), m_rec(tree.records), m_w(tree.width), m_out(builder),
        m_inline(source, options, tree, builder) {
    m_pos = xblock::read_container(m_rec, 0, m_w).next;  // past the document's record
  }

  // At most about this many events per step while a leaf's inline content
  // comes out, so that pulling never holds a long block's events at once.
  void set_budget(std::size_t budget) { m_budget = budget; }

  std::size_t padded_cells() const { return m_padding_allowance - m_padding_budget; }

  // Emits the events of the next step of the walk; false when it is over.
  bool step() {
    // A table cell's content drains before its row goes on.
    if (m_draining) {
      if (m_inline.emit(m_budget)) return true;
      m_draining = false;
      if (m_tail_tag) push(EventKind::End, m_tail_tag, m_tail_range);
      return true;
    }
    if (m_job.active) {
      run_job();
      return true;
    }
    if (m_closes > 0) {
      // A deep nest ends with all its End events: a bounded number per step.
      for (std::size_t i = 0; i < m_budget && m_closes > 0; ++i, --m_closes) leave();
      return true;
    }
    if (m_pos >= m_rec.size()) return false;
    std::uint8_t header = m_rec[m_pos];
    BlockKind kind = xblock::kind_of(header);
    if (kind == BlockKind::Close) {
      std::size_t at = m_pos + 1;
      m_closes = m_rec.varint(at);
      m_pos = at;
      m_first_child = false;
      return true;
    }
    if (xblock::is_container(kind)) {
      enter();
      return true;
    }
    xblock::LeafRecord leaf = xblock::read_leaf(m_rec, m_pos, m_start, m_w);
    bool first = m_first_child;
    m_first_child = false;
    leaf_events(leaf, first);
    return true;
  }

 private:
  void push(EventKind kind, const Tag* tag, Range range, std::string_view text = {}) {
    m_out.list().push_back(Event { kind, false, tag, range, text });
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

  // Containers whose Start carries data need a tag that holds it: quotes of
  // one alert kind, ordered lists of one first number and open footnote
  // definitions of one label share one (deep nesting keeps no tag per
  // level). The others take the plain tag of their kind. End events point at
  // the same tag as their Start. `entering`: for a Start event (a footnote
  // definition's tag is counted open then, and let go at its End).
  const Tag& container_tag(const xblock::ContainerRecord& r, bool entering) {
    if (r.kind == BlockKind::BlockQuote && r.has_extra) {
      std::size_t alert = static_cast<std::size_t>(r.extra - 1);
      const Tag*& shared = m_alert_tags[alert];
      if (!shared) {
        Tag& tag = m_out.new_tag(TagKind::BlockQuote);
        tag.alert = static_cast<AlertKind>(alert);
        shared = &tag;
      }
      return *shared;
    }
    if (r.kind == BlockKind::List && r.has_extra) {
      const Tag*& shared = m_list_tags[static_cast<std::uint32_t>(r.extra)];
      if (!shared) {
        Tag& tag = m_out.new_tag(TagKind::List);
        tag.list_start = r.extra;
        shared = &tag;
      }
      return *shared;
    }
    if (r.kind == BlockKind::FootnoteDefinition) {
      std::string_view label = m_tree.texts[r.extra];
      OpenFootnote& open = m_footnote_tags[label];
      if (!open.tag.tag) {
        open.tag = m_out.reusable_tag(TagKind::FootnoteDefinition);
        open.tag.tag->label = label;
      }
      if (entering) ++open.count;
      return *open.tag.tag;
    }
    return plain_container_tag(r.kind);
  }

  void enter() {
    xblock::ContainerRecord r = xblock::read_container(m_rec, m_pos, m_w);
    std::size_t start = m_start + r.start_delta;
    const Tag& tag = container_tag(r, true);
    push(EventKind::Start, &tag, { start, start + r.length });
    if (m_stack.depth() < kSaved) m_saved[m_stack.depth()] = Saved { &tag, r.length, r.start_delta };
    m_stack.push(m_pos);
    m_start = start;
    m_pos = r.next;
    m_first_child = true;
  }

  void leave() {
    Saved saved;
    std::size_t level = m_stack.depth() - 1;  // as it was saved, before its push
    if (level < kSaved) {
      saved = m_saved[level];
    } else {
      xblock::ContainerRecord r = xblock::read_container(m_rec, m_stack.top(), m_w);
      saved = Saved { &container_tag(r, false), r.length, r.start_delta };  // the shared tag its start had
    }
    m_stack.pop();
    push(EventKind::End, saved.tag, { m_start, m_start + saved.length });
    m_start -= saved.start_delta;
    if (saved.tag->kind == TagKind::FootnoteDefinition) close_footnote(saved.tag->label);
  }

  // The last open definition of a label ends: its tag may be reused, and a
  // later one of the label gets its own.
  void close_footnote(std::string_view label) {
    auto open = m_footnote_tags.find(label);
    if (--open->second.count > 0) return;
    m_out.reusable_tag_done(open->second.tag.id);
    m_footnote_tags.erase(open);
  }

  void leaf_events(xblock::LeafRecord& b, bool first_child) {
    switch (b.kind) {
      case BlockKind::Paragraph: paragraph(b, first_child); break;
      case BlockKind::DefinitionTitle: {
        const Tag& tag = Tag::plain(TagKind::DefinitionListTitle);
        push(EventKind::Start, &tag, { b.start, b.end });
        inline_lines(b);
        drain_then_end(&tag, { b.start, b.end });
        break;
      }
      case BlockKind::Heading: heading(b); break;
      case BlockKind::ThematicBreak: push(EventKind::Rule, nullptr, { b.start, b.end }); break;
      case BlockKind::CodeBlock: code_block(b); break;
      case BlockKind::HtmlBlock: html_block(b); break;
      case BlockKind::Table: table(b); break;
      case BlockKind::MetadataBlock: metadata(b); break;
      default: break;
    }
    // Code, HTML and tables move on past their lines once their job is done.
    if (b.kind != BlockKind::CodeBlock && b.kind != BlockKind::HtmlBlock && b.kind != BlockKind::Table) {
      m_pos = b.lines.pos;
    }
  }

  // Collects the leaf's lines as segments for the inline parser.
  void inline_lines(xblock::LeafRecord& b, std::size_t skip_first = 0) {
    m_segments.clear();
    m_segments.reserve(b.line_count);  // exactly: a leaf of many lines must not double it
    for (std::size_t i = 0; i < b.line_count; ++i) {
      Line line = b.lines.next();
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

  // After the inline content just parsed, the end of the leaf (unless `tag`
  // is null): now if it fit the budget, else once step() drained it.
  void drain_then_end(const Tag* tag, Range range) {
    if (m_inline_pending && m_inline.emit(m_budget)) {
      m_draining = true;
      m_tail_tag = tag;
      m_tail_range = range;
      return;
    }
    if (tag) push(EventKind::End, tag, range);
  }

  // A paragraph right inside an item or definition of a tight list has no
  // paragraph tags.
  bool in_tight_container() const {
    if (m_stack.depth() < 2) return false;
    BlockKind parent = xblock::kind_of(m_rec[m_stack.top()]);
    if (parent != BlockKind::Item && parent != BlockKind::Definition) return false;
    return !(m_rec[m_stack.below_top()] & xblock::kLoose);
  }

  void paragraph(xblock::LeafRecord& b, bool first_child) {
    if (b.line_count == 0) return;  // only reference definitions
    bool tight = in_tight_container();
    const Tag& tag = Tag::plain(TagKind::Paragraph);
    Range range { b.start, b.end };
    if (!tight) push(EventKind::Start, &tag, range);
    std::size_t skip = 0;
    if (m_options.task_lists && first_child && m_stack.depth() > 0 &&
        xblock::kind_of(m_rec[m_stack.top()]) == BlockKind::Item) {
      xblock::LineReader peek = b.lines;
      Line first = peek.next();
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
    drain_then_end(tight ? nullptr : &tag, range);
  }

  void heading(xblock::LeafRecord& b) {
    m_segments.clear();
    m_segments.reserve(b.line_count);
    for (std::size_t i = 0; i < b.line_count; ++i) {
      Line line = b.lines.next();
      m_segments.push_back({ line.start, line.end });
    }
    if (m_options.heading_attributes && !m_segments.empty()) read_heading_attributes(m_segments.back());
    const Tag* tag = nullptr;
    if (m_attributes_found) {
      Tag& own = m_out.new_tag(TagKind::Heading);
      own.heading_level = b.level;
      own.heading_attributes = &m_out.storage.heading_attributes.emplace_back(std::move(m_attributes));
      tag = &own;
    } else {
      const Tag*& shared = m_heading_tags[b.level];
      if (!shared) {
        Tag& level = m_out.new_tag(TagKind::Heading);
        level.heading_level = b.level;
        shared = &level;
      }
      tag = shared;
    }
    m_attributes = {};
    m_attributes_found = false;
    if (!m_segments.empty() && m_segments.back().start == m_segments.back().end) m_segments.pop_back();
    Range range { b.start, b.end };
    push(EventKind::Start, tag, range);
    m_inline_pending = !m_segments.empty() && m_inline.parse(m_segments.data(), m_segments.size());
    drain_then_end(tag, range);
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

  void code_block(xblock::LeafRecord& b) {
    const Tag* tag = &Tag::plain(TagKind::CodeBlock);
    if (b.header & xblock::kFenced) tag = &fenced_code_tag(m_tree.texts[b.index]);
    start_job(b, tag);
  }

  void html_block(xblock::LeafRecord& b) { start_job(b, &Tag::plain(TagKind::HtmlBlock)); }

  // Code and HTML lines, and table rows cell by cell, come out about a
  // budget of events per step, like inline content: a block of a million
  // lines, or a row of a million cells, must not be held as events at once.
  void start_job(xblock::LeafRecord& b, const Tag* tag) {
    m_job.active = true;
    m_job.kind = b.kind;
    m_job.lines = b.lines;
    m_job.left = b.line_count;
    m_job.tag = tag;
    m_job.range = { b.start, b.end };
    m_job.taken = 0;
    m_job.cell = kNoRow;
    push(EventKind::Start, tag, m_job.range);
    run_job();
  }

  void run_job() {
    Job& job = m_job;
    std::size_t limit = m_out.list().size() + m_budget;
    while (job.left > 0 && m_out.list().size() < limit) {
      if (job.kind == BlockKind::Table) {
        if (!table_step()) return;
        continue;
      }
      Line line = job.lines.next();
      Range range { line.start, xblock::line_next(m_src, line) };
      if (job.kind == BlockKind::CodeBlock) {
        push(EventKind::Text, nullptr, range, line_text(line));
      } else {
        push(EventKind::Html, nullptr, range, line_text(line));
      }
      --job.left;
    }
    if (job.left > 0) return;
    push(EventKind::End, job.tag, job.range);
    job.active = false;
    m_pos = job.lines.pos;
  }

  // One piece of a table: a row opens, one cell comes out, or the row
  // closes. The head row is the job's first line, the delimiter row its
  // second. False when the cell's inline content is left to drain.
  bool table_step() {
    Job& job = m_job;
    if (job.cell == kNoRow) {
      job.line = job.lines.next();
      if (job.taken++ == 1) {
        --job.left;  // the delimiter row
        return true;
      }
      job.cells = xblock::RowCells(m_src.substr(job.line.start, job.line.end - job.line.start));
      push(EventKind::Start, &row_tag(), row_range());
      job.cell = 0;
      return true;
    }
    const Line& line = job.line;
    std::size_t c = job.cell;
    Range range { line.end, line.end };
    bool more = c < job.columns;  // cells past the last column are dropped
    std::size_t a = 0;
    std::size_t e = 0;
    if (more && job.cells.next(a, e)) {
      range = { line.start + a, line.start + e };
    } else if (more && m_padding_budget > 0) {
      --m_padding_budget;
    } else {
      // Short rows of a very wide table stay short once the padding is
      // spent: output stays linear in the input.
      push(EventKind::End, &row_tag(), row_range());
      job.cell = kNoRow;
      --job.left;
      return true;
    }
    ++job.cell;
    const Tag& cell_tag = Tag::plain(TagKind::TableCell);
    push(EventKind::Start, &cell_tag, range);
    if (range.end > range.start) {
      xinline::Segment seg { range.start, range.end };
      if (m_inline.parse(&seg, 1, true) && m_inline.emit(m_budget)) {
        m_draining = true;
        m_tail_tag = &cell_tag;
        m_tail_range = range;
        return false;
      }
    }
    push(EventKind::End, &cell_tag, range);
    return true;
  }

  const Tag& row_tag() const { return Tag::plain(m_job.taken == 1 ? TagKind::TableHead : TagKind::TableRow); }
  Range row_range() const { return { m_job.line.start, xblock::line_next(m_src, m_job.line) }; }

  void metadata(xblock::LeafRecord& b) {
    Tag& tag = m_out.new_tag(TagKind::MetadataBlock);
    tag.metadata_kind = static_cast<MetadataBlockKind>(b.level);
    Range range { b.start, b.end };
    push(EventKind::Start, &tag, range);
    if (b.line_count > 0) {
      Line first = b.lines.next();
      Line last = first;
      for (std::size_t i = 1; i < b.line_count; ++i) last = b.lines.next();
      std::size_t s = first.start;
      std::size_t e = xblock::line_next(m_src, last);
      push(EventKind::Text, nullptr, { s, e }, m_out.replace_nul(m_src.substr(s, e - s)));
    }
    push(EventKind::End, &tag, range);
  }

  void table(xblock::LeafRecord& b) {
    const Tag& tag = table_tag(b.index);
    m_job.columns = tag.alignments.size();
    start_job(b, &tag);
  }

  // Tags with equal contents are shared, so that many small blocks keep
  // few tags: fenced code blocks by info string, tables by alignments,
  // headings without attributes by level, footnote definitions by label.
  const Tag& fenced_code_tag(std::string_view info) {
    const Tag*& shared = m_code_tags[info];
    if (!shared) {
      Tag& tag = m_out.new_tag(TagKind::CodeBlock);
      tag.fenced = true;
      tag.info = info;
      shared = &tag;
    }
    return *shared;
  }

  const Tag& table_tag(std::uint64_t alignments) {
    const Tag*& shared = m_table_tags[alignments];
    if (!shared) {
      Tag& tag = m_out.new_tag(TagKind::Table);
      tag.alignments = m_out.storage.alignments.emplace_back(m_tree.alignments[alignments]);
      shared = &tag;
    }
    return *shared;
  }

  // What a container's End needs, kept for the shallow levels.
  struct Saved {
    const Tag* tag { nullptr };
    std::size_t length { 0 };
    std::size_t start_delta { 0 };
  };
  static constexpr std::size_t kSaved = 32;

  std::string_view m_src;
  const Options& m_options;
  const xblock::Tree& m_tree;
  const xhelper::Bytes& m_rec;
  int m_w;
  detail::EventsBuilder& m_out;
  xinline::InlineParser m_inline;
  // The next record, the open containers' records and the innermost one's
  // start; whether the next record is its first child; Ends still to come.
  std::size_t m_pos { 0 };
  xhelper::PositionStack m_stack;
  std::size_t m_start { 0 };
  bool m_first_child { true };
  std::uint64_t m_closes { 0 };
  std::array<Saved, kSaved> m_saved {};
  std::array<const Tag*, 5> m_alert_tags {};
  std::unordered_map<std::uint32_t, const Tag*> m_list_tags;
  std::vector<xinline::Segment> m_segments;
  HeadingAttributes m_attributes;
  bool m_attributes_found { false };
  std::size_t m_budget { 256 };
  bool m_inline_pending { false };
  bool m_draining { false };
  // The lines of a code or HTML block, or a table's rows, still to come;
  // for a table, the lines read so far, the row open, its next cell's
  // index and the cells still to read.
  static constexpr std::size_t kNoRow = SIZE_MAX;
  struct Job {
    bool active { false };
    BlockKind kind { BlockKind::CodeBlock };
    xblock::LineReader lines;
    std::size_t left { 0 };
    const Tag* tag { nullptr };
    Range range;
    std::size_t columns { 0 };
    std::size_t taken { 0 };
    std::size_t cell { kNoRow };
    Line line;
    xblock::RowCells cells;
  } m_job;
  std::unordered_map<std::string_view, const Tag*> m_code_tags;
  std::unordered_map<std::uint64_t, const Tag*> m_table_tags;
  struct OpenFootnote {
    detail::EventsBuilder::ReusableTag tag {};
    std::size_t count { 0 };
  };
  std::unordered_map<std::string_view, OpenFootnote> m_footnote_tags;
  std::array<const Tag*, 7> m_heading_tags {};
  const Tag* m_tail_tag { nullptr };
  Range m_tail_range;
  // Empty cells made up to fill short rows, for the whole document.
  std::size_t m_padding_allowance { Parser::padding_allowance(m_src.size()) };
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
  // The events of the last step are all pulled.
  impl.builder.reuse_done_tags();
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
  // Events per step while collecting: few enough that the step's list stays
  // in cache on its way into the chunks.
  constexpr std::size_t kCollectBudget = 4096;
  Parser parser(source, options);
  Parser::Impl& impl = *parser.m_impl;
  // The events of each step join the chunks of the parser's own store.
  impl.emitter->set_budget(kCollectBudget);
  impl.builder.keep_all_tags = true;
  while (impl.emitter->step()) {
    if (impl.store.m_events.size() >= kCollectBudget) impl.store.collect_written();
  }
  impl.store.collect_written();
  return std::move(impl.store);
}

}  // namespace markdown
