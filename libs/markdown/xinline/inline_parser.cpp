#include "markdown/xinline/inline_parser.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "markdown/xhelper/entities.h"
#include "markdown/xhelper/scan.h"
#include "markdown/xhelper/unicode.h"
#include "markdown/xinline/autolink.h"

namespace markdown::xinline {
namespace {

using namespace markdown::xhelper;

constexpr std::uint32_t kNil = UINT32_MAX;

enum class NodeKind : std::uint8_t {
  Text,
  Delim,
  Bracket,
  Open,
  Close,
  Code,
  InlineMath,
  DisplayMath,
  Html,
  FootnoteRef,
  SoftBreak,
  HardBreak,
};

struct Node {
  NodeKind kind { NodeKind::Text };
  bool decoded { false };  // `text` replaces the buffer slice
  std::uint32_t prev { kNil };
  std::uint32_t next { kNil };
  std::uint32_t start { 0 };  // buffer range; for Open and Close the element's
  std::uint32_t end { 0 };
  std::string_view text;
  const Tag* tag { nullptr };
};

struct Delim {
  std::uint32_t node { kNil };
  char c { 0 };
  bool can_open { false };
  bool can_close { false };
  std::uint32_t orig { 0 };
  std::uint32_t len { 0 };
  std::uint32_t prev { kNil };
  std::uint32_t next { kNil };
};

struct Bracket {
  std::uint32_t node { kNil };
  bool image { false };
  std::uint32_t delim_bottom { kNil };
  std::uint32_t pos { 0 };
};

struct Piece {
  std::uint32_t buf { 0 };
  std::size_t src { 0 };
};

constexpr std::string_view kLeftSingle = "\xE2\x80\x98";
constexpr std::string_view kRightSingle = "\xE2\x80\x99";
constexpr std::string_view kLeftDouble = "\xE2\x80\x9C";
constexpr std::string_view kRightDouble = "\xE2\x80\x9D";
constexpr std::string_view kEnDash = "\xE2\x80\x93";
constexpr std::string_view kEmDash = "\xE2\x80\x94";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

}  // namespace

struct InlineParser::State {
  State(std::string_view source, const Options& options, const xblock::Tree& tree, detail::EventsBuilder& builder)
      : src(source), options(options), tree(tree), out(builder) {
    special.fill(false);
    for (unsigned char c : std::string_view("\n\\&`*_[]!<")) special[c] = true;
    special[0] = true;
    if (options.strikethrough) special['~'] = true;
    if (options.math) special['$'] = true;
    if (options.smart_punctuation) {
      for (unsigned char c : std::string_view("'\".-")) special[c] = true;
    }
    if (options.autolinks) {
      for (unsigned char c : std::string_view("w:@")) special[c] = true;
    }
  }

  // ---- input -------------------------------------------------------------

  std::string_view src;
  const Options& options;
  const xblock::Tree& tree;
  detail::EventsBuilder& out;
  std::array<bool, 256> special {};

  std::string_view buf;
  std::string storage;
  std::vector<Piece> pieces;
  bool single_piece { true };
  bool table_cell { false };

  std::vector<Node> nodes;
  std::uint32_t head { kNil };
  std::uint32_t tail { kNil };
  std::vector<Delim> delims;
  std::uint32_t delim_head { kNil };
  std::uint32_t delim_top { kNil };
  std::vector<Bracket> brackets;
  std::size_t link_floor { 0 };
  std::size_t last_bracket_pos { npos };
  std::size_t text_start { 0 };
  std::string scratch;
  HtmlScanMemo html_memo;

  // Backtick runs sorted by (length, position), built on first use.
  bool ticks_built { false };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ticks;
  // Math closers, built on first use.
  bool math_built { false };
  std::vector<std::uint32_t> inline_closers;
  std::vector<std::uint32_t> display_closers;

  void reset() {
    nodes.clear();
    head = tail = kNil;
    delims.clear();
    delim_head = delim_top = kNil;
    brackets.clear();
    link_floor = 0;
    last_bracket_pos = npos;
    text_start = 0;
    html_memo = {};
    ticks_built = false;
    ticks.clear();
    math_built = false;
    inline_closers.clear();
    display_closers.clear();
  }

