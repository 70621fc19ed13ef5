#include "markdown/xblock/block_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

class BlockParser {
 public:
  BlockParser(std::string_view source, const Options& options, detail::EventsBuilder& builder, Tree& tree)
      : m_src(source), m_options(options), m_builder(builder), m_tree(tree) {}

  void run() {
    m_tree.blocks.clear();
    m_tree.blocks.emplace_back();
    m_tree.blocks[0].kind = BlockKind::Document;
    m_tip = 0;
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
    while (m_tip != kNone) finalize(m_tip);
    m_tree.blocks[0].start = 0;
    m_tree.blocks[0].end = m_src.size();
  }

 private:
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

  Block& blk(std::uint32_t i) { return m_tree.blocks[i]; }

  std::uint32_t add_text(std::string_view text) {
    m_tree.texts.push_back(text);
    return static_cast<std::uint32_t>(m_tree.texts.size() - 1);
  }
  char ch(std::size_t i) const { return i < m_line_end ? m_src[i] : '\n'; }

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

  // ---- tree edits --------------------------------------------------------

  void close_unmatched() {
    if (m_unmatched_closed) return;
    m_unmatched_closed = true;
    while (m_tip != m_last_matched) finalize(m_tip);
  }

  std::uint32_t add_block(BlockKind kind, std::uint32_t parent, std::size_t start) {
    close_unmatched();
    while (!can_contain(blk(parent).kind, kind)) {
      std::uint32_t up = blk(parent).parent;
      finalize(parent);
      parent = up;
    }
    std::uint32_t index = static_cast<std::uint32_t>(m_tree.blocks.size());
    m_tree.blocks.emplace_back();
    Block& b = m_tree.blocks.back();
    b.kind = kind;
    b.parent = parent;
    b.start = start;
    b.end = m_line_next;
    b.first_line = static_cast<std::uint32_t>(m_tree.lines.size());
    b.last_line_no = m_line_no;
    if (kind == BlockKind::Item) b.aux = m_line_no;
    Block& p = blk(parent);
    if (kind == BlockKind::Paragraph) b.aux = p.last_child;
    if (p.last_child != kNone) blk(p.last_child).next = index;
    else p.first_child = index;
    p.last_child = index;
    m_tip = index;
    return index;
  }

  void add_line(std::uint32_t leaf, std::size_t start, std::size_t end, std::uint8_t extra = 0) {
    Block& b = blk(leaf);
    if (b.line_count == 0) {
      b.first_line = static_cast<std::uint32_t>(m_tree.lines.size());
      if (b.kind == BlockKind::Paragraph) b.start = start;
    } else if (b.kind == BlockKind::Paragraph) {
      // A paragraph line that follows the last one with a lone line feed
      // between them extends its record: a paragraph of many short lines
      // costs one record, not one per line.
      Line& last = m_tree.lines.back();
      if (last.end + 1 == start && m_src[last.end] == '\n') {
        last.end = end;
        b.end = m_line_next;
        b.last_line_no = m_line_no;
        return;
      }
    }
    Line& line = m_tree.lines.emplace_back();
    line.start = start;
    line.extra_spaces = extra & 7u;
    line.end = end;
    ++b.line_count;
    b.end = m_line_next;
    b.last_line_no = m_line_no;
  }

  void add_content_line(std::uint32_t leaf) {
    if (m_partial_tab) {
      auto extra = static_cast<std::uint8_t>(kTabStop - (m_column % kTabStop));
      add_line(leaf, m_offset + 1, m_line_end, extra);
    } else {
      add_line(leaf, m_offset, m_line_end);
    }
  }

  // The paragraph `para` (the open tip, so its lines are the last ones
  // stored) with one record per line again, as its lines become titles.
  void split_merged_lines(std::uint32_t para) {
    Block& b = blk(para);
    m_split.clear();
    for (std::uint32_t i = 0; i < b.line_count; ++i) m_split.push_back(m_tree.lines[b.first_line + i]);
    m_tree.lines.truncate(b.first_line);
    for (const Line& merged : m_split) {
      std::size_t start = merged.start;
      for (;;) {
        const void* lf = std::memchr(m_src.data() + start, '\n', merged.end - start);
        Line& line = m_tree.lines.emplace_back();
        line.start = start;
        line.extra_spaces = merged.extra_spaces;
        if (lf == nullptr) {
          line.end = merged.end;
          break;
        }
        line.end = static_cast<std::size_t>(static_cast<const char*>(lf) - m_src.data());
        start = line.end + 1;
      }
    }
    b.line_count = static_cast<std::uint32_t>(m_tree.lines.size() - b.first_line);
  }

