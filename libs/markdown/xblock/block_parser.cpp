#include "markdown/xblock/block_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "markdown/xhelper/entities.h"
#include "markdown/xhelper/scan.h"
#include "markdown/xhelper/unicode.h"
#include "markdown/xblock/table_row.h"

namespace markdown::xblock {
namespace {

using namespace markdown::xhelper;

constexpr int kTabStop = 4;

// Tag names that start an HTML block of the sixth kind.
constexpr std::string_view kBlockTagNames[] = {
    "address", "article", "aside", "base", "basefont", "blockquote", "body", "caption", "center", "col",
    "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure",
    "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hr",
    "html", "iframe", "legend", "li", "link", "main", "menu", "menuitem", "nav", "noframes", "ol",
    "optgroup", "option", "p", "param", "search", "section", "summary", "table", "tbody", "td", "tfoot",
    "th", "thead", "title", "tr", "track", "ul",
};

bool iequals_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(text[i]) != prefix[i]) return false;
  return true;
}

bool icontains(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (ascii_lower(text[i]) == needle[0] && iequals_prefix(text.substr(i), needle)) return true;
  }
  return false;
}

bool is_blank(std::string_view text) {
  for (char c : text)
    if (!is_space_or_tab(c)) return false;
  return true;
}

bool can_contain(BlockKind parent, BlockKind child) {
  switch (parent) {
    case BlockKind::Document:
    case BlockKind::BlockQuote:
    case BlockKind::Item:
    case BlockKind::FootnoteDefinition:
    case BlockKind::Definition:
      return child != BlockKind::Item && child != BlockKind::DefinitionTitle && child != BlockKind::Definition;
    case BlockKind::List:
      return child == BlockKind::Item;
    case BlockKind::DefinitionList:
      return child == BlockKind::DefinitionTitle || child == BlockKind::Definition;
    default:
      return false;
  }
}

constexpr std::size_t kNoPos = SIZE_MAX;

int width_for(std::size_t n) {
  int w = 1;
  while (w < 8 && (n >> (8 * w)) != 0) ++w;
  return w;
}

// The open blocks form one chain from the document down to the tip. Only
// the tip is kept whole here; the open blocks above it are their records
// and a stack of their positions, since a deep nest holds one per byte or
// two. Every edit of a block's fields falls on the tip, and a closed block
// is read again only as the tip's last child.
class BlockParser {
 public:
  BlockParser(std::string_view source, const Options& options, detail::EventsBuilder& builder, Tree& tree)
      : m_src(source), m_options(options), m_builder(builder), m_tree(tree), m_rec(tree.records),
        m_w(width_for(source.size() + 1)) {}

  void run() {
    m_tree.width = m_w;
    m_rec.clear();
    m_rec.push(static_cast<std::uint8_t>(BlockKind::Document));
    m_rec.put_varint(0);
    m_rec.put_fixed(m_src.size(), m_w);
    m_stack.clear();
    m_tip = TipState {};
    m_tip.kind = BlockKind::Document;
    m_tip.pos = 0;
    m_tip.end = m_src.size();
    m_tip.length_pos = 2;  // past the header and a zero offset
    std::size_t pos = 0;
    while (pos < m_src.size()) {
      m_line_start = pos;
      std::size_t at = find_line_break(pos);
      m_line_end = at;
      if (at == m_src.size()) m_line_next = at;
      else if (m_src[at] == '\r' && at + 1 < m_src.size() && m_src[at + 1] == '\n') m_line_next = at + 2;
      else m_line_next = at + 1;
      process_line();
      pos = m_line_next;
    }
    while (m_stack.depth() > 0) finalize_tip();
  }

 private:
  struct TipState {
    BlockKind kind { BlockKind::Document };
    std::size_t pos { 0 };           // its record
    std::size_t start { 0 };
    std::size_t end { 0 };
    std::size_t parent_start { 0 };
    std::size_t length_pos { 0 };    // a container's length field
    // Line numbers for telling loose lists from tight ones: the last line
    // that reached into the block, and the last blank one it took.
    std::uint32_t touched { 0 };
    std::uint32_t blank { 0 };
    std::uint32_t created { 0 };
    bool has_children { false };
    // Its last child (closed), or kNoPos, and that child's end.
    std::size_t last_child { kNoPos };
    std::size_t last_child_end { 0 };
    // Leaves: their lines, kept at the end of the records.
    std::size_t line_count { 0 };
    std::size_t first_line_pos { kNoPos };
    Line first_line;
    std::size_t last_line_pos { 0 };
    std::size_t last_line_base { 0 };
    Line last_line;
    // A paragraph's last line is written out only once the next one comes
    // or it closes: prose lines mostly extend it.
    bool pending { false };
    // Indented code: the records' size, line count and end after its last
    // line that is not blank.
    std::size_t keep_size { 0 };
    std::size_t keep_count { 0 };
    std::size_t keep_end { 0 };
    // Fenced code: fence character, length and indent. HTML block: its
    // condition. Metadata: its MetadataBlockKind.
    char marker { 0 };
    std::uint32_t fence_length { 0 };
    std::uint8_t level { 0 };
    bool fenced { false };
    // Paragraphs: whether the reference definitions were taken off, the
    // previous sibling, and the Close record just before it.
    bool refs_resolved { false };
    std::size_t prev_sibling { kNoPos };
    std::size_t prev_close { kNoPos };
  };

  // The fields of a container that has a child open. The shallow ones are
  // kept here as well, which spares reading them back from their records.
  struct Saved {
    BlockKind kind { BlockKind::Document };
    std::size_t pos { 0 };
    std::size_t start { 0 };
    std::size_t end { 0 };
    std::size_t parent_start { 0 };
    std::size_t length_pos { 0 };
  };
  static constexpr std::size_t kSaved = 32;

  // The first line feed or carriage return at or after `pos`, or the end.
  // The same pass notes a U+0000, which tells the builder that its texts
  // need the replacement (texts always lie in lines read already).
  std::size_t find_line_break(std::size_t pos) {
    const char* data = m_src.data();
    std::size_t n = m_src.size();
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    while (pos + 16 <= n) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
      __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(breaks));
      auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)));
      if (nuls != 0 && (mask == 0 || std::countr_zero(nuls) < std::countr_zero(mask))) m_builder.source_has_nul = true;
      if (mask != 0) return pos + static_cast<std::size_t>(std::countr_zero(mask));
      pos += 16;
    }