  void build_buffer(const Segment* segs, std::size_t count) {
    pieces.clear();
    bool contiguous = true;
    for (std::size_t i = 1; i < count; ++i) {
      if (segs[i].start != segs[i - 1].end + 1 || src[segs[i - 1].end] != '\n') {
        contiguous = false;
        break;
      }
    }
    if (contiguous) {
      buf = src.substr(segs[0].start, segs[count - 1].end - segs[0].start);
      pieces.push_back({ 0, segs[0].start });
      single_piece = true;
      return;
    }
    storage.clear();
    for (std::size_t i = 0; i < count; ++i) {
      pieces.push_back({ static_cast<std::uint32_t>(storage.size()), segs[i].start });
      storage.append(src.substr(segs[i].start, segs[i].end - segs[i].start));
      if (i + 1 < count) storage.push_back('\n');
    }
    buf = storage;
    single_piece = false;
  }

  std::size_t to_src(std::uint32_t b) const {
    if (single_piece) return pieces[0].src + b;
    auto it = std::upper_bound(pieces.begin(), pieces.end(), b, [](std::uint32_t v, const Piece& p) { return v < p.buf; });
    --it;
    return it->src + (b - it->buf);
  }

  Range to_src_range(std::uint32_t a, std::uint32_t b) const {
    std::size_t s = to_src(a);
    std::size_t e = b > a ? to_src(b - 1) + 1 : s;
    return { s, e };
  }

  // The buffer slice [a, b) as a view that outlives the buffer.
  std::string_view stable_view(std::uint32_t a, std::uint32_t b) {
    if (a >= b) return {};
    if (single_piece) return src.substr(pieces[0].src + a, b - a);
    auto it = std::upper_bound(pieces.begin(), pieces.end(), a, [](std::uint32_t v, const Piece& p) { return v < p.buf; });
    --it;
    auto next = it + 1;
    std::uint32_t piece_end = next == pieces.end() ? static_cast<std::uint32_t>(buf.size()) : next->buf - 1;
    if (b <= piece_end) return src.substr(it->src + (a - it->buf), b - a);
    return out.store(buf.substr(a, b - a));
  }

  // ---- node list ---------------------------------------------------------

  std::uint32_t append_node(NodeKind kind, std::uint32_t start, std::uint32_t end) {
    auto index = static_cast<std::uint32_t>(nodes.size());
    Node& n = nodes.emplace_back();
    n.kind = kind;
    n.start = start;
    n.end = end;
    n.prev = tail;
    if (tail != kNil) nodes[tail].next = index;
    else head = index;
    tail = index;
    return index;
  }

  std::uint32_t insert_after(std::uint32_t at, NodeKind kind, std::uint32_t start, std::uint32_t end) {
    auto index = static_cast<std::uint32_t>(nodes.size());
    Node& n = nodes.emplace_back();
    n.kind = kind;
    n.start = start;
    n.end = end;
    n.prev = at;
    n.next = nodes[at].next;
    if (n.next != kNil) nodes[n.next].prev = index;
    else tail = index;
    nodes[at].next = index;
    return index;
  }

  std::uint32_t insert_before(std::uint32_t at, NodeKind kind, std::uint32_t start, std::uint32_t end) {
    std::uint32_t before = nodes[at].prev;
    if (before != kNil) return insert_after(before, kind, start, end);
    auto index = static_cast<std::uint32_t>(nodes.size());
    Node& n = nodes.emplace_back();
    n.kind = kind;
    n.start = start;
    n.end = end;
    n.next = at;
    nodes[at].prev = index;
    head = index;
    return index;
  }

  void remove_node(std::uint32_t index) {
    Node& n = nodes[index];
    if (n.prev != kNil) nodes[n.prev].next = n.next;
    else head = n.next;
    if (n.next != kNil) nodes[n.next].prev = n.prev;
    else tail = n.prev;
    n.prev = n.next = kNil;
  }

  void flush_text(std::size_t end) {
    if (end > text_start) append_node(NodeKind::Text, static_cast<std::uint32_t>(text_start), static_cast<std::uint32_t>(end));
  }

  std::uint32_t append_decoded(std::uint32_t start, std::uint32_t end, std::string_view text) {
    std::uint32_t n = append_node(NodeKind::Text, start, end);
    nodes[n].decoded = true;
    nodes[n].text = text;
    return n;
  }

  // ---- delimiter stack ---------------------------------------------------

  void push_delim(std::uint32_t node, char c, std::uint32_t len, bool can_open, bool can_close) {
    auto index = static_cast<std::uint32_t>(delims.size());
    Delim& d = delims.emplace_back();
    d.node = node;
    d.c = c;
    d.orig = d.len = len;
    d.can_open = can_open;
    d.can_close = can_close;
    d.prev = delim_top;
    if (delim_top != kNil) delims[delim_top].next = index;
    else delim_head = index;
    delim_top = index;
  }