  void strip_last_line_trailing_space(Block& b) {
    if (b.line_count == 0) return;
    Line& line = m_tree.lines[b.first_line + b.line_count - 1];
    while (line.end > line.start && is_space_or_tab(m_src[line.end - 1])) --line.end;
  }

  // Takes the link reference definitions off the front of a paragraph.
  void resolve_references(std::uint32_t para) {
    Block& b = blk(para);
    if (b.refs_resolved) return;
    b.refs_resolved = true;
    strip_last_line_trailing_space(b);
    if (b.line_count == 0 || m_src[m_tree.lines[b.first_line].start] != '[') return;
    // Most such paragraphs start with a link, not a definition: when the
    // label closes in the first record and no colon follows, stop there.
    const Line& first = m_tree.lines[b.first_line];
    std::string_view head = m_src.substr(first.start, first.end - first.start);
    std::size_t label_end = scan_link_label(head, 0);
    if (label_end != npos && (label_end >= head.size() || head[label_end] != ':')) return;
    std::string& text = m_join;
    text.clear();
    for (std::uint32_t i = 0; i < b.line_count; ++i) {
      const Line& line = m_tree.lines[b.first_line + i];
      if (i) text.push_back('\n');
      text.append(m_src.substr(line.start, line.end - line.start));
    }
    std::size_t used = parse_reference_definitions(text, m_builder, m_tree);
    if (used == 0) return;
    Block& p = blk(para);  // parse_reference_definitions does not add blocks, but stay safe
    std::size_t consumed = 0;
    while (p.line_count > 0 && consumed < used) {
      Line& line = m_tree.lines[p.first_line];
      std::size_t size = line.end - line.start;
      if (consumed + size > used) {
        // The definitions end inside a record of several lines.
        line.start = line.start + (used - consumed);
        break;
      }
      consumed += size + 1;
      ++p.first_line;
      --p.line_count;
    }
    if (p.line_count > 0) p.start = m_tree.lines[p.first_line].start;
  }

  // A blank line also ends the block before it (a closed paragraph, item or
  // list), which tells loose lists from tight ones.
  void mark_last_child_blank(std::uint32_t container) {
    std::uint32_t last = blk(container).last_child;
    if (last == kNone) return;
    Block& lc = blk(last);
    lc.blank_line_no = lc.last_line_no = m_line_no;
    lc.subtree_last = std::max(lc.subtree_last, m_line_no);
  }

  bool last_line_blank(const Block& b) const { return b.blank_line_no != 0 && b.blank_line_no == b.subtree_last; }

  // Whether a block ends with a blank line, looking through the last
  // children of lists and items. Memoised: each block is answered once.
  bool ends_with_blank_line(std::uint32_t index) {
    m_path.clear();
    std::uint32_t cur = index;
    bool result = false;
    for (;;) {
      Block& b = blk(cur);
      if (b.blank_memo_set) {
        result = b.blank_memo;
        break;
      }
      if (last_line_blank(b)) {
        result = true;
        break;
      }
      if ((b.kind == BlockKind::List || b.kind == BlockKind::Item) && b.last_child != kNone) {
        m_path.push_back(cur);
        cur = b.last_child;
        continue;
      }
      result = false;
      break;
    }
    blk(cur).blank_memo_set = true;
    blk(cur).blank_memo = result;
    for (std::uint32_t n : m_path) {
      blk(n).blank_memo_set = true;
      blk(n).blank_memo = result;
    }
    return result;
  }

  bool is_loose(std::uint32_t list, BlockKind item_kind) {
    for (std::uint32_t item = blk(list).first_child; item != kNone; item = blk(item).next) {
      if (blk(item).kind != item_kind) continue;
      if (last_line_blank(blk(item)) && blk(item).next != kNone) return true;
      for (std::uint32_t sub = blk(item).first_child; sub != kNone; sub = blk(sub).next) {
        if ((blk(item).next != kNone || blk(sub).next != kNone) && ends_with_blank_line(sub)) return true;
      }
    }
    return false;
  }