#endif
    for (; pos < n; ++pos) {
      char c = data[pos];
      if (c == '\n' || c == '\r') return pos;
      if (c == '\0') m_builder.source_has_nul = true;
    }
    return n;
  }

  std::uint32_t add_text(std::string_view text) {
    m_tree.texts.push_back(text);
    return static_cast<std::uint32_t>(m_tree.texts.size() - 1);
  }
  char ch(std::size_t i) const { return i < m_line_end ? m_src[i] : '\n'; }
  std::size_t depth() const { return m_stack.depth(); }

  // ---- line cursor -------------------------------------------------------

  void find_first_nonspace() {
    if (m_fns <= m_offset) {
      m_fns = m_offset;
      m_fns_column = m_column;
      int to_tab = kTabStop - (m_column % kTabStop);
      while (m_fns < m_line_end) {
        char c = m_src[m_fns];
        if (c == ' ') {
          ++m_fns;
          ++m_fns_column;
          if (--to_tab == 0) to_tab = kTabStop;
        } else if (c == '\t') {
          ++m_fns;
          m_fns_column += to_tab;
          to_tab = kTabStop;
        } else {
          break;
        }
      }
    }
    m_indent = m_fns_column - m_column;
    m_blank = m_fns >= m_line_end;
  }

  // Moves on by `count` columns (columns) or bytes (!columns); a tab that is
  // only partly consumed leaves the offset on it.
  void advance(std::size_t count, bool columns) {
    while (count > 0 && m_offset < m_line_end) {
      char c = m_src[m_offset];
      if (c == '\t') {
        int to_tab = kTabStop - (m_column % kTabStop);
        if (columns) {
          m_partial_tab = static_cast<std::size_t>(to_tab) > count;
          std::size_t step = std::min<std::size_t>(count, static_cast<std::size_t>(to_tab));
          m_column += static_cast<int>(step);
          if (!m_partial_tab) ++m_offset;
          count -= step;
        } else {
          m_partial_tab = false;
          m_column += to_tab;
          ++m_offset;
          --count;
        }
      } else {
        m_partial_tab = false;
        ++m_offset;
        ++m_column;
        --count;
      }
    }
  }

  void advance_to_end() {
    m_offset = m_line_end;
    m_partial_tab = false;
  }

  // ---- records -----------------------------------------------------------

  std::size_t fixed_at(std::size_t pos, int field) const { return pos + 1 + static_cast<std::size_t>(field * m_w); }

  // Appends a Close record, or counts one more on the Close just written.
  void put_close() {
    if (m_close_pos != kNoPos && m_close_end == m_rec.size()) {
      m_rec.truncate(m_close_pos + 1);
    } else {
      m_close_pos = m_rec.size();
      m_close_count = 0;
      m_rec.push(static_cast<std::uint8_t>(BlockKind::Close));
    }
    m_rec.put_varint(++m_close_count);
    m_close_end = m_rec.size();
  }

  // Takes one container back out of the Close record at `pos`, the last record.
  void drop_close(std::size_t pos) {
    std::size_t at = pos + 1;
    std::uint64_t count = m_rec.varint(at);
    m_rec.truncate(pos);
    if (count > 1) {
      m_rec.push(static_cast<std::uint8_t>(BlockKind::Close));
      m_rec.put_varint(count - 1);
      m_close_pos = pos;
      m_close_count = count - 1;
      m_close_end = m_rec.size();
    } else {
      m_close_pos = kNoPos;
    }
  }

  // Writes the tip's end (and a leaf's start and line count) into its record.
  void store_tip() {
    if (is_container(m_tip.kind)) {
      m_rec.set_fixed(m_tip.length_pos, m_tip.end - m_tip.start, m_w);
      return;
    }
    m_rec.set_fixed(fixed_at(m_tip.pos, 0), m_tip.start - m_tip.parent_start, m_w);
    m_rec.set_fixed(fixed_at(m_tip.pos, 1), m_tip.end - m_tip.start, m_w);
    m_rec.set_fixed(fixed_at(m_tip.pos, 2), m_tip.line_count, m_w);
  }

  // The tip's parent as the new tip, once the tip closed.
  void load_parent(std::uint32_t child_touched, std::size_t child_pos, std::size_t child_end, std::size_t parent_start) {
    // Only the fields a container uses: the leaf ones are reset as a leaf opens.
    TipState& t = m_tip;
    if (depth() < kSaved) {
      const Saved& saved = m_saved[depth()];
      t.kind = saved.kind;
      t.pos = saved.pos;
      t.start = saved.start;
      t.end = saved.end;
      t.parent_start = saved.parent_start;
      t.length_pos = saved.length_pos;
    } else {
      t.pos = m_stack.top();
      ContainerRecord r = read_container(m_rec, t.pos, m_w);
      t.kind = r.kind;
      t.start = parent_start;
      t.end = parent_start + r.length;
      t.length_pos = r.length_pos;
      t.parent_start = parent_start - r.start_delta;
    }
    // A child opens only on a later line than the parent's last blank one
    // (blank lines open nothing), so the parent no longer ends blank.
    t.touched = child_touched;
    t.blank = 0;
    t.has_children = true;
    t.last_child = child_pos;
    t.last_child_end = child_end;
  }

  void close_unmatched() {
    if (m_unmatched_closed) return;
    m_unmatched_closed = true;
    while (depth() != m_last_matched) finalize_tip();
  }

  // Opens a block of `kind` under the tip (closing what cannot hold it) and
  // makes it the tip. `lead` is a list's marker or an item's column.
  void add_block(BlockKind kind, std::size_t start, std::uint8_t lead = 0) {
    close_unmatched();
    while (!can_contain(m_tip.kind, kind)) finalize_tip();
    // The tip's last child now has a next sibling: what that makes loose
    // is known for good.
    if (m_tip.last_child != kNoPos) {
      std::uint8_t last = m_rec[m_tip.last_child];
      if (m_tip.kind == BlockKind::Item || m_tip.kind == BlockKind::Definition) {
        if (ends_blank(last)) m_rec[m_stack.below_top()] |= kLoose;
      } else if ((m_tip.kind == BlockKind::List && kind_of(last) == BlockKind::Item) ||
                 (m_tip.kind == BlockKind::DefinitionList && kind_of(last) == BlockKind::Definition)) {
        if (last & (kLastBlank | kChildEndsBlank)) m_rec[m_tip.pos] |= kLoose;
      }
    }
    if (depth() < kSaved) {
      m_saved[depth()] = Saved { m_tip.kind, m_tip.pos, m_tip.start, m_tip.end, m_tip.parent_start, m_tip.length_pos };
    } else {
      store_tip();
    }
    if (m_tip.kind == BlockKind::Item || m_tip.kind == BlockKind::Definition ||
        m_tip.kind == BlockKind::FootnoteDefinition)
      m_rec[m_tip.pos] |= kHasChildren;
    m_tip.has_children = true;
    std::size_t prev_sibling = m_tip.last_child;
    std::size_t prev_close = m_close_pos != kNoPos && m_close_end == m_rec.size() ? m_close_pos : kNoPos;

    std::size_t parent_start = m_tip.start;
    TipState& t = m_tip;
    t.kind = kind;
    t.pos = m_rec.size();
    t.start = start;
    t.end = m_line_next;
    t.parent_start = parent_start;
    t.touched = t.created = m_line_no;
    t.blank = 0;
    t.has_children = false;
    t.last_child = kNoPos;
    t.last_child_end = 0;
    m_rec.push(static_cast<std::uint8_t>(kind));
    if (is_container(kind)) {
      if (has_lead_byte(kind)) m_rec.push(lead);
      m_rec.put_varint(start - parent_start);
      t.length_pos = m_rec.size();
      m_rec.put_fixed(0, m_w);
    } else {
      m_rec.put_fixed(0, m_w);
      m_rec.put_fixed(0, m_w);
      m_rec.put_fixed(0, m_w);
      t.line_count = 0;
      t.pending = false;
      t.first_line_pos = kNoPos;
      t.keep_size = t.keep_count = t.keep_end = 0;
      t.level = 0;
      t.fenced = false;
      if (kind == BlockKind::Paragraph) {
        m_rec.push(0);
        t.refs_resolved = false;
        t.prev_sibling = prev_sibling;
        t.prev_close = prev_close;
      }
    }
    m_stack.push(t.pos);
  }

  void add_line(std::size_t start, std::size_t end, std::uint8_t extra = 0) {
    TipState& t = m_tip;
    Line line { start, end, static_cast<std::uint8_t>(extra & 7u) };
    if (t.line_count == 0) {
      if (t.kind == BlockKind::Paragraph) t.start = start;
    } else if (t.kind == BlockKind::Paragraph) {
      // A paragraph line that follows the last one with a lone line feed
      // between them extends its record: a paragraph of many short lines
      // costs one record, not one per line.
      if (t.last_line.end + 1 == start && m_src[t.last_line.end] == '\n') {
        t.last_line.end = end;
        rewrite_last_line();
        t.end = m_line_next;
        t.touched = m_line_no;
        return;
      }
    }
    append_line(line);
    if (t.kind == BlockKind::CodeBlock && !t.fenced && !is_blank(m_src.substr(start, end - start))) {
      t.keep_size = m_rec.size();
      t.keep_count = t.line_count;
      t.keep_end = line_next(m_src, line);
    }
    t.end = m_line_next;
    t.touched = m_line_no;
  }

  // Appends a line to the tip's record.
  void append_line(const Line& line) {
    TipState& t = m_tip;
    std::size_t base = t.line_count == 0 ? t.start : t.last_line.end;
    flush_line();
    if (t.line_count == 0) {
      t.first_line_pos = m_rec.size();
      t.first_line = line;
    }
    t.last_line_pos = m_rec.size();
    t.last_line_base = base;
    t.last_line = line;
    if (t.kind == BlockKind::Paragraph) t.pending = true;
    else put_line(m_rec, base, line);
    ++t.line_count;
  }

  void flush_line() {
    TipState& t = m_tip;
    if (!t.pending) return;
    put_line(m_rec, t.last_line_base, t.last_line);
    t.pending = false;
  }

  // Writes the tip's last line again after a change to it.
  void rewrite_last_line() {
    TipState& t = m_tip;
    if (t.line_count == 1) t.first_line = t.last_line;
    if (t.pending) return;
    m_rec.truncate(t.last_line_pos);
    put_line(m_rec, t.last_line_base, t.last_line);
  }

  // Drops the tip's last line.
  void drop_last_line() {
    TipState& t = m_tip;
    if (t.pending) t.pending = false;
    else m_rec.truncate(t.last_line_pos);
    --t.line_count;
  }

  // The tip's lines, read back.
  void read_lines(std::vector<Line>& out) {
    flush_line();
    out.clear();
    LineReader reader { &m_rec, m_tip.first_line_pos, m_tip.start };
    for (std::size_t i = 0; i < m_tip.line_count; ++i) out.push_back(reader.next());
  }

  // Replaces the tip's lines with `lines`.
  void write_lines(const std::vector<Line>& lines) {
    TipState& t = m_tip;
    if (t.first_line_pos != kNoPos) m_rec.truncate(t.first_line_pos);
    t.line_count = 0;
    t.pending = false;
    for (const Line& line : lines) append_line(line);
  }

  void add_content_line() {
    if (m_partial_tab) {
      auto extra = static_cast<std::uint8_t>(kTabStop - (m_column % kTabStop));
      add_line(m_offset + 1, m_line_end, extra);
    } else {
      add_line(m_offset, m_line_end);
    }
  }

  void strip_last_line_trailing_space() {
    TipState& t = m_tip;
    if (t.line_count == 0) return;
    std::size_t end = t.last_line.end;
    while (end > t.last_line.start && is_space_or_tab(m_src[end - 1])) --end;
    if (end == t.last_line.end) return;
    t.last_line.end = end;
    rewrite_last_line();
  }

  // Takes the link reference definitions off the front of the tip paragraph.
  void resolve_references() {
    TipState& t = m_tip;
    if (t.refs_resolved) return;
    t.refs_resolved = true;
    strip_last_line_trailing_space();
    if (t.line_count == 0 || m_src[t.first_line.start] != '[') return;
    // Most such paragraphs start with a link, not a definition: when the
    // label closes in the first record and no colon follows, stop there.
    std::string_view head = m_src.substr(t.first_line.start, t.first_line.end - t.first_line.start);
    std::size_t label_end = scan_link_label(head, 0);
    if (label_end != npos && (label_end >= head.size() || head[label_end] != ':')) return;
    read_lines(m_split);
    std::string& text = m_join;
    text.clear();
    for (std::size_t i = 0; i < m_split.size(); ++i) {
      if (i) text.push_back('\n');
      text.append(m_src.substr(m_split[i].start, m_split[i].end - m_split[i].start));
    }
    std::size_t used = parse_reference_definitions(text, m_builder, m_tree);
    if (used == 0) return;
    std::size_t consumed = 0;
    std::size_t first = 0;
    while (first < m_split.size() && consumed < used) {
      Line& line = m_split[first];
      std::size_t size = line.end - line.start;
      if (consumed + size > used) {
        // The definitions end inside a record of several lines.
        line.start = line.start + (used - consumed);
        break;
      }
      consumed += size + 1;
      ++first;
    }
    m_split.erase(m_split.begin(), m_split.begin() + static_cast<std::ptrdiff_t>(first));
    if (!m_split.empty()) t.start = m_split.front().start;
    write_lines(m_split);
  }

  // A blank line also ends the block before it (a closed paragraph, item or
  // list), which tells loose lists from tight ones.
  void mark_last_child_blank() {
    if (m_tip.last_child != kNoPos) m_rec[m_tip.last_child] |= kLastBlank;
  }

  void finalize_tip() {
    TipState& t = m_tip;
    switch (t.kind) {
      case BlockKind::Paragraph:
        resolve_references();
        flush_line();
        break;
      case BlockKind::Heading:
        flush_line();  // a paragraph underlined
        break;
      case BlockKind::CodeBlock:
        if (!t.fenced && t.line_count > t.keep_count) {
          // Trailing blank lines are not part of indented code.
          m_rec.truncate(t.keep_size);
          t.line_count = t.keep_count;
        }
        if (!t.fenced && t.line_count > 0) t.end = t.keep_end;
        break;
      default:
        break;
    }
    if (t.last_child != kNoPos) t.end = std::max(t.end, t.last_child_end);
    std::uint8_t& header = m_rec[t.pos];
    header &= static_cast<std::uint8_t>(~(kLastBlank | kChildEndsBlank));
    if (t.blank != 0 && t.blank == t.touched) header |= kLastBlank;
    if (t.last_child != kNoPos) {
      std::uint8_t last = m_rec[t.last_child];
      if (ends_blank(last)) header |= kChildEndsBlank;
      if (t.kind == BlockKind::DefinitionList) {
        header &= static_cast<std::uint8_t>(~kLastEndsBlank);
        if (kind_of(last) == BlockKind::Definition && (last & (kLastBlank | kChildEndsBlank))) header |= kLastEndsBlank;
      }
    }
    store_tip();
    bool container = is_container(t.kind);
    std::uint32_t touched = t.touched;
    std::size_t pos = t.pos;
    std::size_t end = t.end;
    std::size_t parent_start = t.parent_start;
    m_stack.pop();
    if (container) put_close();
    load_parent(touched, pos, end, parent_start);
  }

  // ---- one line ----------------------------------------------------------

  // A line in the document itself whose first byte is a letter starts no
  // block: it adds to the open paragraph or starts one. Most lines of prose
  // are such, and skip the general matching.
  bool plain_text_line() {
    if (m_line_start == m_line_end || !is_ascii_alpha(m_src[m_line_start])) return false;
    if (depth() != 0 && !(m_tip.kind == BlockKind::Paragraph && depth() == 1)) return false;
    ++m_line_no;
    m_prev_line_blank = false;
    m_unmatched_closed = false;
    m_last_matched = depth();
    m_tip.touched = m_line_no;
    if (depth() == 0) add_block(BlockKind::Paragraph, m_line_start);
    add_line(m_line_start, m_line_end);
    return true;
  }

  // A line inside a fenced code block of the document, fenced at the left
  // margin, that cannot close it: taken whole, as it is.
  bool plain_code_line() {
    const TipState& tip = m_tip;
    if (tip.kind != BlockKind::CodeBlock || !tip.fenced || depth() != 1 || tip.level != 0) return false;
    std::size_t i = m_line_start;
    while (i < m_line_end && i - m_line_start < 4 && m_src[i] == ' ') ++i;
    if (i < m_line_end && (m_src[i] == '\t' || (i - m_line_start < 4 && m_src[i] == tip.marker))) return false;
    ++m_line_no;
    m_tip.touched = m_line_no;
    add_line(m_line_start, m_line_end);
    return true;
  }

  void process_line() {
    if (plain_text_line() || plain_code_line()) return;
    ++m_line_no;
    m_offset = m_line_start;
    m_column = 0;
    m_partial_tab = false;
    m_fns = m_line_start;
    m_fns_column = 0;
    m_unmatched_closed = false;
    m_line_consumed = false;

    bool line_blank = is_blank(m_src.substr(m_line_start, m_line_end - m_line_start));
    BlockKind tip_kind = m_tip.kind;
    // An item still empty holds a blank line only by its indent, which the
    // next blank line may lack: that one must be walked.
    bool empty_item_tip = !m_tip.has_children && (tip_kind == BlockKind::Item || tip_kind == BlockKind::Definition ||
                                                  tip_kind == BlockKind::FootnoteDefinition);
    if (line_blank && m_prev_line_blank && tip_kind != BlockKind::CodeBlock && tip_kind != BlockKind::HtmlBlock &&
        tip_kind != BlockKind::MetadataBlock && !empty_item_tip) {
      // A further blank line matches exactly the containers the previous one
      // left open; skipping the walk keeps deep nesting linear.
      m_tip.touched = m_line_no;
      if (tip_kind != BlockKind::BlockQuote) m_tip.blank = m_line_no;
      mark_last_child_blank();
      return;
    }
    m_prev_line_blank = line_blank;

    // The open blocks from the document down, while they match.
    Container container;
    xhelper::PositionStack::Walker walk(m_stack);
    while (!walk.done()) {
      std::size_t child_pos = walk.next();
      std::size_t child_depth = container.depth + 1;
      std::uint8_t header = m_rec[child_pos];
      BlockKind kind = kind_of(header);
      find_first_nonspace();
      bool matched = false;
      bool closed_here = false;
      switch (kind) {
        case BlockKind::BlockQuote:
          if (m_indent <= 3 && ch(m_fns) == '>') {
            advance(m_fns + 1 - m_offset, false);
            if (is_space_or_tab(ch(m_offset))) advance(1, true);
            matched = true;
          }
          break;
        case BlockKind::Item:
        case BlockKind::Definition: {
          int level = m_rec[child_pos + 1];
          if (m_indent >= level) {
            advance(static_cast<std::size_t>(level), true);
            matched = true;
          } else if (m_blank && (header & kHasChildren)) {
            advance(m_fns - m_offset, false);
            matched = true;
          }
          break;
        }
        case BlockKind::FootnoteDefinition:
          if (m_indent >= 4) {
            advance(4, true);
            matched = true;
          } else if (m_blank && (header & kHasChildren)) {
            advance(m_fns - m_offset, false);
            matched = true;
          }
          break;
        case BlockKind::List:
        case BlockKind::DefinitionList:
          matched = true;
          break;
        case BlockKind::CodeBlock: {
          TipState& b = m_tip;
          if (b.fenced) {
            if (m_indent <= 3 && ch(m_fns) == b.marker) {
              std::size_t p = m_fns;
              while (ch(p) == b.marker) ++p;
              if (p - m_fns >= b.fence_length && is_blank(m_src.substr(p, m_line_end - p))) {
                b.end = m_line_next;
                b.touched = m_line_no;
                m_last_matched = child_depth;
                close_unmatched();
                finalize_tip();
                closed_here = true;
                break;
              }
            }
            for (std::uint32_t i = b.level; i > 0 && is_space_or_tab(ch(m_offset)); --i) advance(1, true);
            matched = true;
          } else if (m_indent >= 4) {
            advance(4, true);
            matched = true;
          } else if (m_blank) {
            advance(m_fns - m_offset, false);
            matched = true;
          }
          break;
        }
        case BlockKind::HtmlBlock:
          matched = !(m_blank && (m_tip.level == 6 || m_tip.level == 7));
          break;
        case BlockKind::MetadataBlock: {
          TipState& b = m_tip;
          std::string_view line = m_src.substr(m_line_start, m_line_end - m_line_start);
          while (!line.empty() && is_space_or_tab(line.back())) line.remove_suffix(1);
          bool closes = static_cast<MetadataBlockKind>(b.level) == MetadataBlockKind::Yaml ? (line == "---" || line == "...") : line == "+++";
          if (closes) {
            b.end = m_line_next;
            b.touched = m_line_no;
            m_last_matched = child_depth;
            close_unmatched();
            finalize_tip();
            closed_here = true;
            break;
          }
          matched = true;
          break;
        }
        case BlockKind::Paragraph:
        case BlockKind::Table:
          matched = !m_blank;
          break;
        default:
          break;
      }
      if (closed_here) return;
      if (!matched) break;
      container = Container { child_depth, child_pos, kind };
    }
    m_last_matched = container.depth;
    bool maybe_lazy = m_tip.kind == BlockKind::Paragraph || m_tip.kind == BlockKind::Table;

    if (m_line_no == 1 && m_options.metadata_blocks && try_metadata()) {
      container = tip_container();
    } else {
      open_new_blocks(container, maybe_lazy);
    }

    find_first_nonspace();
    if (depth() != m_last_matched && container.depth == m_last_matched && !m_blank &&
        m_tip.kind == BlockKind::Paragraph) {
      // Lazy continuation of an open paragraph.
      add_line(m_fns, m_line_end);
      return;
    }
    close_unmatched();

    TipState& cb = m_tip;  // the container is the tip now
    cb.touched = m_line_no;
    if (m_blank && cb.kind != BlockKind::BlockQuote && cb.kind != BlockKind::Heading &&
        cb.kind != BlockKind::ThematicBreak && !(cb.kind == BlockKind::CodeBlock && cb.fenced) &&
        !(cb.kind == BlockKind::Item && !cb.has_children && cb.created == m_line_no)) {
      cb.blank = m_line_no;
    }
    if (m_blank) mark_last_child_blank();
    if (m_line_consumed) return;
    switch (cb.kind) {
      case BlockKind::CodeBlock:
      case BlockKind::MetadataBlock:
        add_content_line();
        break;
      case BlockKind::HtmlBlock: {
        add_content_line();
        std::uint8_t kind = m_tip.level;
        std::string_view line = m_src.substr(m_offset, m_line_end - m_offset);
        bool ends = false;
        switch (kind) {
          case 1:
            ends = icontains(line, "</pre>") || icontains(line, "</script>") || icontains(line, "</style>") ||
                   icontains(line, "</textarea>");
            break;
          case 2: ends = line.find("-->") != std::string_view::npos; break;
          case 3: ends = line.find("?>") != std::string_view::npos; break;
          case 4: ends = line.find('>') != std::string_view::npos; break;
          case 5: ends = line.find("]]>") != std::string_view::npos; break;
          default: break;
        }
        if (ends) {
          m_last_matched = depth();
          finalize_tip();
        }
        break;
      }
      case BlockKind::Paragraph:
      case BlockKind::Table:
        if (!m_blank) add_line(m_fns, m_line_end);
        break;
      case BlockKind::Heading:
      case BlockKind::ThematicBreak:
      case BlockKind::DefinitionTitle:
        break;
      default:
        if (!m_blank) {
          add_block(BlockKind::Paragraph, m_fns);
          add_line(m_fns, m_line_end);
        } else if (cb.kind == BlockKind::BlockQuote) {
          cb.end = m_line_next;
        }
        break;
    }
  }

  // An open block met while matching a line: its depth in the chain (the
  // document is 0), its record and kind.
  struct Container {
    std::size_t depth { 0 };
    std::size_t pos { 0 };
    BlockKind kind { BlockKind::Document };
  };

  Container tip_container() const { return Container { depth(), m_tip.pos, m_tip.kind }; }

  void open_new_blocks(Container& container, bool maybe_lazy) {
    for (;;) {
      BlockKind ck = container.kind;
      if (ck == BlockKind::CodeBlock || ck == BlockKind::HtmlBlock || ck == BlockKind::MetadataBlock) return;
      find_first_nonspace();
      bool indented = m_indent >= 4;
      char c = ch(m_fns);
      if (!indented && c == '>') {
        std::size_t at = m_fns;
        advance(m_fns + 1 - m_offset, false);
        if (is_space_or_tab(ch(m_offset))) advance(1, true);
        add_block(BlockKind::BlockQuote, at);
        container = tip_container();
        if (m_options.alerts) read_alert();
        maybe_lazy = false;  // the paragraph is outside the new container
        continue;
      }
      if (!indented && c == '#' && try_atx_heading()) return;
      if (!indented && (c == '`' || c == '~') && try_fence()) return;
      if (!indented && c == '<' && try_html_block(ck)) return;
      if (!indented && ck == BlockKind::Paragraph && (c == '=' || c == '-') && try_setext()) return;
      if (!indented && ck == BlockKind::Paragraph && m_options.tables && try_table()) return;
      if (!indented && (c == '*' || c == '-' || c == '_') && is_thematic_break()) {
        add_block(BlockKind::ThematicBreak, m_fns);
        advance_to_end();
        return;
      }
      if ((!indented && c == '[' && m_options.footnotes && try_footnote()) ||
          (!indented && c == ':' && m_options.definition_lists && try_definition(container)) ||
          (!indented && try_list_item(container))) {
        container = tip_container();
        maybe_lazy = false;
        continue;
      }
      if (indented && !maybe_lazy && !m_blank) {
        std::size_t at = m_offset;
        advance(kTabStop, true);
        add_block(BlockKind::CodeBlock, at);
        return;
      }
      return;
    }
  }

  // ---- block starts ------------------------------------------------------

  void read_alert() {
    std::string_view rest = m_src.substr(m_offset, m_line_end - m_offset);
    while (!rest.empty() && is_space_or_tab(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && is_space_or_tab(rest.back())) rest.remove_suffix(1);
    if (rest.size() < 5 || rest[0] != '[' || rest[1] != '!' || rest.back() != ']') return;
    std::string kind;
    for (char c : rest.substr(2, rest.size() - 3)) kind.push_back(ascii_lower(c));
    std::optional<AlertKind> alert;
    if (kind == "note") alert = AlertKind::Note;
    else if (kind == "tip") alert = AlertKind::Tip;
    else if (kind == "important") alert = AlertKind::Important;
    else if (kind == "warning") alert = AlertKind::Warning;
    else if (kind == "caution") alert = AlertKind::Caution;
    if (!alert) return;
    // The quote was just opened: its record is the last one.
    m_rec[m_tip.pos] |= kQuoteAlert;
    m_rec.push(static_cast<std::uint8_t>(static_cast<int>(*alert) + 1));
    advance_to_end();
  }

  bool try_atx_heading() {
    std::size_t p = m_fns;
    int level = 0;
    while (ch(p) == '#' && level <= 6) {
      ++p;
      ++level;
    }
    if (level > 6) return false;
    char after = ch(p);
    if (!(after == ' ' || after == '\t' || after == '\n')) return false;
    std::size_t cs = p;
    while (cs < m_line_end && is_space_or_tab(m_src[cs])) ++cs;
    std::size_t ce = m_line_end;
    while (ce > cs && is_space_or_tab(m_src[ce - 1])) --ce;
    std::size_t h = ce;
    while (h > cs && m_src[h - 1] == '#') --h;
    if (h < ce) {
      if (h == cs) {
        ce = cs;
      } else if (is_space_or_tab(m_src[h - 1])) {
        ce = h;
        while (ce > cs && is_space_or_tab(m_src[ce - 1])) --ce;
      }
    }
    add_block(BlockKind::Heading, m_fns);
    m_rec.push(static_cast<std::uint8_t>(level));
    add_line(cs, ce);
    advance_to_end();
    return true;
  }

  bool try_fence() {
    char f = ch(m_fns);
    std::size_t p = m_fns;
    while (ch(p) == f) ++p;
    std::size_t n = p - m_fns;
    if (n < 3) return false;
    std::string_view info = m_src.substr(p, m_line_end - p);
    if (f == '`' && info.find('`') != std::string_view::npos) return false;
    while (!info.empty() && is_space_or_tab(info.front())) info.remove_prefix(1);
    while (!info.empty() && is_space_or_tab(info.back())) info.remove_suffix(1);
    int fence_indent = m_indent;
    add_block(BlockKind::CodeBlock, m_fns);
    TipState& b = m_tip;
    b.fenced = true;
    b.marker = f;
    b.fence_length = static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
    b.level = static_cast<std::uint8_t>(fence_indent);
    m_rec[b.pos] |= kFenced;
    m_rec.put_varint(add_text(m_builder.replace_nul(needs_unescape(info) ? m_builder.store(unescape(info)) : info)));
    advance_to_end();
    m_line_consumed = true;
    return true;
  }

  int html_block_kind(bool allow_seventh) {
    std::string_view line = m_src.substr(m_fns, m_line_end - m_fns);
    if (line.size() < 2) return 0;
    std::string_view rest = line.substr(1);
    for (std::string_view name : {"pre", "script", "style", "textarea"}) {
      if (iequals_prefix(rest, name)) {
        char after = rest.size() > name.size() ? rest[name.size()] : '\n';
        if (after == ' ' || after == '\t' || after == '>' || after == '\n') return 1;
      }
    }
    if (rest.starts_with("!--")) return 2;
    if (rest.starts_with("?")) return 3;
    if (rest.size() >= 2 && rest[0] == '!' && is_ascii_alpha(rest[1])) return 4;
    if (rest.starts_with("![CDATA[")) return 5;
    std::string_view tag = rest.starts_with("/") ? rest.substr(1) : rest;
    std::size_t n = 0;
    while (n < tag.size() && n < 16 && is_ascii_alnum(tag[n])) ++n;
    if (n > 0 && n < 16) {
      std::string name;
      for (std::size_t i = 0; i < n; ++i) name.push_back(ascii_lower(tag[i]));
      for (std::string_view known : kBlockTagNames) {
        if (known != name) continue;
        std::string_view after = tag.substr(n);
        if (after.empty() || after[0] == ' ' || after[0] == '\t' || after[0] == '>' || after.starts_with("/>"))
          return 6;
        break;
      }
    }
    if (allow_seventh) {
      for (std::string_view raw : {"pre", "script", "style", "textarea"}) {
        if (iequals_prefix(tag, raw) && (tag.size() == raw.size() || !is_ascii_alnum(tag[raw.size()]))) return 0;
      }
      std::size_t end = line[1] == '/' ? scan_closing_tag(line, 0) : scan_open_tag(line, 0);
      if (end != npos && is_blank(line.substr(end))) {
        // A complete tag alone on its line; the raw-text elements start kind 1 instead.
        return 7;
      }
    }
    return 0;
  }

  bool try_html_block(BlockKind ck) {
    int kind = html_block_kind(ck != BlockKind::Paragraph);
    if (kind == 0) return false;
    add_block(BlockKind::HtmlBlock, m_offset);
    m_tip.level = static_cast<std::uint8_t>(kind);
    return true;
  }

  bool try_setext() {
    char c = ch(m_fns);
    std::size_t p = m_fns;
    while (ch(p) == c) ++p;
    if (!is_blank(m_src.substr(p, m_line_end - p))) return false;
    resolve_references();
    TipState& b = m_tip;
    if (b.line_count == 0) return false;
    b.kind = BlockKind::Heading;
    // A paragraph's record has the level byte a heading's has.
    m_rec[b.pos] = static_cast<std::uint8_t>((m_rec[b.pos] & ~kKindMask) | static_cast<std::uint8_t>(BlockKind::Heading));
    m_rec[fixed_at(b.pos, 3)] = c == '=' ? 1 : 2;
    b.end = m_line_next;
    b.touched = m_line_no;
    advance_to_end();
    return true;
  }

  bool try_table() {
    std::string_view line = m_src.substr(m_fns, m_line_end - m_fns);
    // A delimiter row starts with a pipe, a colon or a dash (a row of one
    // column needs no pipe: "-:").
    if (line.empty() || (line[0] != '|' && line[0] != ':' && line[0] != '-')) return false;
    std::vector<Alignment> alignments;
    if (!parse_delimiter_row(line, alignments)) return false;
    TipState& para = m_tip;
    auto header_matches = [&] {
      if (para.line_count == 0) return false;
      const Line& last = para.last_line;
      std::string_view last_text = m_src.substr(last.start, last.end - last.start);
      std::size_t lf = last_text.rfind('\n');
      std::size_t start = lf == std::string_view::npos ? last.start : last.start + lf + 1;
      return count_row_cells(m_src.substr(start, last.end - start)) == alignments.size();
    };
    // Checked before the definitions are resolved, which also strips the
    // last line's trailing blanks: the paragraph goes on when there is no
    // table, and a hard break there stays.
    if (!header_matches()) return false;
    resolve_references();
    if (!header_matches()) return false;
    Line& last = para.last_line;
    std::string_view last_text = m_src.substr(last.start, last.end - last.start);
    std::size_t lf = last_text.rfind('\n');
    std::size_t header_start = lf == std::string_view::npos ? last.start : last.start + lf + 1;
    Line header;
    if (lf != std::string_view::npos) {
      // The header is the last line of a merged record: it moves to the table.
      header = Line { header_start, last.end, 0 };
      last.end = header_start - 1;
      rewrite_last_line();
      para.end = line_next(m_src, last);
    } else {
      header = last;
      std::size_t before_end = para.last_line_base;
      drop_last_line();
      if (para.line_count > 0) para.end = line_next(m_src, Line { 0, before_end, 0 });
    }
    add_block(BlockKind::Table, header.start);
    // Tables of one shape share their alignments.
    auto [known, added] = m_alignment_index.try_emplace(std::move(alignments), m_tree.alignments.size());
    if (added) m_tree.alignments.push_back(known->first);
    m_rec.put_varint(known->second);
    append_line(header);
    add_line(m_fns, m_line_end);
    advance_to_end();
    return true;
  }

  bool is_thematic_break() {
    char c = ch(m_fns);
    // A line like "- - - - x" is tried once per list marker; a scan that
    // failed at a byte fails the same way from any later start before it.
    if (m_hr_fail_line == m_line_no && m_hr_fail_char == c && m_fns < m_hr_fail_pos) return false;
    int count = 0;
    for (std::size_t p = m_fns; p < m_line_end; ++p) {
      char x = m_src[p];
      if (x == c) {
        ++count;
      } else if (!is_space_or_tab(x)) {
        m_hr_fail_line = m_line_no;
        m_hr_fail_char = c;
        m_hr_fail_pos = p;
        return false;
      }
    }
    return count >= 3;
  }

  bool try_footnote() {
    if (ch(m_fns + 1) != '^') return false;
    std::size_t p = m_fns + 2;
    while (p < m_line_end && p - m_fns < 1000) {
      char c = m_src[p];
      if (c == ']' || c == '[' || c == ' ' || c == '\t') break;
      ++p;
    }
    if (p == m_fns + 2 || ch(p) != ']' || ch(p + 1) != ':') return false;
    std::string_view label = m_src.substr(m_fns + 2, p - (m_fns + 2));
    std::size_t at = m_fns;
    advance(p + 2 - m_offset, false);
    while (is_space_or_tab(ch(m_offset))) advance(1, false);
    add_block(BlockKind::FootnoteDefinition, at);
    m_rec.put_varint(add_text(m_builder.replace_nul(label)));
    return true;
  }

  // Content columns after a one-character or longer list or definition
  // marker that ends at the current offset.
  int read_marker_padding(int marker_width) {
    std::size_t save_offset = m_offset;
    int save_column = m_column;
    bool save_partial = m_partial_tab;
    while (m_column - save_column <= 5 && is_space_or_tab(ch(m_offset))) advance(1, true);
    int spaces = m_column - save_column;
    if (spaces >= 5 || spaces < 1 || ch(m_offset) == '\n') {
      m_offset = save_offset;
      m_column = save_column;
      m_partial_tab = save_partial;
      if (spaces > 0) advance(1, true);
      return marker_width + 1;
    }
    return marker_width + spaces;
  }

  // A title record under the tip definition list.
  void add_title(const Line& line) {
    std::size_t pos = m_rec.size();
    std::size_t end = line_next(m_src, line);
    m_rec.push(static_cast<std::uint8_t>(BlockKind::DefinitionTitle));
    m_rec.put_fixed(line.start - m_tip.start, m_w);
    m_rec.put_fixed(end - line.start, m_w);
    m_rec.put_fixed(1, m_w);
    m_rec.push(0);
    put_line(m_rec, line.start, line);
    m_tip.last_child = pos;
    m_tip.last_child_end = end;
    m_tip.has_children = true;
  }

  bool try_definition(const Container& container) {
    char after = ch(m_fns + 1);
    if (!(after == ' ' || after == '\t')) return false;
    if (container.kind == BlockKind::Paragraph && container.depth == depth()) {
      resolve_references();
      if (m_tip.line_count == 0) return false;
      close_unmatched();
      // The paragraph's lines become the titles, once its record is gone.
      read_lines(m_split);
      TipState para = m_tip;
      std::size_t prev = para.prev_sibling;
      m_rec.truncate(para.pos);
      m_stack.pop();
      if (prev != kNoPos && kind_of(m_rec[prev]) == BlockKind::DefinitionList) {
        // The list just before goes on: it opens again, and the paragraph
        // record goes.
        drop_close(para.prev_close);
        bool pending = m_rec[prev] & kLastEndsBlank;
        ContainerRecord r = read_container(m_rec, prev, m_w);
        TipState list;
        list.kind = BlockKind::DefinitionList;
        list.pos = prev;
        list.parent_start = para.parent_start;
        list.start = para.parent_start + r.start_delta;
        list.end = list.start + r.length;
        list.length_pos = r.length_pos;
        list.touched = m_line_no;
        list.has_children = true;
        m_stack.push(prev);
        m_tip = list;
        if (pending) m_rec[prev] |= kLoose;
      } else {
        TipState list;
        list.kind = BlockKind::DefinitionList;
        list.pos = m_rec.size();
        list.parent_start = para.parent_start;
        list.start = para.start;
        list.end = para.end;
        list.touched = para.touched;
        list.blank = para.blank;
        list.created = para.created;
        m_rec.push(static_cast<std::uint8_t>(BlockKind::DefinitionList));
        m_rec.put_varint(list.start - list.parent_start);
        list.length_pos = m_rec.size();
        m_rec.put_fixed(0, m_w);
        m_stack.push(list.pos);
        m_tip = list;
      }
      // One title record a line: lines that follow each other were read
      // as one, and are split again as the records are written.
      for (const Line& merged : m_split) {
        std::size_t start = merged.start;
        for (;;) {
          const void* lf = std::memchr(m_src.data() + start, '\n', merged.end - start);
          Line line { start, merged.end, merged.extra_spaces };
          if (lf != nullptr) line.end = static_cast<std::size_t>(static_cast<const char*>(lf) - m_src.data());
          add_title(line);
          if (lf == nullptr) break;
          start = line.end + 1;
        }
      }
      m_last_matched = depth();
    } else if (container.kind != BlockKind::DefinitionList) {
      return false;
    }
    find_first_nonspace();
    int marker_offset = m_indent;
    std::size_t at = m_fns;
    advance(m_fns + 1 - m_offset, false);
    int padding = read_marker_padding(1);
    add_block(BlockKind::Definition, at, static_cast<std::uint8_t>(marker_offset + padding));
    return true;
  }

  bool try_list_item(const Container& container) {
    BlockKind ck = container.kind;
    std::size_t p = m_fns;
    char c = ch(p);
    bool ordered = false;
    std::uint64_t number = 0;
    std::size_t width = 0;
    char marker = c;
    if (c == '*' || c == '+' || c == '-') {
      width = 1;
    } else if (is_ascii_digit(c)) {
      std::size_t digits = 0;
      while (is_ascii_digit(ch(p + digits)) && digits < 10) {
        number = number * 10 + static_cast<std::uint64_t>(ch(p + digits) - '0');
        ++digits;
      }
      if (digits > 9) return false;
      char delim = ch(p + digits);
      if (delim != '.' && delim != ')') return false;
      ordered = true;
      marker = delim;
      width = digits + 1;
    } else {
      return false;
    }
    char after = ch(p + width);
    if (!(after == ' ' || after == '\t' || after == '\n')) return false;
    if (ck == BlockKind::Paragraph) {
      if (is_blank(m_src.substr(std::min(p + width, m_line_end), m_line_end - std::min(p + width, m_line_end))))
        return false;
      if (ordered && number != 1) return false;
    }
    int marker_offset = m_indent;
    std::size_t at = m_fns;
    advance(m_fns + width - m_offset, false);
    int padding = read_marker_padding(static_cast<int>(width));
    // A list's marker tells whether it is ordered.
    bool same_list = ck == BlockKind::List && static_cast<char>(m_rec[container.pos + 1]) == marker;
    if (!same_list) {
      add_block(BlockKind::List, at, static_cast<std::uint8_t>(marker));
      if (ordered) m_rec.put_varint(number);  // at most nine digits
    }
    add_block(BlockKind::Item, at, static_cast<std::uint8_t>(marker_offset + padding));
    return true;
  }

  bool try_metadata() {
    std::string_view first = m_src.substr(m_line_start, m_line_end - m_line_start);
    while (!first.empty() && is_space_or_tab(first.back())) first.remove_suffix(1);
    MetadataBlockKind kind;
    if (first == "---") kind = MetadataBlockKind::Yaml;
    else if (first == "+++") kind = MetadataBlockKind::Plus;
    else return false;
    // The block needs content right after its opening line and a closing line.
    std::size_t pos = m_line_next;
    bool first_content = true;
    bool closed = false;
    while (pos < m_src.size()) {
      std::size_t end = m_src.find('\n', pos);
      if (end == std::string_view::npos) end = m_src.size();
      std::string_view line = m_src.substr(pos, end - pos);
      while (!line.empty() && (is_space_or_tab(line.back()) || line.back() == '\r')) line.remove_suffix(1);
      if (first_content && line.empty()) return false;
      first_content = false;
      if (kind == MetadataBlockKind::Yaml ? (line == "---" || line == "...") : line == "+++") {
        closed = true;
        break;
      }
      pos = end + 1;
    }
    if (!closed || first_content) return false;
    add_block(BlockKind::MetadataBlock, m_line_start);
    m_tip.level = static_cast<std::uint8_t>(kind);
    m_rec.push(static_cast<std::uint8_t>(kind));
    advance_to_end();
    m_line_consumed = true;
    return true;
  }

  std::string_view m_src;
  const Options& m_options;
  detail::EventsBuilder& m_builder;
  Tree& m_tree;
  xhelper::Bytes& m_rec;
  int m_w;
  xhelper::PositionStack m_stack;
  TipState m_tip;
  // The last Close record and the records' size just after it.
  std::size_t m_close_pos { kNoPos };
  std::size_t m_close_end { kNoPos };
  std::uint64_t m_close_count { 0 };
  std::array<Saved, kSaved> m_saved {};

  std::size_t m_line_start { 0 };
  std::size_t m_line_end { 0 };
  std::size_t m_line_next { 0 };
  std::size_t m_offset { 0 };
  int m_column { 0 };
  bool m_partial_tab { false };
  std::size_t m_fns { 0 };
  int m_fns_column { 0 };
  int m_indent { 0 };
  bool m_blank { false };
  bool m_prev_line_blank { false };
  bool m_unmatched_closed { false };
  bool m_line_consumed { false };
  std::uint32_t m_line_no { 0 };
  // The depth of the deepest block the line matched.
  std::size_t m_last_matched { 0 };
  std::vector<Line> m_split;
  std::map<std::vector<Alignment>, std::size_t> m_alignment_index;
  std::string m_join;
  std::uint32_t m_hr_fail_line { 0 };
  char m_hr_fail_char { 0 };
  std::size_t m_hr_fail_pos { 0 };
};

}  // namespace