  void remove_delim(std::uint32_t index) {
    Delim& d = delims[index];
    if (d.prev != kNil) delims[d.prev].next = d.next;
    else delim_head = d.next;
    if (d.next != kNil) delims[d.next].prev = d.prev;
    else delim_top = d.prev;
  }

  static int bottom_slot(const Delim& d) {
    switch (d.c) {
      case '"': return 0;
      case '\'': return 1;
      case '~': return d.orig == 1 ? 2 : 3;
      case '_': return 4 + (d.can_open ? 3 : 0) + static_cast<int>(d.orig % 3);
      default: return 10 + (d.can_open ? 3 : 0) + static_cast<int>(d.orig % 3);
    }
  }

  void process_emphasis(std::uint32_t bottom) {
    std::array<std::uint32_t, 16> openers_bottom;
    openers_bottom.fill(bottom);
    std::uint32_t cur = bottom == kNil ? delim_head : delims[bottom].next;
    while (cur != kNil) {
      Delim& closer = delims[cur];
      if (!closer.can_close) {
        cur = closer.next;
        continue;
      }
      int slot = bottom_slot(closer);
      std::uint32_t op = closer.prev;
      bool found = false;
      while (op != kNil && op != bottom && op != openers_bottom[static_cast<std::size_t>(slot)]) {
        const Delim& o = delims[op];
        if (o.c == closer.c && o.can_open) {
          if (closer.c == '*' || closer.c == '_') {
            bool odd_match = (o.can_close || closer.can_open) && (o.orig + closer.orig) % 3 == 0 &&
                             !(o.orig % 3 == 0 && closer.orig % 3 == 0);
            if (!odd_match) found = true;
          } else if (closer.c == '~') {
            found = o.len == closer.len;
          } else {
            found = true;
          }
          if (found) break;
        }
        op = o.prev;
      }
      if (!found) {
        openers_bottom[static_cast<std::size_t>(slot)] = closer.prev;
        std::uint32_t next = closer.next;
        if (!closer.can_open) remove_delim(cur);
        cur = next;
        continue;
      }
      Delim& opener = delims[op];
      // Delimiters between the two are plain text from now on.
      opener.next = cur;
      closer.prev = op;
      if (closer.c == '\'' || closer.c == '"') {
        nodes[opener.node].text = closer.c == '\'' ? kLeftSingle : kLeftDouble;
        nodes[closer.node].text = closer.c == '\'' ? kRightSingle : kRightDouble;
        std::uint32_t next = closer.next;
        remove_delim(op);
        remove_delim(cur);
        cur = next;
        continue;
      }
      std::uint32_t use = closer.c == '~' ? closer.len : (closer.len >= 2 && opener.len >= 2 ? 2 : 1);
      TagKind kind = closer.c == '~' ? TagKind::Strikethrough : use == 2 ? TagKind::Strong : TagKind::Emphasis;
      Node& on = nodes[opener.node];
      Node& cn = nodes[closer.node];
      on.end -= use;
      opener.len -= use;
      std::uint32_t el_start = on.end;
      std::uint32_t el_end = cn.start + use;
      cn.start += use;
      closer.len -= use;
      std::uint32_t opener_node = opener.node;
      std::uint32_t closer_node = closer.node;
      std::uint32_t open = insert_after(opener_node, NodeKind::Open, el_start, el_end);
      nodes[open].tag = &Tag::plain(kind);
      std::uint32_t close = insert_before(closer_node, NodeKind::Close, el_start, el_end);
      nodes[close].tag = &Tag::plain(kind);
      if (delims[op].len == 0) {
        remove_node(opener_node);
        remove_delim(op);
      }
      if (delims[cur].len == 0) {
        std::uint32_t next = delims[cur].next;
        remove_node(closer_node);
        remove_delim(cur);
        cur = next;
      }
    }
    if (bottom == kNil) {
      delim_head = delim_top = kNil;
    } else {
      delims[bottom].next = kNil;
      delim_top = bottom;
    }
  }

  // ---- scanning ----------------------------------------------------------

  char32_t char_before(std::size_t pos) const { return pos == 0 ? U'\n' : decode_utf8_before(buf, pos); }
  char32_t char_at(std::size_t pos) const {
    if (pos >= buf.size()) return U'\n';
    std::size_t len = 0;
    return decode_utf8(buf, pos, len);
  }

