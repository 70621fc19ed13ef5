#include "markdown/xinline/inline_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "markdown/xhelper/chunked.h"
#include "markdown/xhelper/entities.h"
#include "markdown/xhelper/scan.h"
#include "markdown/xhelper/unicode.h"
#include "markdown/xinline/autolink.h"
#include "xstd/string_utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace markdown::xinline {
namespace {

using namespace markdown::xhelper;

constexpr std::uint32_t kNil = UINT32_MAX;

// The content is kept as a few compact, position-ordered records and no text
// nodes: the text is whatever no record covers, and a line feed in it is a
// soft break (found again while emitting, so a line costs no record). That keeps the working
// memory a small multiple of the input whatever its shape, since nesting and
// long delimiter runs are exactly the untrusted inputs that would grow it.

// Constructs that cover bytes of the buffer, found in order while scanning.
enum class MarkKind : std::uint8_t {
  Skip,         // an escaping backslash: covers its byte, emits nothing
  Replacement,  // fixed text (smart punctuation, U+FFFD); `small` selects it
  Entity,
  Code,
  InlineMath,
  DisplayMath,
  Html,
  FootnoteRef,
  HardBreak,
  Autolink,     // bare when it does not start with "<" (its text is all of it)
  // A bare link inside the text of a link or image formed later: plain
  // text, its link record unused.
  Unlinked,
  LinkClose,    // covers "](dest)" or the reference part
  // Adjacent quotes whose text can no longer change, each the closing quote
  // of its kind (a run of quotes would otherwise take a mark per byte).
  QuoteRun,
};

// The links of Autolink, Unlinked and LinkClose marks are the link records
// in order.
struct Mark {
  std::uint32_t cs { 0 };  // covered bytes [cs, ce)
  std::uint32_t ce { 0 };
  MarkKind kind { MarkKind::Skip };
  std::uint8_t small { 0 };  // Replacement: its text; Code: the backtick run's length up to 255
};
static_assert(sizeof(Mark) == 12);

enum Replacement : std::uint8_t { LeftSingle, RightSingle, LeftDouble, RightDouble, EnDash, EmDash, Ellipsis, Fffd };

constexpr std::array<std::string_view, 8> kReplacements = {
    "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x80\xA6",
    detail::EventsBuilder::kReplacementCharacter,
};

// An element start (emphasis or link); these are found out of order, so
// they are kept apart and sorted before emitting. Elements nest, so their
// ends need no records: the innermost open one always ends first.
struct Edge {
  std::uint32_t pos { 0 };  // the first byte it covers; it covers `use` bytes
  std::uint32_t aux { 0 };  // emphasis: the element's end (its closer ends there); link: the link
  TagKind kind { TagKind::Emphasis };
  std::uint8_t use { 0 };
};

// A link or image while its content is read: what its tag will hold, as
// offsets into the content (or into the decoded link texts), so that a
// paragraph of many links keeps few bytes for each. The tag itself is made
// when its Start event is written.
struct LinkRecord {
  static constexpr std::uint8_t kImage = 1;
  static constexpr std::uint8_t kDestDecoded = 2;   // the destination lies in the decoded texts
  static constexpr std::uint8_t kTitleDecoded = 4;  // the title does
  static constexpr std::uint8_t kWww = 8;           // the destination is "http://" and the text
  std::uint32_t start { 0 };
  std::uint32_t end { 0 };
  // Inline links and autolinks: the destination and title. References: the
  // definition (a pointer in the two destination words) and the label.
  std::uint32_t dest_at { 0 };
  std::uint32_t dest_len { 0 };
  std::uint32_t title_at { 0 };
  std::uint32_t title_len { 0 };
  LinkType type { LinkType::Inline };
  std::uint8_t flags { 0 };

  bool reference() const {
    return type == LinkType::Reference || type == LinkType::Collapsed || type == LinkType::Shortcut;
  }
  void set_definition(const xblock::LinkReference* def) {
    static_assert(sizeof def <= 2 * sizeof(std::uint32_t));
    std::memcpy(&dest_at, &def, sizeof def);
  }
  const xblock::LinkReference* definition() const {
    const xblock::LinkReference* def = nullptr;
    std::memcpy(&def, &dest_at, sizeof def);
    return def;
  }
};
static_assert(sizeof(LinkRecord) == 28);

// One run of delimiter characters. The stack is the vector itself: entries
// above a processed bottom are dropped, `prev` skips the removed ones.
struct Delim {
  std::uint32_t pos { 0 };  // first byte still unmatched
  std::uint32_t len { 0 };  // bytes still unmatched; for a quote (one byte, never split) its mark's index
  std::uint32_t prev { kNil };
  char c { 0 };
  bool can_open { false };
  bool can_close { false };
  std::uint8_t orig_mod3 { 0 };
};

struct Bracket {
  std::uint32_t pos : 31 { 0 };
  std::uint32_t image : 1 { 0 };
  std::uint32_t delim_bottom { kNil };  // the top delimiter when it opened
};

// A run of backticks, ordered by length, then position.
struct Tick {
  std::uint32_t len { 0 };
  std::uint32_t pos { 0 };

  bool operator<(const Tick& other) const { return len != other.len ? len < other.len : pos < other.pos; }
};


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
    wide_skip = true;
    for (int c = 0; c < 256; ++c)
      if (special[static_cast<std::size_t>(c)] && !maybe_special(static_cast<unsigned char>(c))) wide_skip = false;
  }

  // A cheap superset of the special bytes, tested 16 at a time by skip_text.
  static bool maybe_special(unsigned char c) {
    return (c < 0x30 && c != ' ') || c == '<' || (c >= 0x5B && c <= 0x60) || c == '~' || c == 'w' || c == ':' ||
           c == '@';
  }

  // The first special byte at or after `pos`, or n. Plain text runs are most
  // of the input, so they are skipped 16 bytes at a time where the special
  // set allows it; `readable` (at least n) bytes may be loaded, so that a
  // short tail inside the source is still read in one go.
  std::size_t skip_text(const unsigned char* data, std::size_t pos, std::size_t n, std::size_t readable) const {
    const bool* table = special.data();
#if defined(__SSE2__)
    if (wide_skip) {
      const __m128i space = _mm_set1_epi8(' ');
      const __m128i below_digits = _mm_set1_epi8(static_cast<char>(0x30 ^ 0x80));
      const __m128i angle = _mm_set1_epi8('<');
      const __m128i brackets_low = _mm_set1_epi8(static_cast<char>((0x5B ^ 0x80) - 1));
      const __m128i brackets_high = _mm_set1_epi8(static_cast<char>((0x60 ^ 0x80) + 1));
      const __m128i tilde = _mm_set1_epi8('~');
      const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
      while (pos < n && pos + 16 <= readable) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        __m128i s = _mm_xor_si128(v, flip);  // unsigned order as signed
        __m128i low = _mm_andnot_si128(_mm_cmpeq_epi8(v, space), _mm_cmplt_epi8(s, below_digits));
        __m128i mid = _mm_and_si128(_mm_cmpgt_epi8(s, brackets_low), _mm_cmplt_epi8(s, brackets_high));
        __m128i any = _mm_or_si128(_mm_or_si128(low, mid), _mm_or_si128(_mm_cmpeq_epi8(v, angle), _mm_cmpeq_epi8(v, tilde)));
        if (options.autolinks) {
          any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('w')),
                                               _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(':')),
                                                            _mm_cmpeq_epi8(v, _mm_set1_epi8('@')))));
        }
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(any));
        if (pos + 16 > n) mask &= (1u << (n - pos)) - 1;
        while (mask != 0) {
          std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(mask));
          if (table[data[at]]) return at;
          mask &= mask - 1;
        }
        pos += 16;
      }
      if (pos >= n) return n;
    }