  void finalize(std::uint32_t index) {
    Block& b = blk(index);
    b.open = false;
    switch (b.kind) {
      case BlockKind::Paragraph:
        resolve_references(index);
        break;
      case BlockKind::CodeBlock:
        if (!blk(index).fenced) {
          Block& code = blk(index);
          while (code.line_count > 0) {
            const Line& last = m_tree.lines[code.first_line + code.line_count - 1];
            if (!is_blank(m_src.substr(last.start, last.end - last.start))) break;
            --code.line_count;
          }
          if (code.line_count > 0) code.end = line_next(m_src, m_tree.lines[code.first_line + code.line_count - 1]);
        }
        break;
      case BlockKind::List:
        blk(index).tight = !is_loose(index, BlockKind::Item);
        break;
      case BlockKind::DefinitionList:
        blk(index).tight = !is_loose(index, BlockKind::Definition);
        break;
      default:
        break;
    }
    Block& f = blk(index);
    if (f.last_child != kNone) f.end = std::max(f.end, blk(f.last_child).end);
    f.subtree_last = std::max(f.subtree_last, f.last_line_no);
    if (f.parent != kNone) {
      Block& p = blk(f.parent);
      p.subtree_last = std::max(p.subtree_last, f.subtree_last);
    }
    m_tip = f.parent;
  }

  // ---- one line ----------------------------------------------------------

  // A line in the document itself whose first byte is a letter starts no
  // block: it adds to the open paragraph or starts one. Most lines of prose
  // are such, and skip the general matching.
  bool plain_text_line() {
    if (m_line_start == m_line_end || !is_ascii_alpha(m_src[m_line_start])) return false;
    std::uint32_t tip = m_tip;
    if (tip != 0 && !(blk(tip).kind == BlockKind::Paragraph && blk(tip).parent == 0)) return false;
    ++m_line_no;
    m_prev_line_blank = false;
    m_unmatched_closed = false;
    m_last_matched = tip;
    blk(tip).last_line_no = m_line_no;
    if (tip == 0) tip = add_block(BlockKind::Paragraph, 0, m_line_start);
    add_line(tip, m_line_start, m_line_end);
    return true;
  }