  void scan_delims(std::size_t pos, std::size_t run, bool& can_open, bool& can_close, char c) {
    char32_t before = char_before(pos);
    char32_t after = char_at(pos + run);
    bool before_ws = is_unicode_whitespace(before);
    bool after_ws = is_unicode_whitespace(after);
    bool before_punct = is_unicode_punctuation(before);
    bool after_punct = is_unicode_punctuation(after);
    bool left = !after_ws && (!after_punct || before_ws || before_punct);
    bool right = !before_ws && (!before_punct || after_ws || after_punct);
    if (c == '_') {
      can_open = left && (!right || before_punct);
      can_close = right && (!left || after_punct);
    } else if (c == '\'' || c == '"') {
      can_open = left && !right && before != U']' && before != U')';
      can_close = right;
    } else {
      can_open = left;
      can_close = right;
    }
  }

  std::size_t find_code_closer(std::uint32_t from, std::uint32_t len) {
    if (!ticks_built) {
      ticks_built = true;
      for (std::size_t i = 0; i < buf.size();) {
        std::size_t found = buf.find('`', i);
        if (found == npos) break;
        std::size_t j = found;
        while (j < buf.size() && buf[j] == '`') ++j;
        ticks.emplace_back(static_cast<std::uint32_t>(j - found), static_cast<std::uint32_t>(found));
        i = j;
      }
      std::sort(ticks.begin(), ticks.end());
    }
    auto it = std::lower_bound(ticks.begin(), ticks.end(), std::make_pair(len, from));
    if (it == ticks.end() || it->first != len) return npos;
    return it->second;
  }

  void build_math_closers() {
    math_built = true;
    for (std::size_t i = 0; i < buf.size();) {
      std::size_t q = buf.find('$', i);
      if (q == npos) break;
      std::size_t j = q;
      while (j < buf.size() && buf[j] == '$') ++j;
      bool escaped = q > 0 && buf[q - 1] == '\\';
      if (j - q == 2 && !escaped) display_closers.push_back(static_cast<std::uint32_t>(q));
      if (j - q == 1 && !escaped && q > 0 && !is_unicode_whitespace(char_before(q)) &&
          !(j < buf.size() && is_ascii_digit(buf[j])))
        inline_closers.push_back(static_cast<std::uint32_t>(q));
      i = j;
    }
  }

  std::size_t handle_math(std::size_t pos) {
    std::size_t run = 0;
    while (pos + run < buf.size() && buf[pos + run] == '$') ++run;
    if (run > 2) return pos + run;
    if (!math_built) build_math_closers();
    if (run == 2) {
      auto it = std::lower_bound(display_closers.begin(), display_closers.end(), static_cast<std::uint32_t>(pos + 3));
      if (it == display_closers.end()) return pos + run;
      flush_text(pos);
      std::uint32_t n = append_node(NodeKind::DisplayMath, static_cast<std::uint32_t>(pos), *it + 2);
      nodes[n].text = stable_view(static_cast<std::uint32_t>(pos + 2), *it);
      text_start = *it + 2;
      return text_start;
    }
    if (pos + 1 >= buf.size() || is_unicode_whitespace(char_at(pos + 1))) return pos + 1;
    auto it = std::lower_bound(inline_closers.begin(), inline_closers.end(), static_cast<std::uint32_t>(pos + 2));
    if (it == inline_closers.end()) return pos + 1;
    flush_text(pos);
    std::uint32_t n = append_node(NodeKind::InlineMath, static_cast<std::uint32_t>(pos), *it + 1);
    nodes[n].text = stable_view(static_cast<std::uint32_t>(pos + 1), *it);
    text_start = *it + 1;
    return text_start;
  }

  std::size_t handle_backticks(std::size_t pos) {
    std::size_t run = 0;
    while (pos + run < buf.size() && buf[pos + run] == '`') ++run;
    std::size_t close = find_code_closer(static_cast<std::uint32_t>(pos + run), static_cast<std::uint32_t>(run));
    if (close == npos) return pos + run;
    flush_text(pos);
    auto cs = static_cast<std::uint32_t>(pos + run);
    auto ce = static_cast<std::uint32_t>(close);
    std::string_view content = buf.substr(cs, ce - cs);
    bool has_newline = content.find('\n') != std::string_view::npos;
    bool strip = content.size() >= 2 && (content.front() == ' ' || content.front() == '\n') &&
                 (content.back() == ' ' || content.back() == '\n') &&
                 content.find_first_not_of(" \n") != std::string_view::npos;
    if (strip) {
      ++cs;
      --ce;
    }
    std::uint32_t n = append_node(NodeKind::Code, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(close + run));
    std::string_view inner = buf.substr(cs, ce - cs);
    bool pipe = table_cell && inner.find("\\|") != std::string_view::npos;
    if (has_newline || pipe) {
      scratch.clear();
      for (std::size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '\n') c = ' ';
        else if (pipe && c == '\\' && i + 1 < inner.size() && inner[i + 1] == '|') continue;
        scratch.push_back(c);
      }
      nodes[n].text = out.store(scratch);
    } else {
      nodes[n].text = stable_view(cs, ce);
    }
    text_start = close + run;
    return text_start;
  }