#endif
    while (pos < n && !table[data[pos]]) ++pos;
    return pos;
  }

  // ---- input -------------------------------------------------------------

  std::string_view src;
  const Options& options;
  const xblock::Tree& tree;
  detail::EventsBuilder& out;
  std::array<bool, 256> special {};
  bool wide_skip { false };
  // The plain tags, one per kind in kind order, looked up once.
  const Tag* plain_tags { &Tag::plain(static_cast<TagKind>(0)) };

  std::string_view buf;
  std::string storage;
  // Where the buffer's pieces come from: `start` is a piece's first byte in
  // the source, `end` its offset in the buffer (the caller's segments,
  // rewritten in place, so a leaf of many lines keeps one array of them).
  const Segment* pieces { nullptr };
  std::size_t piece_count { 0 };
  Segment single {};
  bool single_piece { true };
  bool table_cell { false };

  Chunked<Mark> marks;
  Chunked<Edge> opens;
  Chunked<LinkRecord> links;
  // Destinations and titles of this content's links that had to be decoded.
  std::string link_texts;
  // The tags of the links open at the emission cursor.
  std::vector<detail::EventsBuilder::ReusableTag> open_link_tags;
  Chunked<Delim> delims;
  Chunked<Bracket> brackets;
  // Matching emphasis while scanning (flush_emphasis): delims below
  // outer_done are matched already, outer_bottoms is the final pass's
  // per-kind search limit kept across flushes.
  std::uint32_t outer_done { 0 };
  std::array<std::uint32_t, 16> outer_bottoms {};
  std::size_t next_flush { kFlushEvery };
  bool tail_unlinked { false };
  // The next "@" after what was scanned, once looked for, and the first
  // byte of the address it ends (npos: none).
  bool at_sign_known { false };
  std::size_t at_sign { npos };
  std::size_t reach { npos };
  // Brackets that may become links, whose delimiters were partly matched:
  // those below `done` are matched, but for the closers that wait for the
  // bracket; the last of them (or the bracket's delimiter bottom) is `floor`,
  // below which the closers after it do not look.
  struct Scope {
    std::uint32_t bracket { 0 };  // its index among the open brackets, and its position
    std::uint32_t pos { 0 };
    std::uint32_t floor { kNil };
    std::uint32_t done { 0 };
    // Per kind of closer, where the search stops above the floor, and (while
    // no closer waits) whether that holds below the bracket too.
    std::uint16_t confirmed { 0 };
    std::array<std::uint32_t, 16> bottoms {};
  };
  std::vector<Scope> scopes;
  // Per delimiter character, the lowest record below openers_seen that can
  // open (or once could: matched records stay until dropped), kNil for none.
  std::array<std::uint32_t, 5> first_opener {};
  std::uint32_t openers_seen { 0 };
  // The last "]" that may close a link, once looked for.
  bool link_close_known { false };
  std::size_t link_close { npos };
  std::size_t link_floor { 0 };
  // Marks of bare links made inside open brackets, which a link or image
  // formed around them turns back to text.
  std::vector<std::uint32_t> bare_in_brackets;
  // Addresses followed by underscores, which stand only if those close
  // emphasis: the address's mark and where the underscores start.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> needs_closer;
  std::size_t last_bracket_pos { npos };
  std::size_t text_start { 0 };
  std::string scratch;
  HtmlScanMemo html_memo;

  // Backtick runs sorted by (length, position), built on first use.
  bool ticks_built { false };
  Chunked<Tick> ticks;
  // Math closers, built on first use.
  bool math_built { false };
  std::vector<std::uint32_t> inline_closers;
  std::vector<std::uint32_t> display_closers;

  // Whether the last mark is a quote run (or a quote that may start one).
  bool quote_run_open { false };

  // Emission cursor.
  bool emitting { false };
  std::size_t mark_at { 0 };
  std::size_t link_mark_at { 0 };
  std::size_t open_at { 0 };
  // The emphasis elements open at the emission cursor (indices into opens).
  Chunked<std::uint32_t> open_elements;
  std::uint32_t text_at { 0 };
  // The first line feed at or after the text cursor, once looked for.
  std::uint32_t lf_at { 0 };
  bool lf_known { false };

  void reset() {
    marks.clear();
    opens.clear();
    open_elements.clear();
    links.clear();
    link_texts.clear();
    open_link_tags.clear();
    delims.clear();
    brackets.clear();
    outer_done = 0;
    outer_bottoms.fill(kNil);
    next_flush = kFlushEvery;
    at_sign_known = false;
    scopes.clear();
    first_opener.fill(kNil);
    openers_seen = 0;
    link_close_known = false;
    link_floor = 0;
    bare_in_brackets.clear();
    needs_closer.clear();
    last_bracket_pos = npos;
    text_start = 0;
    html_memo = {};
    ticks_built = false;
    ticks.clear();
    math_built = false;
    inline_closers.clear();
    display_closers.clear();
    emitting = false;
    mark_at = open_at = link_mark_at = 0;
    quote_run_open = false;
    text_at = 0;
    lf_known = false;
  }

  void build_buffer(Segment* segs, std::size_t count) {
    bool contiguous = true;
    for (std::size_t i = 1; i < count; ++i) {
      if (segs[i].start != segs[i - 1].end + 1 || src[segs[i - 1].end] != '\n') {
        contiguous = false;
        break;
      }
    }
    if (contiguous) {
      buf = src.substr(segs[0].start, segs[count - 1].end - segs[0].start);
      single = { segs[0].start, 0 };
      pieces = &single;
      piece_count = 1;
      single_piece = true;
      return;
    }
    // Sized exactly up front: doubling would hold up to three times the
    // content while a long leaf of many pieces is copied.
    std::size_t size = count - 1;
    for (std::size_t i = 0; i < count; ++i) size += segs[i].end - segs[i].start;
    storage.clear();
    storage.reserve(size);
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t end = segs[i].end;
      segs[i].end = storage.size();
      storage.append(src.substr(segs[i].start, end - segs[i].start));
      if (i + 1 < count) storage.push_back('\n');
    }
    pieces = segs;
    piece_count = count;
    buf = storage;
    single_piece = false;
  }

  // The piece holding buffer offset `b`.
  const Segment* piece_of(std::size_t b) const {
    const Segment* it = std::upper_bound(pieces, pieces + piece_count, b,
                                         [](std::size_t v, const Segment& p) { return v < p.end; });
    return it - 1;
  }

  std::size_t to_src(std::uint32_t b) const {
    if (single_piece) return single.start + b;
    const Segment* p = piece_of(b);
    return p->start + (b - p->end);
  }

  Range to_src_range(std::uint32_t a, std::uint32_t b) const {
    if (single_piece) return { single.start + a, single.start + b };
    std::size_t s = to_src(a);
    std::size_t e = b > a ? to_src(b - 1) + 1 : s;
    return { s, e };
  }

  // The buffer slice [a, b) as a view that outlives the buffer.
  std::string_view stable_view(std::uint32_t a, std::uint32_t b) {
    if (a >= b) return {};
    if (single_piece) return src.substr(single.start + a, b - a);
    const Segment* p = piece_of(a);
    std::size_t piece_end = p + 1 == pieces + piece_count ? buf.size() : p[1].end - 1;
    if (b <= piece_end) return src.substr(p->start + (a - p->end), b - a);
    return out.store(buf.substr(a, b - a));
  }

  // ---- records -----------------------------------------------------------

  void add_mark(MarkKind kind, std::size_t cs, std::size_t ce, std::uint8_t small = 0) {
    marks.push_back(Mark { static_cast<std::uint32_t>(cs), static_cast<std::uint32_t>(ce), kind, small });
    quote_run_open = false;
  }

  LinkRecord& add_link(LinkType type, std::size_t start, std::size_t end) {
    LinkRecord& link = links.emplace_back();
    link.type = type;
    link.start = static_cast<std::uint32_t>(start);
    link.end = static_cast<std::uint32_t>(end);
    return link;
  }

  // `text`, decoded, kept with the content's links: its offset there.
  std::uint32_t keep_decoded(std::string_view text) {
    auto at = static_cast<std::uint32_t>(link_texts.size());
    link_texts.append(text);
    return at;
  }

  // The content's [a, b) for a link record, as offsets: in place, or (with
  // `decode`, when it holds escapes or references) decoded into the link
  // texts, which it tells.
  bool keep_link_text(std::size_t a, std::size_t b, bool decode, std::uint32_t& at, std::uint32_t& len) {
    std::string_view raw = buf.substr(a, b - a);
    if (decode && needs_unescape(raw)) {
      std::string decoded = unescape(raw);
      at = keep_decoded(decoded);
      len = static_cast<std::uint32_t>(decoded.size());
      return true;
    }
    at = static_cast<std::uint32_t>(a);
    len = static_cast<std::uint32_t>(b - a);
    return false;
  }

  // The tag of a link record, made as its Start event is written.
  detail::EventsBuilder::ReusableTag link_tag(const LinkRecord& link) {
    detail::EventsBuilder::ReusableTag made =
        out.reusable_tag((link.flags & LinkRecord::kImage) ? TagKind::Image : TagKind::Link);
    Tag& tag = *made.tag;
    tag.link_type = link.type;
    auto text = [&](std::uint32_t at, std::uint32_t len, bool decoded) -> std::string_view {
      if (!decoded) return stable_view(at, at + len);
      std::string_view kept(link_texts.data() + at, len);
      // Collected events outlive the content: their texts are copied.
      return out.keeps_all_tags() ? out.store(kept) : kept;
    };
    if (link.flags & LinkRecord::kWww) {
      tag.dest_url = out.replace_nul(out.joined_link_text(made, "http://", buf.substr(link.dest_at, link.dest_len)));
    } else if (link.reference()) {
      const xblock::LinkReference* def = link.definition();
      tag.dest_url = out.replace_nul(def->dest);
      tag.title = out.replace_nul(def->title);
      tag.label = out.replace_nul(text(link.title_at, link.title_len, false));
    } else {
      tag.dest_url = out.replace_nul(text(link.dest_at, link.dest_len, (link.flags & LinkRecord::kDestDecoded) != 0));
      tag.title = out.replace_nul(text(link.title_at, link.title_len, (link.flags & LinkRecord::kTitleDecoded) != 0));
    }
    return made;
  }

  // ---- delimiter stack ---------------------------------------------------

  void push_delim(std::size_t pos, char c, std::uint32_t len, bool can_open, bool can_close) {
    Delim& d = delims.emplace_back();
    d.pos = static_cast<std::uint32_t>(pos);
    d.len = len;
    d.c = c;
    d.orig_mod3 = static_cast<std::uint8_t>(len % 3);
    d.can_open = can_open;
    d.can_close = can_close;
    d.prev = delims.size() >= 2 ? static_cast<std::uint32_t>(delims.size() - 2) : kNil;
  }

  static std::size_t opener_class(char c) {
    switch (c) {
      case '*': return 0;
      case '_': return 1;
      case '~': return 2;
      case '\'': return 3;
      default: return 4;
    }
  }

  // After the records from `from` on were dropped or rewritten.
  void forget_openers_from(std::uint32_t from) {
    if (openers_seen > from) openers_seen = from;
    for (std::uint32_t& first : first_opener)
      if (first != kNil && first >= from) first = kNil;
  }

  // Whether a record at or below `index` of character `c` can open (or once
  // could). Looked up only when a closer inside a bracket finds no opener,
  // so the records are read on demand, each once until it moves.
  bool opener_at_or_below(char c, std::uint32_t index) {
    std::uint32_t& first = first_opener[opener_class(c)];
    while (first == kNil && openers_seen <= index) {
      const Delim& d = delims[openers_seen];
      if (d.can_open) {
        std::uint32_t& seen = first_opener[opener_class(d.c)];
        if (seen == kNil) seen = openers_seen;
      }
      ++openers_seen;
    }
    return first != kNil && first <= index;
  }

  static int bottom_slot(const Delim& d) {
    switch (d.c) {
      case '"': return 0;
      case '\'': return 1;
      case '~': return d.orig_mod3 == 1 ? 2 : 3;
      case '_': return 4 + (d.can_open ? 3 : 0) + d.orig_mod3;
      default: return 10 + (d.can_open ? 3 : 0) + d.orig_mod3;
    }
  }

  // Takes delimiter `index` (already unlinked from `prev` chains before it)
  // out of the stack: the entry after it, if any, links past it.
  void unlink_delim(std::uint32_t index) {
    if (index + 1 < delims.size()) delims[index + 1].prev = delims[index].prev;
    else tail_unlinked = true;
  }

  // Matches the closers among delims [from, to) against the openers before
  // them down to `bottom`, left to right; `openers_bottom` holds, per kind of
  // closer, where the search for an opener stops. With a `scope` (inside a
  // bracket that may become a link, `bottom` its delimiter bottom) a closer
  // that finds no opener above the bottom is taken as unmatched only when
  // none below it could match it either (see confirmed_miss); else matching
  // stops there, leaving the closer as the loop would take it up again.
  // Gives where it stopped.
  std::uint32_t match_emphasis(std::uint32_t bottom, std::array<std::uint32_t, 16>& openers_bottom,
                               std::uint32_t from, std::uint32_t to, Scope* scope = nullptr) {
    std::uint32_t cur = from;
    while (cur < to) {
      Delim& closer = delims[cur];
      if (!closer.can_close) {
        ++cur;
        continue;
      }
      int slot = bottom_slot(closer);
      std::uint32_t op = closer.prev;
      bool found = false;
      while (op != kNil && op != bottom && op != openers_bottom[static_cast<std::size_t>(slot)]) {
        const Delim& o = delims[op];
        if (o.c == closer.c && o.can_open) {
          found = opens_for(o, closer);
          if (found) break;
        }
        op = o.prev;
      }
      if (!found) {
        if (scope && !confirmed_miss(*scope, closer, slot, op == bottom || op == kNil)) return cur;
        openers_bottom[static_cast<std::size_t>(slot)] = closer.prev;
        if (!closer.can_open) unlink_delim(cur);
        ++cur;
        continue;
      }
      Delim& opener = delims[op];
      // Delimiters between the two are plain text from now on.
      closer.prev = op;
      if (closer.c == '\'' || closer.c == '"') {
        marks[opener.len].small = closer.c == '\'' ? LeftSingle : LeftDouble;
        // A closer's text is already the closing quote (in a run, too).
        if (marks[closer.len].kind != MarkKind::QuoteRun) marks[closer.len].small = closer.c == '\'' ? RightSingle : RightDouble;
        closer.prev = opener.prev;
        unlink_delim(cur);
        ++cur;
        continue;
      }
      std::uint32_t use = closer.c == '~' ? closer.len : (closer.len >= 2 && opener.len >= 2 ? 2 : 1);
      TagKind kind = closer.c == '~' ? TagKind::Strikethrough : use == 2 ? TagKind::Strong : TagKind::Emphasis;
      opener.len -= use;
      std::uint32_t el_start = opener.pos + opener.len;
      std::uint32_t el_end = closer.pos + use;
      opens.push_back(Edge { el_start, el_end, kind, static_cast<std::uint8_t>(use) });
      closer.pos += use;
      closer.len -= use;
      if (opener.len == 0) closer.prev = opener.prev;
      if (closer.len == 0) {
        unlink_delim(cur);
        ++cur;
      }
    }
    return cur;
  }

  // Whether opener `o` (of the closer's character, able to open) may pair
  // with `closer`.
  static bool opens_for(const Delim& o, const Delim& closer) {
    if (closer.c == '*' || closer.c == '_') {
      bool odd_match = (o.can_close || closer.can_open) && (o.orig_mod3 + closer.orig_mod3) % 3 == 0 &&
                       !(o.orig_mod3 == 0 && closer.orig_mod3 == 0);
      return !odd_match;
    }
    if (closer.c == '~') return o.len == closer.len;
    return true;
  }

  // Whether a closer that found no opener inside the bracket of `scope` finds
  // none whether the bracket becomes a link or not: no record below the
  // bracket's bottom could pair with it (records there only lose the ability
  // to open), looked at a few records down at most. `at_bottom`: the search
  // above reached the bottom; else it stopped at a limit set by a closer of
  // its kind that found none, already looked at below too.
  bool confirmed_miss(Scope& scope, const Delim& closer, int slot, bool at_bottom) {
    std::uint32_t op = brackets[scope.bracket].delim_bottom;
    if (scope.floor != op) return false;  // a closer before it waits
    auto bit = static_cast<std::uint16_t>(1u << slot);
    if (!at_bottom) return (scope.confirmed & bit) != 0;
    if (op != kNil && !opener_at_or_below(closer.c, op)) op = kNil;  // none of its character below
    for (int steps = 0; op != kNil; ++steps) {
      if (steps == 32) return false;
      const Delim& o = delims[op];
      if (o.c == closer.c && o.can_open && opens_for(o, closer)) return false;
      op = o.prev;
    }
    scope.confirmed |= bit;
    return true;
  }

  // The emphasis inside a link, when its closing bracket is found: matched
  // within it, and its delimiters dropped.
  void process_emphasis(std::uint32_t bottom) {
    std::uint32_t first = bottom == kNil ? 0 : bottom + 1;
    if (first == delims.size()) return;
    std::array<std::uint32_t, 16> openers_bottom;
    openers_bottom.fill(bottom);
    match_emphasis(bottom, openers_bottom, first, static_cast<std::uint32_t>(delims.size()));
    delims.truncate(first);
    forget_openers_from(first);
  }

  // The rest of the content's emphasis, once it is all scanned.
  void finish_emphasis() {
    if (outer_done != delims.size()) {
      match_emphasis(kNil, outer_bottoms, outer_done, static_cast<std::uint32_t>(delims.size()));
      delims.truncate(0);
    }
    if (!needs_closer.empty()) settle_addresses();
  }

  // An address whose underscores closed no emphasis ends in an underscore,
  // which no address may: it is text.
  void settle_addresses() {
    std::vector<std::uint32_t> closers;
    for (std::size_t i = 0; i < opens.size(); ++i) {
      const Edge& e = opens[i];
      if (e.kind != TagKind::Link && e.kind != TagKind::Image) closers.push_back(e.aux - e.use);
    }
    std::sort(closers.begin(), closers.end());
    for (auto [mark, closer] : needs_closer) {
      if (!std::binary_search(closers.begin(), closers.end(), closer)) marks[mark].kind = MarkKind::Unlinked;
    }
  }

  // Emphasis is matched at the end, since a later link or bare e-mail
  // address can still take delimiters back. A run of short emphases would
  // then keep two records per element to the end of the paragraph, so every
  // kFlushEvery delimiters the closers whose outcome can no longer change are
  // matched at once and the records they leave unusable are dropped:
  // - outside brackets that may still become links, as the final pass would,
  //   in the same order;
  // - inside such a bracket, the closers that find their opener within it:
  //   that pair is the same whether the bracket becomes a link or not. A
  //   closer that finds none waits for the bracket, and the closers after
  //   it are matched only above it (what they find there they find in
  //   either case, since the waiting closer only ever takes records below
  //   it), so each waiting closer is a new floor.
  static constexpr std::size_t kFlushEvery = 128;

  void maybe_flush(std::size_t scanned_to) {
    if (delims.size() >= next_flush) flush_emphasis(scanned_to);
  }

  // Whether the brackets open now can still become links: an open bracket
  // that no later "](", "][" or (with definitions) "]" can close as one
  // never takes delimiters.
  bool brackets_may_link() {
    if (brackets.empty()) return false;
    if (!link_close_known) {
      link_close_known = true;
      link_close = npos;
      for (std::size_t at = buf.size(); at > 0;) {
        std::size_t found = buf.rfind(']', at - 1);
        if (found == npos) break;
        if (!tree.references.empty() ||
            (found + 1 < buf.size() && (buf[found + 1] == '(' || buf[found + 1] == '['))) {
          link_close = found;
          break;
        }
        at = found;
      }
    }
    return link_close != npos && brackets[0].pos < link_close;
  }

  // The delimiters from `from` on that no bare e-mail address found later
  // can take back. Only the next "@" can reach back over delimiters scanned
  // so far (the walk back from a later one stops at it), and only over the
  // bytes of a local part before it.
  std::uint32_t settled_delims(std::uint32_t from, std::size_t scanned_to) {
    auto size = static_cast<std::uint32_t>(delims.size());
    if (!options.autolinks) return size;
    if (!at_sign_known || (at_sign != npos && at_sign < scanned_to)) {
      at_sign_known = true;
      at_sign = buf.find('@', scanned_to);
      reach = npos;
      if (at_sign != npos) {
        BareLink link = match_email(buf, at_sign, 0);
        if (link.found) reach = link.start;
      }
    }
    if (reach == npos) return size;
    std::uint32_t lo = from, hi = size;
    while (lo < hi) {
      std::uint32_t mid = lo + (hi - lo) / 2;
      if (delims[mid].pos < reach) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  void flush_emphasis(std::size_t scanned_to) {
    next_flush = delims.size() + kFlushEvery;
    if (brackets_may_link()) {
      flush_in_bracket(scanned_to);
    } else {
      std::uint32_t to = settled_delims(outer_done, scanned_to);
      if (to == outer_done) return;
      tail_unlinked = false;
      match_emphasis(kNil, outer_bottoms, outer_done, to);
      outer_done = compact_delims(0, outer_done, to, &outer_bottoms);
    }
    next_flush = delims.size() + kFlushEvery;
  }

  void flush_in_bracket(std::size_t scanned_to) {
    auto index = static_cast<std::uint32_t>(brackets.size() - 1);
    const Bracket& br = brackets.back();
    // Records of brackets closed since are dropped as they come to the top.
    while (!scopes.empty() &&
           (scopes.back().bracket >= brackets.size() || brackets[scopes.back().bracket].pos != scopes.back().pos))
      scopes.pop_back();
    if (scopes.empty() || scopes.back().bracket != index) {
      std::uint32_t lower = br.delim_bottom == kNil ? 0 : br.delim_bottom + 1;
      Scope& fresh = scopes.emplace_back(Scope { index, br.pos, br.delim_bottom, lower });
      fresh.bottoms.fill(br.delim_bottom);
    }
    Scope& scope = scopes.back();
    std::uint32_t to = settled_delims(scope.done, scanned_to);
    while (to > scope.done) {
      tail_unlinked = false;
      std::uint32_t stop = match_emphasis(scope.floor, scope.bottoms, scope.done, to, &scope);
      // Compacted even when a closer waits at once, since it may have matched
      // part of its run: afterwards only the record right above the floor
      // points at it, which is what taking the floor out of the stack
      // (unlink_delim) later relies on.
      std::uint32_t lower = scope.floor == kNil ? 0 : scope.floor + 1;
      std::uint32_t done = compact_delims(lower, scope.done, stop, &scope.bottoms);
      to -= stop - done;  // the records from `stop` on moved down to `done`
      scope.done = done;
      if (done == to) break;
      // The closer now at `done` waits for the bracket.
      scope.floor = done;
      scope.done = done + 1;
      scope.bottoms.fill(done);
    }
  }

  // Drops the records that matching [base, to) left out of the stack
  // (matched, between a matched pair, closers that can never open), moving
  // the live ones and the unmatched rest down, but none below `lower`;
  // `bottoms` (search limits pointing into the moved part) follow their
  // records, to the last live record at or below them. Records below `base`
  // were compacted before: only the dead ones at their top are reclaimed.
  // Gives where the records after `to` start now.
  std::uint32_t compact_delims(std::uint32_t lower, std::uint32_t base, std::uint32_t to,
                               std::array<std::uint32_t, 16>* bottoms) {
    auto size = static_cast<std::uint32_t>(delims.size());
    std::uint32_t head = to < size ? delims[to].prev : tail_unlinked ? delims[to - 1].prev : to - 1;
    // Reverse the live records at or above base into a forward list
    // (through `prev`), so they can be moved down in order.
    std::uint32_t next = kNil;
    std::uint32_t at = head;
    while (at != kNil && at >= base) {
      std::uint32_t below = delims[at].prev;
      delims[at].prev = next;
      next = at;
      at = below;
    }
    // `at` is the highest live record below base, or kNil.
    std::uint32_t dst = std::max(at == kNil ? 0 : at + 1, lower);
    forget_openers_from(dst);
    std::array<std::uint32_t, 16> old_bottoms {};
    if (bottoms) {
      old_bottoms = *bottoms;
      for (std::uint32_t& b : *bottoms)
        if (b != kNil && (at == kNil || b > at)) b = at;
    }
    std::uint32_t last = at;
    for (std::uint32_t from = next; from != kNil;) {
      Delim d = delims[from];
      std::uint32_t following = d.prev;
      d.prev = last;
      delims[dst] = d;
      if (bottoms) {
        for (std::size_t slot = 0; slot < old_bottoms.size(); ++slot)
          if (old_bottoms[slot] != kNil && old_bottoms[slot] >= from && old_bottoms[slot] >= base)
            (*bottoms)[slot] = dst;
      }
      last = dst++;
      from = following;
    }
    std::uint32_t done = dst;
    for (std::uint32_t i = to; i < size; ++i) {
      Delim d = delims[i];
      d.prev = last;
      delims[dst] = d;
      last = dst++;
    }
    delims.truncate(dst);
    return done;
  }

  // ---- scanning ----------------------------------------------------------

  char32_t char_before(std::size_t pos) const {
    if (pos == 0) return U'\n';
    auto c = static_cast<unsigned char>(buf[pos - 1]);
    if (c < 0x80) return c;
    char32_t before = 0;
    xstd::string_utf::decode_char_before(buf, pos, before);
    return before;
  }
  char32_t char_at(std::size_t pos) const {
    if (pos >= buf.size()) return U'\n';
    auto c = static_cast<unsigned char>(buf[pos]);
    if (c < 0x80) return c;
    char32_t at = 0;
    xstd::string_utf::decode_char(buf, pos, at);
    return at;
  }

  // Whitespace and punctuation of the ASCII range, the usual neighbours of
  // a delimiter run, by table.
  enum : std::uint8_t { kSpace = 1, kPunct = 2 };
  static constexpr std::array<std::uint8_t, 128> kAsciiClass = [] {
    std::array<std::uint8_t, 128> table {};
    for (unsigned c = 0; c < 128; ++c) {
      bool space = c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
      table[c] = static_cast<std::uint8_t>((space ? kSpace : 0) |
                                           (is_ascii_punctuation(static_cast<unsigned char>(c)) ? kPunct : 0));
    }
    return table;
  }();
  static std::uint8_t char_class(char32_t cp) {
    if (cp < 0x80) return kAsciiClass[cp];
    return static_cast<std::uint8_t>((is_unicode_whitespace(cp) ? kSpace : 0) | (is_unicode_punctuation(cp) ? kPunct : 0));
  }

  void scan_delims(std::size_t pos, std::size_t run, bool& can_open, bool& can_close, char c) {
    char32_t before = char_before(pos);
    char32_t after = char_at(pos + run);
    std::uint8_t before_class = char_class(before);
    std::uint8_t after_class = char_class(after);
    bool before_ws = before_class & kSpace;
    bool after_ws = after_class & kSpace;
    bool before_punct = before_class & kPunct;
    bool after_punct = after_class & kPunct;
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
    // Most spans close at the next backtick run: try it before building the
    // index. A miss costs one look ahead per opener, then the index answers.
    if (!ticks_built) {
      std::size_t next = buf.find('`', from);
      if (next == npos) return npos;
      std::size_t j = next;
      while (j < buf.size() && buf[j] == '`') ++j;
      if (j - next == len) return next;
    }
    if (!ticks_built) {
      ticks_built = true;
      for (std::size_t i = 0; i < buf.size();) {
        std::size_t found = buf.find('`', i);
        if (found == npos) break;
        std::size_t j = found;
        while (j < buf.size() && buf[j] == '`') ++j;
        ticks.push_back(Tick { static_cast<std::uint32_t>(j - found), static_cast<std::uint32_t>(found) });
        i = j;
      }
      if (Tick* flat = ticks.flat()) std::sort(flat, flat + ticks.size());
      else std::sort(ticks.begin(), ticks.end());
    }
    auto it = std::lower_bound(ticks.begin(), ticks.end(), Tick { len, from });
    if (it == ticks.end() || it->len != len) return npos;
    return it->pos;
  }

  // Whether the "$" run starting at `q` closes a span opened by `run` dollars.
  bool closes_math(std::size_t q, std::size_t run) const {
    std::size_t j = q;
    while (j < buf.size() && buf[j] == '$') ++j;
    bool escaped = q > 0 && buf[q - 1] == '\\';
    if (escaped || j - q != run) return false;
    if (run == 2) return true;
    return q > 0 && !is_unicode_whitespace(char_before(q)) && !(j < buf.size() && is_ascii_digit(buf[j]));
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
    if (!math_built) {
      // The next "$" run usually closes the span: try it before building the
      // closer lists for the whole content.
      std::size_t q = buf.find('$', pos + run + (run == 2 ? 1 : 0));
      if (q == npos) return pos + (run == 2 ? run : 1);
      if (run == 1 && is_unicode_whitespace(char_at(pos + 1))) return pos + 1;
      if (closes_math(q, run)) {
        std::size_t end = q + run;
        add_mark(run == 2 ? MarkKind::DisplayMath : MarkKind::InlineMath, pos, end);
        text_start = end;
        return end;
      }
      build_math_closers();
    }
    if (run == 2) {
      auto it = std::lower_bound(display_closers.begin(), display_closers.end(), static_cast<std::uint32_t>(pos + 3));
      if (it == display_closers.end()) return pos + run;
      add_mark(MarkKind::DisplayMath, pos, *it + 2);
      text_start = *it + 2;
      return text_start;
    }
    if (pos + 1 >= buf.size() || is_unicode_whitespace(char_at(pos + 1))) return pos + 1;
    auto it = std::lower_bound(inline_closers.begin(), inline_closers.end(), static_cast<std::uint32_t>(pos + 2));
    if (it == inline_closers.end()) return pos + 1;
    add_mark(MarkKind::InlineMath, pos, *it + 1);
    text_start = *it + 1;
    return text_start;
  }

  std::size_t handle_backticks(std::size_t pos) {
    std::size_t run = 0;
    while (pos + run < buf.size() && buf[pos + run] == '`') ++run;
    std::size_t close = find_code_closer(static_cast<std::uint32_t>(pos + run), static_cast<std::uint32_t>(run));
    if (close == npos) return pos + run;
    add_mark(MarkKind::Code, pos, close + run, static_cast<std::uint8_t>(std::min<std::size_t>(run, 255)));
    text_start = close + run;
    return text_start;
  }

  // A code span's text: line feeds read as spaces, one space stripped from
  // each side when both have one, and in a table cell "\|" as "|".
  std::string_view code_text(const Mark& m) {
    std::uint32_t run = m.small;
    if (run == 255)
      while (buf[m.cs + run] == '`') ++run;
    std::uint32_t cs = m.cs + run;
    std::uint32_t ce = m.ce - run;
    std::string_view content = buf.substr(cs, ce - cs);
    bool has_newline = content.find('\n') != std::string_view::npos;
    bool strip = content.size() >= 2 && (content.front() == ' ' || content.front() == '\n') &&
                 (content.back() == ' ' || content.back() == '\n') &&
                 content.find_first_not_of(" \n") != std::string_view::npos;
    if (strip) {
      ++cs;
      --ce;
    }
    std::string_view inner = buf.substr(cs, ce - cs);
    bool pipe = table_cell && inner.find("\\|") != std::string_view::npos;
    if (!has_newline && !pipe) return stable_view(cs, ce);
    scratch.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
      char c = inner[i];
      if (c == '\n') c = ' ';
      else if (pipe && c == '\\' && i + 1 < inner.size() && inner[i + 1] == '|') continue;
      scratch.push_back(c);
    }
    return out.store(scratch);
  }

  std::size_t handle_emphasis_run(std::size_t pos, char c) {
    std::size_t run = 0;
    while (pos + run < buf.size() && buf[pos + run] == c) ++run;
    if (c == '~' && run > 2) return pos + run;
    bool can_open = false, can_close = false;
    scan_delims(pos, run, can_open, can_close, c);
    text_start = pos + run;
    if (can_open || can_close) {
      push_delim(pos, c, static_cast<std::uint32_t>(run), can_open, can_close);
      maybe_flush(text_start);
    }
    return text_start;
  }

  [[gnu::always_inline]] std::size_t handle_quote(std::size_t pos, char c) {
    bool can_open = false, can_close = false;
    scan_delims(pos, 1, can_open, can_close, c);
    std::uint8_t small = c == '\'' ? RightSingle : (can_close ? RightDouble : LeftDouble);
    // Only an opener's text can change later: any other quote joins a run
    // of them when its text is the closing quote.
    bool settled = !can_open && small == (c == '\'' ? RightSingle : RightDouble);
    if (settled && quote_run_open && marks.back().ce == pos) {
      marks.back().ce = static_cast<std::uint32_t>(pos + 1);
      marks.back().kind = MarkKind::QuoteRun;
    } else {
      add_mark(MarkKind::Replacement, pos, pos + 1, small);
      quote_run_open = settled;
    }
    if (can_open || can_close) {
      push_delim(pos, c, 1, can_open, can_close);
      delims.back().len = static_cast<std::uint32_t>(marks.size() - 1);
      maybe_flush(pos + 1);
    }
    text_start = pos + 1;
    return text_start;
  }

  std::size_t handle_dashes(std::size_t pos) {
    std::size_t run = 0;
    while (pos + run < buf.size() && buf[pos + run] == '-') ++run;
    if (run < 2) return pos + 1;
    std::size_t ems = 0, ens = 0;
    if (run % 3 == 0) ems = run / 3;
    else if (run % 2 == 0) ens = run / 2;
    else if (run % 3 == 2) { ems = (run - 2) / 3; ens = 1; }
    else { ems = (run - 4) / 3; ens = 2; }
    std::size_t p = pos;
    for (std::size_t i = 0; i < ems; ++i, p += 3) add_mark(MarkKind::Replacement, p, p + 3, EmDash);
    for (std::size_t i = 0; i < ens; ++i, p += 2) add_mark(MarkKind::Replacement, p, p + 2, EnDash);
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
        add_mark(MarkKind::FootnoteRef, pos, p + 1);
        text_start = p + 1;
        return text_start;
      }
    }
    std::size_t width = image ? 2 : 1;
    Bracket& b = brackets.emplace_back();
    b.image = image ? 1 : 0;
    b.delim_bottom = delims.empty() ? kNil : static_cast<std::uint32_t>(delims.size() - 1);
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
    LinkRecord found;
    std::size_t n = buf.size();
    if (after < n && buf[after] == '(') {
      std::size_t i = skip_spaces_one_newline(buf, after + 1);
      std::size_t ds = i, de = i, dend = i;
      bool ok = true;
      bool escapes = false;
      if (i < n && buf[i] != ')') {
        dend = scan_link_destination(buf, i, ds, de, &escapes);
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
          if (keep_link_text(ds, de, escapes, found.dest_at, found.dest_len)) found.flags |= LinkRecord::kDestDecoded;
          if (has_title && keep_link_text(ts, te, true, found.title_at, found.title_len)) {
            found.flags |= LinkRecord::kTitleDecoded;
          }
        }
      }
    }
    if (end == npos && !tree.references.empty()) {
      std::size_t content_start = br.pos + (br.image ? 2u : 1u);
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
          found.set_definition(&it->second);
          found.title_at = static_cast<std::uint32_t>(ref_label.data() - buf.data());
          found.title_len = static_cast<std::uint32_t>(ref_label.size());
        }
      }
    }
    if (end == npos) {
      pop_bracket();
      return pos + 1;
    }
    // Bare links do not form in a link's text or an image's description.
    while (!bare_in_brackets.empty() && marks[bare_in_brackets.back()].cs > br.pos) {
      marks[bare_in_brackets.back()].kind = MarkKind::Unlinked;
      bare_in_brackets.pop_back();
    }
    LinkRecord& link = add_link(type, br.pos, end);
    link.dest_at = found.dest_at;
    link.dest_len = found.dest_len;
    link.title_at = found.title_at;
    link.title_len = found.title_len;
    link.flags = found.flags | (br.image ? LinkRecord::kImage : 0);
    opens.push_back(Edge { br.pos, static_cast<std::uint32_t>(links.size() - 1),
                           br.image ? TagKind::Image : TagKind::Link, static_cast<std::uint8_t>(br.image ? 2 : 1) });
    add_mark(MarkKind::LinkClose, pos, end);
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
      add_autolink(pos, end, email ? LinkType::Email : LinkType::Autolink, pos + 1, end - 1);
      // Links do not contain links: the brackets open around it can no
      // longer become links (images still can).
      link_floor = brackets.size();
      text_start = end;
      return end;
    }
    end = scan_inline_html(buf, pos, html_memo);
    if (end == npos) return pos + 1;
    add_mark(MarkKind::Html, pos, end);
    text_start = end;
    return end;
  }

  // An autolink over [start, end) whose destination is the content's
  // [dest_start, dest_end), or with `www`, that with "http://" before it.
  void add_autolink(std::size_t start, std::size_t end, LinkType type, std::size_t dest_start, std::size_t dest_end,
                    bool www = false) {
    LinkRecord& link = add_link(type, start, end);
    link.dest_at = static_cast<std::uint32_t>(dest_start);
    link.dest_len = static_cast<std::uint32_t>(dest_end - dest_start);
    if (www) link.flags = LinkRecord::kWww;
    add_mark(MarkKind::Autolink, start, end);
  }

  // How far back the local part of an address ending before `at` may reach:
  // over the plain text and the "_" runs, which were taken as delimiter runs
  // first and turn out to be part of an address only here. Walks back only
  // over the bytes that may form a local part, which lie after the previous
  // "@", so the walks stay linear in total.
  std::size_t email_floor(std::size_t at) const {
    std::size_t s = at;
    while (s > 0 && is_email_local_char(buf[s - 1])) --s;
    if (!marks.empty() && marks.back().ce > s) s = marks.back().ce;
    return s;
  }

  // Drops the delimiter runs from `pos` on, so that a link found there can
  // take their bytes.
  void take_back(std::size_t pos) {
    while (!delims.empty() && delims.back().pos >= pos) delims.pop_back();
    forget_openers_from(static_cast<std::uint32_t>(delims.size()));
    text_start = pos;
  }

  // Bare links (www., scheme://, user@host) when extended autolinks are on.
  std::size_t handle_bare_link(std::size_t pos, char c) {
    BareLink link;
    // Inside an open bracket a www. or scheme link, whose path runs to the
    // next blank, would swallow the bracket's closer: none starts there.
    // An address ends at its domain; one in a link's text is turned back to
    // text when the link forms.
    if (c != '@' && !brackets.empty()) return pos + 1;
    if (c == 'w') {
      if (!(pos == 0 || is_autolink_boundary(buf[pos - 1]))) return pos + 1;
      link = match_www(buf, pos);
    } else if (c == ':') {
      link = match_scheme(buf, pos, text_start);
    } else {
      link = match_email(buf, pos, email_floor(pos));
    }
    if (!link.found) return pos + 1;
    if (link.closer != npos) {
      // Underscores before the address then open that emphasis instead.
      while (link.start < pos && buf[link.start] == '_') ++link.start;
      if (link.start == pos) return pos + 1;
    }
    if (link.start < text_start) take_back(link.start);
    add_autolink(link.start, link.end, link.email ? LinkType::Email : LinkType::Autolink, link.start, link.end, link.www);
    const auto mark = static_cast<std::uint32_t>(marks.size() - 1);
    if (!brackets.empty()) bare_in_brackets.push_back(mark);
    if (link.closer != npos) needs_closer.emplace_back(mark, static_cast<std::uint32_t>(link.closer));
    text_start = link.end;
    return link.end;
  }

  // ---- driver ------------------------------------------------------------

  void scan() {
    std::size_t n = buf.size();
    std::size_t pos = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(buf.data());
    const bool* table = special.data();
    std::size_t readable = single_piece ? src.size() - single.start : n;
    while (pos < n) {
      if (!table[data[pos]]) {
        pos = skip_text(data, pos, n, readable);
        if (pos >= n) break;
      }
      unsigned char c = data[pos];
      switch (c) {
        case '\n': {
          std::size_t spaces = 0;
          while (pos - spaces > text_start && buf[pos - spaces - 1] == ' ') ++spaces;
          std::size_t next = pos + 1;
          while (next < n && (buf[next] == ' ' || buf[next] == '\t')) ++next;
          if (spaces >= 2) add_mark(MarkKind::HardBreak, pos - spaces, next);
          text_start = pos = next;
          break;
        }
        case '\\':
          if (pos + 1 < n && buf[pos + 1] == '\n') {
            std::size_t next = pos + 2;
            while (next < n && (buf[next] == ' ' || buf[next] == '\t')) ++next;
            add_mark(MarkKind::HardBreak, pos, next);
            text_start = pos = next;
          } else if (table_cell && pos + 2 < n && buf[pos + 1] == '\\' && buf[pos + 2] == '|') {
            // In a cell the backslash before a pipe only kept the row
            // from splitting there and is dropped first: the one before
            // it then escapes the pipe.
            add_mark(MarkKind::Skip, pos, pos + 2);
            text_start = pos + 2;
            pos += 3;
          } else if (pos + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(buf[pos + 1]))) {
            add_mark(MarkKind::Skip, pos, pos + 1);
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
            add_mark(MarkKind::Entity, pos, end);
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
            add_mark(MarkKind::Replacement, pos, pos + 3, Ellipsis);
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
          text_start = pos;
          pos = handle_close_bracket(pos);
          break;
        case '<': pos = handle_angle(pos); break;
        case 0: {
          std::size_t end = pos + 1;
          while (end < n && buf[end] == '\0') ++end;
          add_mark(MarkKind::Replacement, pos, end, Fffd);
          text_start = pos = end;
          break;
        }
        case 'w':
        case ':':
        case '@': pos = handle_bare_link(pos, static_cast<char>(c)); break;
        default: ++pos; break;
      }
    }
  }

  // ---- emission ----------------------------------------------------------

  static bool by_pos(const Edge& a, const Edge& b) { return a.pos < b.pos; }

  static void sort_edges(Chunked<Edge>& edges) {
    if (Edge* flat = edges.flat()) {
      if (!std::is_sorted(flat, flat + edges.size(), by_pos)) std::sort(flat, flat + edges.size(), by_pos);
    } else if (!std::is_sorted(edges.begin(), edges.end(), by_pos)) {
      std::sort(edges.begin(), edges.end(), by_pos);
    }
  }

  void start_emitting() {
    sort_edges(opens);
    emitting = true;
  }

  void push(std::vector<Event>& events, EventKind kind, const Tag* tag, Range range, std::string_view text = {}) {
    events.push_back(Event { kind, false, tag, range, text });
  }

  void emit_text(std::vector<Event>& events, std::uint32_t a, std::uint32_t b) {
    Range range = to_src_range(a, b);
    push(events, EventKind::Text, nullptr, range, std::string_view(src.data() + range.start, range.size()));
  }

  // A bare link's text, which may hold a NUL (read as U+FFFD).
  void emit_link_text(std::vector<Event>& events, std::uint32_t a, std::uint32_t b) {
    Range range = to_src_range(a, b);
    push(events, EventKind::Text, nullptr, range, out.replace_nul(std::string_view(src.data() + range.start, range.size())));
  }

  std::string_view mark_text(const Mark& m) {
    switch (m.kind) {
      case MarkKind::Entity:
        scratch.clear();
        scan_entity(buf, m.cs, scratch);
        return out.store(scratch);
      case MarkKind::Code: return code_text(m);
      case MarkKind::InlineMath: return stable_view(m.cs + 1, m.ce - 1);
      case MarkKind::DisplayMath: return stable_view(m.cs + 2, m.ce - 2);
      case MarkKind::Html: return stable_view(m.cs, m.ce);
      case MarkKind::FootnoteRef: return stable_view(m.cs + 2, m.ce - 1);
      default: return {};
    }
  }

  // Writes the events of mark `m` (just taken from the marks); gives where
  // the text goes on.
  std::uint32_t emit_mark(std::vector<Event>& events, Mark& m) {
    switch (m.kind) {
      case MarkKind::QuoteRun: return emit_run_quote(events, m);
      case MarkKind::Skip: break;
      case MarkKind::Replacement:
        if (m.small == Fffd && m.ce - m.cs > 1) {
          std::string text;
          for (std::uint32_t i = m.cs; i < m.ce; ++i) text += kReplacements[Fffd];
          push(events, EventKind::Text, nullptr, to_src_range(m.cs, m.ce), out.store(text));
        } else {
          push(events, EventKind::Text, nullptr, to_src_range(m.cs, m.ce), kReplacements[m.small]);
        }
        break;
      case MarkKind::Entity: push(events, EventKind::Text, nullptr, to_src_range(m.cs, m.ce), mark_text(m)); break;
      case MarkKind::Code:
      case MarkKind::InlineMath:
      case MarkKind::DisplayMath:
      case MarkKind::Html:
      case MarkKind::FootnoteRef: {
        EventKind kind = m.kind == MarkKind::Code          ? EventKind::Code
                         : m.kind == MarkKind::InlineMath  ? EventKind::InlineMath
                         : m.kind == MarkKind::DisplayMath ? EventKind::DisplayMath
                         : m.kind == MarkKind::Html        ? EventKind::InlineHtml
                                                           : EventKind::FootnoteReference;
        push(events, kind, nullptr, to_src_range(m.cs, m.ce), out.replace_nul(mark_text(m)));
        break;
      }
      case MarkKind::HardBreak: {
        auto lf = static_cast<std::uint32_t>(
            static_cast<const char*>(std::memchr(buf.data() + m.cs, '\n', m.ce - m.cs)) - buf.data());
        push(events, EventKind::HardBreak, nullptr, to_src_range(m.cs, lf + 1));
        break;
      }
      case MarkKind::Autolink: {
        detail::EventsBuilder::ReusableTag tag = link_tag(links[link_mark_at++]);
        Range range = to_src_range(m.cs, m.ce);
        push(events, EventKind::Start, tag.tag, range);
        if (buf[m.cs] != '<') emit_link_text(events, m.cs, m.ce);
        else emit_text(events, m.cs + 1, m.ce - 1);
        push(events, EventKind::End, tag.tag, range);
        out.reusable_tag_done(tag.id);
        break;
      }
      case MarkKind::Unlinked:
        ++link_mark_at;
        emit_link_text(events, m.cs, m.ce);
        break;
      case MarkKind::LinkClose: {
        const LinkRecord& link = links[link_mark_at++];
        detail::EventsBuilder::ReusableTag tag = open_link_tags.back();
        open_link_tags.pop_back();
        push(events, EventKind::End, tag.tag, to_src_range(link.start, link.end));
        out.reusable_tag_done(tag.id);
        break;
      }
    }
    return m.ce;
  }

  void emit_open(std::vector<Event>& events, const Edge& e) {
    if (e.kind == TagKind::Link || e.kind == TagKind::Image) {
      const LinkRecord& link = links[e.aux];
      detail::EventsBuilder::ReusableTag tag = link_tag(link);
      open_link_tags.push_back(tag);
      push(events, EventKind::Start, tag.tag, to_src_range(link.start, link.end));
    } else {
      push(events, EventKind::Start, &plain_tags[static_cast<std::size_t>(e.kind)], to_src_range(e.pos, e.aux));
    }
  }

  // The text [a, b) up to its first line feed, if it has one, and the soft
  // break there: the blanks around it belong to neither line. Moves the text
  // cursor past them.
  bool emit_soft_break(std::vector<Event>& events, std::uint32_t a, std::uint32_t b) {
    // The text cursor only moves on, so each line feed is looked for once.
    if (!lf_known || lf_at < a) {
      const void* found = std::memchr(buf.data() + a, '\n', buf.size() - a);
      lf_at = found ? static_cast<std::uint32_t>(static_cast<const char*>(found) - buf.data())
                    : static_cast<std::uint32_t>(buf.size());
      lf_known = true;
    }
    if (lf_at >= b) return false;
    std::uint32_t lf = lf_at;
    std::uint32_t text_end = lf > a && buf[lf - 1] == ' ' ? lf - 1 : lf;
    if (a < text_end) emit_text(events, a, text_end);
    push(events, EventKind::SoftBreak, nullptr, to_src_range(lf, lf + 1));
    std::uint32_t next = lf + 1;
    while (next < b && (buf[next] == ' ' || buf[next] == '\t')) ++next;
    text_at = next;
    return true;
  }

  // The next quote of a run, one event each as for single quote marks: the
  // run stays the next mark until its last quote is out.
  [[gnu::noinline]] std::uint32_t emit_run_quote(std::vector<Event>& events, Mark& run) {
    push(events, EventKind::Text, nullptr, to_src_range(run.cs, run.cs + 1),
         kReplacements[buf[run.cs] == '\'' ? RightSingle : RightDouble]);
    if (++run.cs < run.ce) --mark_at;
    return run.cs;
  }

  // Appends the next events, about `budget` of them; false once all are out.
  bool emit(std::size_t budget) {
    std::vector<Event>& events = out.list();
    auto n = static_cast<std::uint32_t>(buf.size());
    auto open_pos = [&] { return open_at < opens.size() ? opens[open_at].pos : n; };
    auto close_pos = [&] {
      if (open_elements.empty()) return n;
      const Edge& inner = opens[open_elements.back()];
      return inner.aux - inner.use;
    };
    // The positions of the next mark, element start and element end.
    std::uint32_t next_mark = mark_at < marks.size() ? marks[mark_at].cs : n;
    std::uint32_t next_open = open_pos();
    std::uint32_t next_close = close_pos();
    // Each round writes at most four events.
    for (std::size_t round = 0; round < budget; round += 4) {
      std::uint32_t next = std::min({ next_mark, next_open, next_close });
      if (text_at < next) {
        if ((!lf_known || lf_at < next) && emit_soft_break(events, text_at, next)) continue;
        emit_text(events, text_at, next);
      }
      if (next == n) {
        text_at = n;
        return false;
      }
      if (next == next_mark) {
        text_at = emit_mark(events, marks[mark_at++]);
        next_mark = mark_at < marks.size() ? marks[mark_at].cs : n;
      } else if (next == next_open) {
        const Edge& e = opens[open_at];
        emit_open(events, e);
        if (e.kind != TagKind::Link && e.kind != TagKind::Image) {
          open_elements.push_back(static_cast<std::uint32_t>(open_at));
          next_close = e.aux - e.use;
        }
        ++open_at;
        next_open = open_pos();
        text_at = e.pos + e.use;
      } else {
        const Edge& e = opens[open_elements.back()];
        open_elements.pop_back();
        push(events, EventKind::End, &plain_tags[static_cast<std::size_t>(e.kind)], to_src_range(e.pos, e.aux));
        text_at = e.aux;
        next_close = close_pos();
      }
    }
    return true;
  }
};

InlineParser::InlineParser(std::string_view source, const Options& options, const xblock::Tree& tree,
                           detail::EventsBuilder& builder)
    : m_state(std::make_unique<State>(source, options, tree, builder)) {}

InlineParser::~InlineParser() = default;

bool InlineParser::parse(Segment* segments, std::size_t count, bool table_cell) {
  State& s = *m_state;
  s.reset();
  if (count == 0) return false;
  s.table_cell = table_cell;
  s.build_buffer(segments, count);
  if (s.buf.empty()) return false;
  s.scan();
  s.finish_emphasis();
  s.start_emitting();
  return true;
}

bool InlineParser::emit(std::size_t budget) {
  State& s = *m_state;
  if (!s.emitting) return false;
  if (s.emit(budget)) return true;
  s.emitting = false;
  return false;
}

}  // namespace markdown::xinline