  // A line inside a fenced code block of the document, fenced at the left
  // margin, that cannot close it: taken whole, as it is.
  bool plain_code_line() {
    const Block& tip = blk(m_tip);
    if (tip.kind != BlockKind::CodeBlock || !tip.fenced || tip.parent != 0 || tip.level != 0) return false;
    std::size_t i = m_line_start;
    while (i < m_line_end && i - m_line_start < 4 && m_src[i] == ' ') ++i;
    if (i < m_line_end && (m_src[i] == '\t' || (i - m_line_start < 4 && m_src[i] == tip.marker))) return false;
    ++m_line_no;
    blk(m_tip).last_line_no = m_line_no;
    add_line(m_tip, m_line_start, m_line_end);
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
    BlockKind tip_kind = blk(m_tip).kind;
    if (line_blank && m_prev_line_blank && tip_kind != BlockKind::CodeBlock && tip_kind != BlockKind::HtmlBlock &&
        tip_kind != BlockKind::MetadataBlock) {
      // A further blank line matches exactly the containers the previous one
      // left open; skipping the walk keeps deep nesting linear.
      Block& t = blk(m_tip);
      t.last_line_no = m_line_no;
      if (t.kind != BlockKind::BlockQuote) t.blank_line_no = m_line_no;
      mark_last_child_blank(m_tip);
      return;
    }
    m_prev_line_blank = line_blank;

    std::uint32_t container = 0;
    bool closed_here = false;
    for (;;) {
      std::uint32_t child = blk(container).last_child;
      if (child == kNone || !blk(child).open) break;
      find_first_nonspace();
      bool matched = false;
      Block& b = blk(child);
      switch (b.kind) {
        case BlockKind::BlockQuote:
          if (m_indent <= 3 && ch(m_fns) == '>') {
            advance(m_fns + 1 - m_offset, false);
            if (is_space_or_tab(ch(m_offset))) advance(1, true);
            matched = true;
          }
          break;
        case BlockKind::Item:
        case BlockKind::Definition:
          if (m_indent >= b.level) {
            advance(b.level, true);
            matched = true;
          } else if (m_blank && b.first_child != kNone) {
            advance(m_fns - m_offset, false);
            matched = true;
          }
          break;
        case BlockKind::FootnoteDefinition:
          if (m_indent >= 4) {
            advance(4, true);
            matched = true;
          } else if (m_blank && b.first_child != kNone) {
            advance(m_fns - m_offset, false);
            matched = true;
          }
          break;
        case BlockKind::List:
        case BlockKind::DefinitionList:
          matched = true;
          break;
        case BlockKind::CodeBlock:
          if (b.fenced) {
            if (m_indent <= 3 && ch(m_fns) == b.marker) {
              std::size_t p = m_fns;
              while (ch(p) == b.marker) ++p;
              if (p - m_fns >= b.aux && is_blank(m_src.substr(p, m_line_end - p))) {
                b.end = m_line_next;
                b.last_line_no = m_line_no;
                m_last_matched = child;
                close_unmatched();
                finalize(child);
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
        case BlockKind::HtmlBlock:
          matched = !(m_blank && (b.level == 6 || b.level == 7));
          break;
        case BlockKind::MetadataBlock: {
          std::string_view line = m_src.substr(m_line_start, m_line_end - m_line_start);
          while (!line.empty() && is_space_or_tab(line.back())) line.remove_suffix(1);
          bool closes = static_cast<MetadataBlockKind>(b.level) == MetadataBlockKind::Yaml ? (line == "---" || line == "...") : line == "+++";
          if (closes) {
            b.end = m_line_next;
            b.last_line_no = m_line_no;
            m_last_matched = child;
            close_unmatched();
            finalize(child);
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
      container = child;
    }
    m_last_matched = container;
    bool maybe_lazy = blk(m_tip).kind == BlockKind::Paragraph || blk(m_tip).kind == BlockKind::Table;

    if (m_line_no == 1 && m_options.metadata_blocks && try_metadata(container)) {
      container = m_tip;
    } else {
      open_new_blocks(container, maybe_lazy);
    }

    find_first_nonspace();
    if (m_tip != m_last_matched && container == m_last_matched && !m_blank &&
        blk(m_tip).kind == BlockKind::Paragraph) {
      // Lazy continuation of an open paragraph.
      add_line(m_tip, m_fns, m_line_end);
      return;
    }
    close_unmatched();

    Block& cb = blk(container);
    cb.last_line_no = m_line_no;
    if (m_blank && cb.kind != BlockKind::BlockQuote && cb.kind != BlockKind::Heading &&
        cb.kind != BlockKind::ThematicBreak && !(cb.kind == BlockKind::CodeBlock && cb.fenced) &&
        !(cb.kind == BlockKind::Item && cb.first_child == kNone && cb.aux == m_line_no)) {
      cb.blank_line_no = m_line_no;
    }
    if (m_blank) mark_last_child_blank(container);
    if (m_line_consumed) return;
    switch (blk(container).kind) {
      case BlockKind::CodeBlock:
      case BlockKind::MetadataBlock:
        add_content_line(container);
        break;
      case BlockKind::HtmlBlock: {
        add_content_line(container);
        std::uint8_t kind = blk(container).level;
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
          m_last_matched = container;
          finalize(container);
        }
        break;
      }
      case BlockKind::Paragraph:
      case BlockKind::Table:
        if (!m_blank) add_line(container, m_fns, m_line_end);
        break;
      case BlockKind::Heading:
      case BlockKind::ThematicBreak:
      case BlockKind::DefinitionTitle:
        break;
      default:
        if (!m_blank) {
          std::uint32_t para = add_block(BlockKind::Paragraph, container, m_fns);
          add_line(para, m_fns, m_line_end);
        } else if (cb.kind == BlockKind::BlockQuote) {
          cb.end = m_line_next;
        }
        break;
    }
  }

  void open_new_blocks(std::uint32_t& container, bool maybe_lazy) {
    for (;;) {
      BlockKind ck = blk(container).kind;
      if (ck == BlockKind::CodeBlock || ck == BlockKind::HtmlBlock || ck == BlockKind::MetadataBlock) return;
      find_first_nonspace();
      bool indented = m_indent >= 4;
      char c = ch(m_fns);
      if (!indented && c == '>') {
        std::size_t at = m_fns;
        advance(m_fns + 1 - m_offset, false);
        if (is_space_or_tab(ch(m_offset))) advance(1, true);
        container = add_block(BlockKind::BlockQuote, container, at);
        if (m_options.alerts) read_alert(container);
        maybe_lazy = false;  // the paragraph is outside the new container
        continue;
      }
      if (!indented && c == '#' && try_atx_heading(container)) return;
      if (!indented && (c == '`' || c == '~') && try_fence(container)) return;
      if (!indented && c == '<' && try_html_block(container, ck)) return;
      if (!indented && ck == BlockKind::Paragraph && (c == '=' || c == '-') && try_setext(container)) return;
      if (!indented && ck == BlockKind::Paragraph && m_options.tables && try_table(container)) return;
      if (!indented && (c == '*' || c == '-' || c == '_') && is_thematic_break()) {
        container = add_block(BlockKind::ThematicBreak, container, m_fns);
        advance_to_end();
        return;
      }
      if ((!indented && c == '[' && m_options.footnotes && try_footnote(container)) ||
          (!indented && c == ':' && m_options.definition_lists && try_definition(container)) ||
          (!indented && try_list_item(container, ck))) {
        maybe_lazy = false;
        continue;
      }
      if (indented && !maybe_lazy && !m_blank) {
        std::size_t at = m_offset;
        advance(kTabStop, true);
        container = add_block(BlockKind::CodeBlock, container, at);
        return;
      }
      return;
    }
  }

  // ---- block starts ------------------------------------------------------

  void read_alert(std::uint32_t quote) {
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
    blk(quote).level = static_cast<std::uint8_t>(static_cast<int>(*alert) + 1);
    advance_to_end();
  }

  bool try_atx_heading(std::uint32_t& container) {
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
    std::size_t at = m_fns;
    container = add_block(BlockKind::Heading, container, at);
    blk(container).level = static_cast<std::uint8_t>(level);
    add_line(container, cs, ce);
    advance_to_end();
    return true;
  }

  bool try_fence(std::uint32_t& container) {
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
    std::size_t at = m_fns;
    container = add_block(BlockKind::CodeBlock, container, at);
    Block& b = blk(container);
    b.fenced = true;
    b.marker = f;
    b.aux = static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
    b.level = static_cast<std::uint8_t>(fence_indent);
    b.text = add_text(m_builder.replace_nul(needs_unescape(info) ? m_builder.store(unescape(info)) : info));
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

  bool try_html_block(std::uint32_t& container, BlockKind ck) {
    int kind = html_block_kind(ck != BlockKind::Paragraph);
    if (kind == 0) return false;
    container = add_block(BlockKind::HtmlBlock, container, m_offset);
    blk(container).level = static_cast<std::uint8_t>(kind);
    return true;
  }

  bool try_setext(std::uint32_t& container) {
    char c = ch(m_fns);
    std::size_t p = m_fns;
    while (ch(p) == c) ++p;
    if (!is_blank(m_src.substr(p, m_line_end - p))) return false;
    resolve_references(container);
    Block& b = blk(container);
    if (b.line_count == 0) return false;
    b.kind = BlockKind::Heading;
    b.level = c == '=' ? 1 : 2;
    b.end = m_line_next;
    b.last_line_no = m_line_no;
    advance_to_end();
    return true;
  }

  bool try_table(std::uint32_t& container) {
    std::string_view line = m_src.substr(m_fns, m_line_end - m_fns);
    if (line.find('|') == std::string_view::npos) return false;
    std::vector<Alignment> alignments;
    if (!parse_delimiter_row(line, alignments)) return false;
    resolve_references(container);
    Block& para = blk(container);
    if (para.line_count == 0) return false;
    Line& last = m_tree.lines[para.first_line + para.line_count - 1];
    std::string_view last_text = m_src.substr(last.start, last.end - last.start);
    std::size_t lf = last_text.rfind('\n');
    std::size_t header_start = lf == std::string_view::npos ? last.start : last.start + lf + 1;
    std::string_view header_text = m_src.substr(header_start, last.end - header_start);
    if (count_row_cells(header_text) != alignments.size()) return false;
    if (lf != std::string_view::npos) {
      // The header is the last line of a merged record: give it its own.
      std::size_t end = last.end;
      last.end = header_start - 1;
      Line& own = m_tree.lines.emplace_back();
      own.start = header_start;
      own.end = end;
      ++para.line_count;
    }
    std::uint32_t header = para.first_line + para.line_count - 1;
    const Line& header_line = m_tree.lines[header];
    --para.line_count;
    if (para.line_count > 0) para.end = line_next(m_src, m_tree.lines[header - 1]);
    std::uint32_t table = add_block(BlockKind::Table, container, header_line.start);
    Block& t = blk(table);
    t.first_line = header;
    t.line_count = 1;
    t.aux = static_cast<std::uint32_t>(m_tree.alignments.size());
    m_tree.alignments.push_back(std::move(alignments));
    add_line(table, m_fns, m_line_end);
    container = table;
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

  bool try_footnote(std::uint32_t& container) {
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
    container = add_block(BlockKind::FootnoteDefinition, container, at);
    blk(container).text = add_text(m_builder.replace_nul(label));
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

  bool try_definition(std::uint32_t& container) {
    char after = ch(m_fns + 1);
    if (!(after == ' ' || after == '\t')) return false;
    std::uint32_t list = kNone;
    Block& cb = blk(container);
    if (cb.kind == BlockKind::Paragraph && container == m_tip) {
      resolve_references(container);
      if (blk(container).line_count == 0) return false;
      close_unmatched();
      std::uint32_t para = container;
      split_merged_lines(para);
      std::uint32_t prev = blk(para).aux;
      std::uint32_t parent = blk(para).parent;
      if (prev != kNone && blk(prev).kind == BlockKind::DefinitionList) {
        list = prev;
        blk(parent).last_child = prev;
        blk(prev).next = kNone;
        blk(prev).open = true;
        blk(prev).blank_memo_set = false;
      } else {
        list = para;
        Block& b = blk(list);
        b.kind = BlockKind::DefinitionList;
      }
      std::uint32_t first = blk(para).first_line;
      std::uint32_t count = blk(para).line_count;
      if (list == para) blk(list).line_count = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        const Line line = m_tree.lines[first + i];
        std::uint32_t title = static_cast<std::uint32_t>(m_tree.blocks.size());
        m_tree.blocks.emplace_back();
        Block& t = m_tree.blocks.back();
        t.kind = BlockKind::DefinitionTitle;
        t.open = false;
        t.parent = list;
        t.start = line.start;
        t.end = line_next(m_src, line);
        t.first_line = first + i;
        t.line_count = 1;
        t.last_line_no = t.subtree_last = m_line_no - 1;
        Block& l = blk(list);
        if (l.last_child != kNone) blk(l.last_child).next = title;
        else l.first_child = title;
        l.last_child = title;
      }
      m_tip = list;
      m_last_matched = list;
    } else if (cb.kind == BlockKind::DefinitionList) {
      list = container;
    } else {
      return false;
    }
    find_first_nonspace();
    int marker_offset = m_indent;
    std::size_t at = m_fns;
    advance(m_fns + 1 - m_offset, false);
    int padding = read_marker_padding(1);
    container = add_block(BlockKind::Definition, list, at);
    blk(container).level = static_cast<std::uint8_t>(marker_offset + padding);
    return true;
  }

  bool try_list_item(std::uint32_t& container, BlockKind ck) {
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
    const Block& cur = blk(container);
    bool same_list = ck == BlockKind::List && cur.ordered == ordered && cur.marker == marker;
    if (!same_list) {
      container = add_block(BlockKind::List, container, at);
      Block& list = blk(container);
      list.ordered = ordered;
      list.marker = marker;
      list.aux = static_cast<std::uint32_t>(number);  // at most nine digits
    }
    container = add_block(BlockKind::Item, container, at);
    blk(container).level = static_cast<std::uint8_t>(marker_offset + padding);
    return true;
  }

  bool try_metadata(std::uint32_t& container) {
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
    container = add_block(BlockKind::MetadataBlock, container, m_line_start);
    blk(container).level = static_cast<std::uint8_t>(kind);
    advance_to_end();
    m_line_consumed = true;
    return true;
  }

  std::string_view m_src;
  const Options& m_options;
  detail::EventsBuilder& m_builder;
  Tree& m_tree;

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
  std::uint32_t m_tip { 0 };
  std::uint32_t m_last_matched { 0 };
  std::vector<std::uint32_t> m_path;
  std::vector<Line> m_split;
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