  std::size_t handle_emphasis_run(std::size_t pos, char c) {
    std::size_t run = 0;
    while (pos + run < buf.size() && buf[pos + run] == c) ++run;
    if (c == '~' && run > 2) return pos + run;
    bool can_open = false, can_close = false;
    scan_delims(pos, run, can_open, can_close, c);
    flush_text(pos);
    std::uint32_t n = append_node(NodeKind::Delim, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + run));
    if (can_open || can_close) push_delim(n, c, static_cast<std::uint32_t>(run), can_open, can_close);
    text_start = pos + run;
    return text_start;
  }

  std::size_t handle_quote(std::size_t pos, char c) {
    bool can_open = false, can_close = false;
    scan_delims(pos, 1, can_open, can_close, c);
    flush_text(pos);
    std::uint32_t n = append_node(NodeKind::Delim, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + 1));
    nodes[n].decoded = true;
    nodes[n].text = c == '\'' ? kRightSingle : (can_close ? kRightDouble : kLeftDouble);
    if (can_open || can_close) push_delim(n, c, 1, can_open, can_close);
    text_start = pos + 1;
    return text_start;
  }

  std::size_t handle_dashes(std::size_t pos) {
    std::size_t run = 0;
    while (pos + run < buf.size() && buf[pos + run] == '-') ++run;
    if (run < 2) return pos + 1;
    flush_text(pos);
    std::size_t ems = 0, ens = 0;
    if (run % 3 == 0) ems = run / 3;
    else if (run % 2 == 0) ens = run / 2;
    else if (run % 3 == 2) { ems = (run - 2) / 3; ens = 1; }
    else { ems = (run - 4) / 3; ens = 2; }
    auto p = static_cast<std::uint32_t>(pos);
    for (std::size_t i = 0; i < ems; ++i, p += 3) append_decoded(p, p + 3, kEmDash);
    for (std::size_t i = 0; i < ens; ++i, p += 2) append_decoded(p, p + 2, kEnDash);
    text_start = pos + run;
    return text_start;
  }

  // The closing bracket of a footnote reference [^label] at `pos`, or npos.
  std::size_t footnote_reference_end(std::size_t pos) const {
    if (!options.footnotes || pos + 1 >= buf.size() || buf[pos + 1] != '^') return npos;
    std::size_t p = pos + 2;
    while (p < buf.size() && p - pos < 1000) {
      char c = buf[p];
      if (c == ']' || c == '[' || c == ' ' || c == '\t' || c == '\n') break;
      ++p;
    }
    return p > pos + 2 && p < buf.size() && buf[p] == ']' ? p : npos;
  }

  std::size_t handle_open_bracket(std::size_t pos, bool image) {
    if (!image) {
      if (std::size_t p = footnote_reference_end(pos); p != npos) {
        flush_text(pos);
        std::uint32_t n = append_node(NodeKind::FootnoteRef, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(p + 1));
        nodes[n].text = stable_view(static_cast<std::uint32_t>(pos + 2), static_cast<std::uint32_t>(p));
        text_start = p + 1;
        return text_start;
      }
    }
    flush_text(pos);
    std::size_t width = image ? 2 : 1;
    std::uint32_t n = append_node(NodeKind::Bracket, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + width));
    Bracket& b = brackets.emplace_back();
    b.node = n;
    b.image = image;
    b.delim_bottom = delim_top;
    b.pos = static_cast<std::uint32_t>(pos);
    last_bracket_pos = pos + width - 1;
    text_start = pos + width;
    return text_start;
  }

  void pop_bracket() {
    brackets.pop_back();
    if (link_floor > brackets.size()) link_floor = brackets.size();
  }

  std::size_t handle_close_bracket(std::size_t pos) {
    std::size_t previous_bracket = last_bracket_pos;
    last_bracket_pos = pos;
    if (brackets.empty()) return pos + 1;
    Bracket br = brackets.back();
    if (!br.image && brackets.size() - 1 < link_floor) {
      pop_bracket();
      return pos + 1;
    }
    std::size_t after = pos + 1;
    std::size_t end = npos;
    LinkType type = LinkType::Inline;
    std::string_view dest, title, label;
    std::size_t n = buf.size();
    if (after < n && buf[after] == '(') {
      std::size_t i = skip_spaces_one_newline(buf, after + 1);
      std::size_t ds = i, de = i, dend = i;
      bool ok = true;
      if (i < n && buf[i] != ')') {
        dend = scan_link_destination(buf, i, ds, de);
        if (dend == npos) ok = false;
      }
      if (ok) {
        std::size_t j = skip_spaces_one_newline(buf, dend);
        std::size_t ts = 0, te = 0;
        bool has_title = false;
        if (j > dend && j < n && (buf[j] == '"' || buf[j] == '\'' || buf[j] == '(')) {
          std::size_t tend = scan_link_title(buf, j, ts, te);
          if (tend != npos) {
            has_title = true;
            j = skip_spaces_one_newline(buf, tend);
          }
        }
        if (j < n && buf[j] == ')') {
          end = j + 1;
          std::string_view raw_dest = buf.substr(ds, de - ds);
          dest = needs_unescape(raw_dest) ? out.store(unescape(raw_dest)) : stable_view(static_cast<std::uint32_t>(ds), static_cast<std::uint32_t>(de));
          if (has_title) {
            std::string_view raw_title = buf.substr(ts, te - ts);
            title = needs_unescape(raw_title) || raw_title.find('\n') != std::string_view::npos
                        ? out.store(unescape(raw_title))
                        : stable_view(static_cast<std::uint32_t>(ts), static_cast<std::uint32_t>(te));
          }
        }
      }
    }
    if (end == npos && !tree.references.empty()) {
      std::size_t content_start = br.pos + (br.image ? 2 : 1);
      std::string_view ref_label;
      std::size_t ref_end = npos;
      bool content_label_ok = previous_bracket <= content_start - 1 && pos - content_start <= 999;
      if (after + 1 < n && buf[after] == '[' && buf[after + 1] == ']') {
        if (content_label_ok) {
          ref_label = buf.substr(content_start, pos - content_start);
          ref_end = after + 2;
          type = LinkType::Collapsed;
        }
      } else if (after < n && buf[after] == '[') {
        std::size_t le = scan_link_label(buf, after);
        if (le != npos) {
          ref_label = buf.substr(after + 1, le - 1 - (after + 1));
          ref_end = le;
          type = LinkType::Reference;
        } else if (content_label_ok) {
          ref_label = buf.substr(content_start, pos - content_start);
          ref_end = after;
          type = LinkType::Shortcut;
        }
      } else if (content_label_ok) {
        ref_label = buf.substr(content_start, pos - content_start);
        ref_end = after;
        type = LinkType::Shortcut;
      }
      if (ref_end != npos && ref_label.find_first_not_of(" \t\n") != std::string_view::npos) {
        auto it = tree.references.find(normalize_label(ref_label));
        if (it != tree.references.end()) {
          end = ref_end;
          dest = it->second.dest;
          title = it->second.title;
          label = out.store(ref_label);
        }
      }
    }
    if (end == npos) {
      pop_bracket();
      return pos + 1;
    }
    Tag& tag = out.new_tag(br.image ? TagKind::Image : TagKind::Link);
    tag.link_type = type;
    tag.dest_url = out.replace_nul(dest);
    tag.title = out.replace_nul(title);
    tag.label = out.replace_nul(label);
    Node& open = nodes[br.node];
    open.kind = NodeKind::Open;
    open.tag = &tag;
    open.end = static_cast<std::uint32_t>(end);
    std::uint32_t close = append_node(NodeKind::Close, br.pos, static_cast<std::uint32_t>(end));
    nodes[close].tag = &tag;
    process_emphasis(br.delim_bottom);
    pop_bracket();
    if (!br.image) link_floor = brackets.size();
    text_start = end;
    return end;
  }

  std::size_t handle_angle(std::size_t pos) {
    bool email = false;
    std::size_t end = scan_autolink(buf, pos, email);
    if (end != npos) {
      flush_text(pos);
      auto a = static_cast<std::uint32_t>(pos + 1);
      auto b = static_cast<std::uint32_t>(end - 1);
      append_link(static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end), a, b,
                  email ? LinkType::Email : LinkType::Autolink, stable_view(a, b));
      text_start = end;
      return end;
    }
    end = scan_inline_html(buf, pos, html_memo);
    if (end == npos) return pos + 1;
    flush_text(pos);
    std::uint32_t n = append_node(NodeKind::Html, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end));
    nodes[n].text = stable_view(static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end));
    text_start = end;
    return end;
  }

  void append_link(std::uint32_t start, std::uint32_t end, std::uint32_t text_a, std::uint32_t text_b, LinkType type,
                   std::string_view dest) {
    Tag& tag = out.new_tag(TagKind::Link);
    tag.link_type = type;
    tag.dest_url = dest;
    std::uint32_t open = append_node(NodeKind::Open, start, end);
    nodes[open].tag = &tag;
    append_node(NodeKind::Text, text_a, text_b);
    std::uint32_t close = append_node(NodeKind::Close, start, end);
    nodes[close].tag = &tag;
  }

  // How far back the local part of an address ending before `at` may reach:
  // over the plain text and the "_" runs already split off (an underscore is
  // a delimiter run first, and turns out to be part of an address only here).
  // Walks back only over the bytes that may form a local part, and those lie
  // after the previous "@", so the walks stay linear in total.
  std::size_t email_floor(std::size_t at) const {
    std::size_t s = at;
    while (s > 0 && is_email_local_char(buf[s - 1])) --s;
    std::size_t floor = text_start;
    for (std::uint32_t i = tail; i != kNil && nodes[i].end > s; i = nodes[i].prev) {
      const Node& node = nodes[i];
      bool plain = node.kind == NodeKind::Text || (node.kind == NodeKind::Delim && buf[node.start] == '_');
      if (!plain || node.decoded) break;
      floor = node.start;
    }
    return std::max(floor, s);
  }

  // Drops the nodes (and their delimiter entries) from `pos` on, so that a
  // link found there can replace them.
  void take_back(std::size_t pos) {
    while (tail != kNil && nodes[tail].start >= pos) {
      std::uint32_t n = tail;
      while (delim_top != kNil && delims[delim_top].node == n) remove_delim(delim_top);
      remove_node(n);
    }
    if (tail != kNil && nodes[tail].end > pos) nodes[tail].end = static_cast<std::uint32_t>(pos);
    text_start = pos;
  }

  // Bare links (www., scheme://, user@host) when extended autolinks are on.
  std::size_t handle_bare_link(std::size_t pos, char c) {
    BareLink link;
    if (c == 'w') {
      if (!(pos == 0 || is_autolink_boundary(buf[pos - 1]))) return pos + 1;
      link = match_www(buf, pos);
    } else if (c == ':') {
      link = match_scheme(buf, pos, text_start);
    } else {
      link = match_email(buf, pos, email_floor(pos));
    }
    if (!link.found) return pos + 1;
    if (link.start < text_start) take_back(link.start);
    flush_text(link.start);
    auto a = static_cast<std::uint32_t>(link.start);
    auto b = static_cast<std::uint32_t>(link.end);
    std::string_view text = stable_view(a, b);
    std::string_view dest = text;
    if (link.www) dest = out.store("http://" + std::string(text));
    append_link(a, b, a, b, link.email ? LinkType::Email : LinkType::Autolink, dest);
    text_start = link.end;
    return link.end;
  }

  // ---- driver ------------------------------------------------------------

  void scan() {
    std::size_t n = buf.size();
    std::size_t pos = 0;
    while (pos < n) {
      auto c = static_cast<unsigned char>(buf[pos]);
      if (!special[c]) {
        ++pos;
        continue;
      }
      switch (c) {
        case '\n': {
          std::size_t spaces = 0;
          while (pos - spaces > text_start && buf[pos - spaces - 1] == ' ') ++spaces;
          flush_text(pos - spaces);
          if (spaces >= 2) append_node(NodeKind::HardBreak, static_cast<std::uint32_t>(pos - spaces), static_cast<std::uint32_t>(pos + 1));
          else append_node(NodeKind::SoftBreak, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + 1));
          ++pos;
          while (pos < n && (buf[pos] == ' ' || buf[pos] == '\t')) ++pos;
          text_start = pos;
          break;
        }
        case '\\':
          if (pos + 1 < n && buf[pos + 1] == '\n') {
            flush_text(pos);
            append_node(NodeKind::HardBreak, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + 2));
            pos += 2;
            while (pos < n && (buf[pos] == ' ' || buf[pos] == '\t')) ++pos;
            text_start = pos;
          } else if (pos + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(buf[pos + 1]))) {
            flush_text(pos);
            text_start = pos + 1;
            pos += 2;
          } else {
            ++pos;
          }
          break;
        case '&': {
          scratch.clear();
          std::size_t end = scan_entity(buf, pos, scratch);
          if (end) {
            flush_text(pos);
            append_decoded(static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end), out.store(scratch));
            text_start = pos = end;
          } else {
            ++pos;
          }
          break;
        }
        case '`': pos = handle_backticks(pos); break;
        case '$': pos = handle_math(pos); break;
        case '*':
        case '_':
        case '~': pos = handle_emphasis_run(pos, static_cast<char>(c)); break;
        case '\'':
        case '"': pos = handle_quote(pos, static_cast<char>(c)); break;
        case '.':
          if (pos + 2 < n && buf[pos + 1] == '.' && buf[pos + 2] == '.') {
            flush_text(pos);
            append_decoded(static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + 3), kEllipsis);
            text_start = pos = pos + 3;
          } else {
            ++pos;
          }
          break;
        case '-': pos = handle_dashes(pos); break;
        case '[': pos = handle_open_bracket(pos, false); break;
        case '!':
          // "![^1]" is a "!" before a footnote reference, not an image.
          if (pos + 1 < n && buf[pos + 1] == '[' && footnote_reference_end(pos + 1) == npos)
            pos = handle_open_bracket(pos, true);
          else ++pos;
          break;
        case ']':
          flush_text(pos);
          text_start = pos;
          pos = handle_close_bracket(pos);
          break;
        case '<': pos = handle_angle(pos); break;
        case '\0':
          flush_text(pos);
          append_decoded(static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(pos + 1),
                         detail::EventsBuilder::kReplacementCharacter);
          text_start = ++pos;
          break;
        case 'w':
        case ':':
        case '@': pos = handle_bare_link(pos, static_cast<char>(c)); break;
        default: ++pos; break;
      }
    }
    flush_text(n);
  }

  void emit() {
    std::vector<Event>& events = out.list();
    bool merge_ok = false;  // the last event is a plain source-slice Text
    for (std::uint32_t i = head; i != kNil; i = nodes[i].next) {
      const Node& node = nodes[i];
      switch (node.kind) {
        case NodeKind::Text:
        case NodeKind::Delim:
        case NodeKind::Bracket: {
          if (node.start >= node.end) break;
          Range range = to_src_range(node.start, node.end);
          if (node.decoded) {
            events.push_back(Event { EventKind::Text, false, nullptr, range, node.text });
            merge_ok = false;
            break;
          }
          if (merge_ok && events.back().range.end == range.start) {
            Event& last = events.back();
            last.range.end = range.end;
            last.text = src.substr(last.range.start, last.range.size());
            break;
          }
          events.push_back(Event { EventKind::Text, false, nullptr, range, src.substr(range.start, range.size()) });
          merge_ok = true;
          break;
        }
        case NodeKind::Open:
          events.push_back(Event { EventKind::Start, false, node.tag, to_src_range(node.start, node.end), {} });
          merge_ok = false;
          break;
        case NodeKind::Close:
          events.push_back(Event { EventKind::End, false, node.tag, to_src_range(node.start, node.end), {} });
          merge_ok = false;
          break;
        default: {
          EventKind kind = EventKind::Text;
          switch (node.kind) {
            case NodeKind::Code: kind = EventKind::Code; break;
            case NodeKind::InlineMath: kind = EventKind::InlineMath; break;
            case NodeKind::DisplayMath: kind = EventKind::DisplayMath; break;
            case NodeKind::Html: kind = EventKind::InlineHtml; break;
            case NodeKind::FootnoteRef: kind = EventKind::FootnoteReference; break;
            case NodeKind::SoftBreak: kind = EventKind::SoftBreak; break;
            case NodeKind::HardBreak: kind = EventKind::HardBreak; break;
            default: break;
          }
          events.push_back(Event { kind, false, nullptr, to_src_range(node.start, node.end), out.replace_nul(node.text) });
          merge_ok = false;
          break;
        }
      }
    }
  }
};

InlineParser::InlineParser(std::string_view source, const Options& options, const xblock::Tree& tree,
                           detail::EventsBuilder& builder)
    : m_state(std::make_unique<State>(source, options, tree, builder)) {}

InlineParser::~InlineParser() = default;

void InlineParser::parse(const Segment* segments, std::size_t count, bool table_cell) {
  if (count == 0) return;
  State& s = *m_state;
  s.reset();
  s.table_cell = table_cell;
  s.build_buffer(segments, count);
  if (s.buf.empty()) return;
  s.scan();
  s.process_emphasis(kNil);
  s.emit();
}

}  // namespace markdown::xinline