void parse_blocks(std::string_view source, const Options& options, detail::EventsBuilder& builder, Tree& tree) {
  BlockParser(source, options, builder, tree).run();
}

std::size_t parse_reference_definitions(std::string_view text, detail::EventsBuilder& builder, Tree& tree) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == '[') {
    std::size_t label_end = scan_link_label(text, pos);
    if (label_end == npos || label_end >= text.size() || text[label_end] != ':') break;
    std::string_view label = text.substr(pos + 1, label_end - 1 - (pos + 1));
    std::size_t i = skip_spaces_one_newline(text, label_end + 1);
    std::size_t ds = 0, de = 0;
    std::size_t dest_end = scan_link_destination(text, i, ds, de);
    if (dest_end == npos) break;
    std::size_t end = npos;
    std::size_t ts = 0, te = 0;
    bool has_title = false;
    std::size_t j = skip_spaces_one_newline(text, dest_end);
    if (j > dest_end && j < text.size()) {
      std::size_t title_end = scan_link_title(text, j, ts, te);
      if (title_end != npos) {
        std::size_t k = title_end;
        while (k < text.size() && is_space_or_tab(text[k])) ++k;
        if (k == text.size() || text[k] == '\n') {
          has_title = true;
          end = k == text.size() ? k : k + 1;
        }
      }
    }
    if (!has_title) {
      std::size_t k = dest_end;
      while (k < text.size() && is_space_or_tab(text[k])) ++k;
      if (k != text.size() && text[k] != '\n') break;
      end = k == text.size() ? k : k + 1;
    }
    std::string key = normalize_label(label);
    if (!key.empty() && !tree.references.contains(key)) {
      LinkReference ref;
      ref.dest = builder.replace_nul(builder.store(unescape(text.substr(ds, de - ds))));
      if (has_title) ref.title = builder.replace_nul(builder.store(unescape(text.substr(ts, te - ts))));
      tree.references.emplace(std::move(key), ref);
    }
    pos = end;
  }
  return pos;
}

}  // namespace markdown::xblock
