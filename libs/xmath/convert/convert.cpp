/*
 * Converts a LaTeX formula to the math markup by recursive descent in a single pass, with no
 * syntax tree in between. The lexer makes tokens on demand from the source view and the shared
 * position; sequences collect pieces of markup until a stopping token, and atoms, scripts,
 * commands, text and environments call back into sequences for their nested parts. Every piece
 * carries a flag that tells later steps whether it must be wrapped before a script attaches to it.
 * The length and the UTF-8 are checked before the converter starts. Errors travel up as results
 * with a byte offset into the source, and a shared depth counter bounds the recursion.
 */
#include "xmath/convert/convert.h"

#include <charconv>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "xmath/convert/command_table.h"
#include "xmath/convert/tex_length.h"
#include "xmath/eval/math_class.h"
#include "xstd/stack_guard.h"
#include "xstd/string_utf.h"

namespace xmath::convert {

namespace {

// One unit of output. A primary is a single markup item that scripts attach
// to and that passes as an argument unchanged.
struct Piece {
  // Finished markup, already escaped; join puts a space between it and the next piece.
  std::string text;
  // False for text with scripts, for bare alignment marks and for glued text: as_primary and
  // as_script wrap such a piece, or the script would bind to its last part only.
  bool primary { true };
  // Set on a row break outside of cells, so that sequence can tell trailing breaks from content
  // and drop them.
  bool linebreak { false };
};
using Pieces = std::vector<Piece>;

// Newline is the LaTeX row break of two backslashes, not a line feed, which counts as a blank.
enum class Tok : std::uint8_t { End, Char, Command, Open, Close, Sub, Sup, Align, Newline, Prime, Tilde, Dollar, Hash };

// The text is a view into the source; for a command it lacks the backslash. The offset points past
// skipped blanks and comments, which makes it fit for messages, and end is where the next token's
// search begins.
struct Token {
  Tok type { Tok::End };
  std::string_view text;
  std::size_t offset { 0 };
  std::size_t end { 0 };
};

// What ends a sequence besides the end of the formula.
struct Stops {
  // A flag that is off turns its token into an error or into ordinary content, so a nested group
  // starts with fresh flags and cannot end its parent's construct.
  bool brace { false };
  bool bracket { false };
  bool right { false };
  bool cells { false };
  bool dollar { false };
};

// Who takes the stopping token differs: brace, bracket, dollar, align and row tokens are consumed
// before the return, while `\right` and `\end` stay in the source for the caller to take. End can
// come back whatever the flags, so a caller that needs a closing token must check for it.
enum class Stop : std::uint8_t { End, Brace, Bracket, Right, Align, Row, EndEnv, Dollar };

// ASCII only, so a command name ends at the first digit, accented letter or other character.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The parameter is unsigned because bytes of multi-byte characters would be negative in a signed
// char and pass as blanks.
bool is_blank(unsigned char c) { return c <= 0x20 || c == 0x7f; }

// The space keeps neighbours apart: without it the pieces `a` and `b` would read as the one name
// `ab`.
std::string join(const Pieces& pieces) {
  std::string out;
  for (const Piece& p : pieces) {
    if (!out.empty()) out += ' ';
    out += p.text;
  }
  return out;
}

// An empty argument becomes the zero-width space, so that the call around it keeps its number of
// arguments.
std::string as_arg(const Pieces& pieces) { return pieces.empty() ? "zws" : join(pieces); }

// For the base of a script. A single primary piece stays as it is; `{x^2}^3` has the non-primary
// base `x^2` and gives `textmath(x^2)^3`.
std::string as_primary(const Pieces& pieces) {
  if (pieces.empty()) return "zws";
  if (pieces.size() == 1 && pieces[0].primary) return pieces[0].text;
  return "textmath(" + join(pieces) + ")";
}

// Parentheses group a script without being printed: `x^{2n}` has the pieces `2` and `n` and gives
// `x^(2 n)`. An empty script gives `()`.
std::string as_script(const Pieces& pieces) {
  if (pieces.size() == 1 && pieces[0].primary) return pieces[0].text;
  return "(" + join(pieces) + ")";
}

// Fills the "{}" holes of a template in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  // Only the pattern is scanned, never the inserted text, so a "{}" inside an argument stays
  // untouched. Holes left over once the arguments run out are copied as they are.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.substr(i, 2) == "{}" && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// A markup string literal of `text`.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Quotes and backslashes are the two characters that would end the literal early or start an
    // escape.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A character as a math atom: markup characters escaped.
std::string char_markup(std::string_view c) {
  // Commas and semicolons matter most here: the calls built below separate arguments and matrix
  // rows with them, so a bare one from the formula would split a cell. Multi-byte characters have
  // no meaning in the markup syntax and pass through.
  if (c.size() == 1) {
    switch (c[0]) {
      case '(':
      case ')':
      case '[':
      case ']':
      case '{':
      case '}':
      case ',':
      case ';':
      case ':':
      case '/':
      case '"':
      case '`':
      case '@':
      case '\\':
      case '_':
      case '^':
      case '&':
      case '#':
      case '$':
      case '\'':
      case '~': return "\\" + std::string(c);
      default: break;
    }
  }
  return std::string(c);
}

// A delimiter for `lr`: the null delimiter is the zero-width space.
std::string delimiter_markup(std::string_view raw) { return raw.empty() ? "zws" : char_markup(raw); }

// Holds the position for one formula. Methods that read move m_pos forward past what they
// consumed, and append their result to the caller's pieces; on an error the pieces are abandoned,
// so nothing is rolled back.
class Converter {
 public:
  explicit Converter(std::string_view source) : m_src(source) {}

  xstd::Result<std::string> run() {
    Pieces out;
    // With all flags off the sequence can only come back at the end of the source, so its stop
    // needs no check.
    TRY(sequence(Stops {}, out));
    return join(out);
  }

 private:
  // --- Errors and nesting ---------------------------------------------------------
  static xstd::Error fail(std::string_view message, std::size_t offset) {
    return xstd::Error(fmt::format("{} at offset {}", message, offset));
  }
  // Undoes the increment made just before it when the scope ends, which covers the early returns
  // of TRY as well. The increment and the guard must stay together.
  struct Level {
    int& depth;
    ~Level() { --depth; }
  };
  xstd::Result<void> check_depth(std::size_t offset) const {
    // Exactly kMaxDepth levels are accepted. The count is of recursive steps rather than braces: a
    // braced argument of a command adds three, one each in atom_here, argument and sequence.
    if (m_depth > kMaxDepth) return fail(fmt::format("formula nests deeper than {} levels", kMaxDepth), offset);
    return {};
  }

  // --- Tokens -----------------------------------------------------------------------
  std::size_t skip_blank(std::size_t pos) const {
    while (pos < m_src.size()) {
      unsigned char c = static_cast<unsigned char>(m_src[pos]);
      // A comment runs up to its line feed, which the next turn of the loop skips as a blank.
      if (c == '%') {
        while (pos < m_src.size() && m_src[pos] != '\n') ++pos;
      } else if (is_blank(c)) {
        ++pos;
      } else {
        break;
      }
    }
    return pos;
  }
  std::size_t char_len(std::size_t pos) const {
    char32_t c = 0;
    return xstd::string_utf::decode_char(m_src, pos, c);
  }
  // Reads the token at a position without moving m_pos, so peek is free of side effects and take
  // only has to store the end.
  Token lex(std::size_t pos) const {
    pos = skip_blank(pos);
    Token t;
    t.offset = pos;
    if (pos >= m_src.size()) {
      t.end = pos;
      return t;
    }
    char c = m_src[pos];
    std::size_t end = pos + 1;
    switch (c) {
      case '\\': {
        if (end < m_src.size() && is_letter(m_src[end])) {
          while (end < m_src.size() && is_letter(m_src[end])) ++end;
          t.type = Tok::Command;
          t.text = m_src.substr(pos + 1, end - pos - 1);
        } else if (end < m_src.size() && m_src[end] == '\\') {
          ++end;
          t.type = Tok::Newline;
          t.text = m_src.substr(pos, 2);
        } else {
          // A control symbol such as `\,` is a single character after the backslash, taken whole
          // even if it has several bytes. A backslash that ends the source leaves the name empty.
          std::size_t n = end < m_src.size() ? char_len(end) : 0;
          t.type = Tok::Command;
          t.text = m_src.substr(end, n);
          end += n;
        }
        break;
      }
      case '{': t.type = Tok::Open; break;
      case '}': t.type = Tok::Close; break;
      case '_': t.type = Tok::Sub; break;
      case '^': t.type = Tok::Sup; break;
      case '&': t.type = Tok::Align; break;
      case '\'': t.type = Tok::Prime; break;
      case '~': t.type = Tok::Tilde; break;
      case '$': t.type = Tok::Dollar; break;
      case '#': t.type = Tok::Hash; break;
      default:
        t.type = Tok::Char;
        // Digits come one at a time, which lets `\frac12` take 1 and 2 as its two arguments;
        // atom_here joins longer numbers.
        end = pos + char_len(pos);
        t.text = m_src.substr(pos, end - pos);
        break;
    }
    // Fills in the text of the one-character tokens. A command is excluded so that a lone final
    // backslash keeps its empty name.
    if (t.text.empty() && t.type != Tok::Command) t.text = m_src.substr(pos, end - pos);
    t.end = end;
    return t;
  }
  Token peek() const { return lex(m_pos); }
  Token take() {
    Token t = lex(m_pos);
    m_pos = t.end;
    return t;
  }
  // Whether the next character (after blanks) is `c`; takes it if so.
  bool take_char(char c) {
    std::size_t pos = skip_blank(m_pos);
    if (pos < m_src.size() && m_src[pos] == c) {
      m_pos = pos + 1;
      return true;
    }
    return false;
  }
  // The raw text of a braced group (nested braces kept), trimmed.
  xstd::Result<std::string_view> raw_group(std::string_view command, std::size_t offset) {
    // The text is not tokenised: names, lengths and paths need their characters as written, so `%`
    // has no special meaning here.
    std::size_t pos = skip_blank(m_pos);
    if (pos >= m_src.size() || m_src[pos] != '{') return fail(fmt::format("\\{} is missing an argument", command), offset);
    std::size_t open = pos++;
    int depth = 0;
    while (pos < m_src.size()) {
      char c = m_src[pos];
      // An escaped brace must not count, so the backslash and the byte after it are stepped over
      // together.
      if (c == '\\' && pos + 1 < m_src.size()) {
        pos += 2;
        continue;
      }
      if (c == '{') depth++;
      // The test sees the depth before the decrement: in `{a{b}c}` the first closing brace finds 1
      // and goes on, the second finds 0 and ends the group.
      if (c == '}' && depth-- == 0) break;
      ++pos;
    }
    if (pos >= m_src.size()) return fail("unbalanced braces: { is not closed", open);
    m_pos = pos + 1;
    return xstd::string_utf::trim_white_space(m_src.substr(open + 1, pos - open - 1));
  }
  // An optional bracketed argument's raw text, skipped.
  xstd::Result<void> skip_optional(std::size_t offset) {
    std::size_t pos = skip_blank(m_pos);
    // A missing bracket is not an error, and m_pos then stays where it was, blanks included.
    if (pos >= m_src.size() || m_src[pos] != '[') return {};
    // The first closing bracket ends the argument; brackets do not nest here.
    std::size_t close = m_src.find(']', pos);
    if (close == std::string_view::npos) return fail("[ is not closed", offset);
    m_pos = close + 1;
    return {};
  }

  // --- Sequences ----------------------------------------------------------------------
  xstd::Result<Stop> sequence(const Stops& stops, Pieces& out) {
    ++m_depth;
    Level level {m_depth};
    TRY(check_depth(skip_blank(m_pos)));
    // Breaks at the end would add an empty line, so they are removed once the items are complete:
    // `a \\` gives just `a`.
    Stop stop = TRY(sequence_items(stops, out));
    while (!out.empty() && out.back().linebreak) out.pop_back();
    return stop;
  }

  // Decides on a peeked token what belongs to the sequence itself: stops, breaks, and the commands
  // that act on everything before or after them. The rest goes to item.
  xstd::Result<Stop> sequence_items(const Stops& stops, Pieces& out) {
    for (;;) {
      Token t = peek();
      switch (t.type) {
        case Tok::End: return Stop::End;
        case Tok::Close:
          if (!stops.brace) return fail("unbalanced braces: } closes nothing", t.offset);
          take();
          return Stop::Brace;
        case Tok::Dollar:
          if (!stops.dollar) return fail("unexpected $", t.offset);
          take();
          return Stop::Dollar;
        case Tok::Align:
          take();
          // Inside cells the mark separates them and yields no output; the caller records the
          // boundary. Elsewhere it is passed on as an alignment point.
          if (stops.cells) return Stop::Align;
          out.push_back({"&", false});
          continue;
        case Tok::Newline:
          take();
          // The extra row spacing of `\\[4pt]` is consumed and dropped, in cells as well as
          // outside.
          TRY(skip_optional(t.offset));
          if (stops.cells) return Stop::Row;
          out.push_back({"\\", false, true});
          continue;
        case Tok::Char:
          // Only an optional argument ends at a bracket. In other sequences `]` is an ordinary
          // character, as it is inside braces within the optional argument.
          if (t.text == "]" && stops.bracket) {
            take();
            return Stop::Bracket;
          }
          break;
        case Tok::Command: {
          if (t.text == "right") {
            if (!stops.right) return fail("\\right without \\left", t.offset);
            return Stop::Right;
          }
          if (t.text == "end") {
            if (!stops.cells) return fail("\\end without \\begin", t.offset);
            return Stop::EndEnv;
          }
          if (t.text == "middle") {
            // The flag belongs to the sequence directly inside `\left`, so a `\middle` within a
            // nested brace group is refused.
            if (!stops.right) return fail("\\middle outside \\left and \\right", t.offset);
            take();
            std::string delim = TRY(read_delimiter("middle", t.offset));
            out.push_back({"mid(" + delimiter_markup(delim) + ")", true});
            continue;
          }
          const Command* command = find_command(t.text);
          if (command && command->kind == Kind::Switch) {
            take();
            Pieces rest;
            // The rest of the group is read by a nested sequence with the same stops. That call
            // has already met the stop, so it is handed on unchanged instead of reading further. A
            // chain of switches nests one level for each.
            Stop stop = TRY(sequence(stops, rest));
            out.push_back({fill(command->markup, {as_arg(rest)}), true});
            return stop;
          }
          if (command && command->handler == Handler::Color) {
            take();
            std::string_view name = TRY(raw_group("color", t.offset));
            Pieces rest;
            Stop stop = TRY(sequence(stops, rest));
            out.push_back({"mxcolor(" + quote(name) + ", " + as_arg(rest) + ")", true});
            return stop;
          }
          if (command && command->handler == Handler::Over) {
            take();
            // An infix fraction turns what the sequence has gathered so far into the numerator and
            // the rest into the denominator: in `a+b \over c` out holds three pieces, which one
            // made piece replaces.
            Pieces den;
            Stop stop = TRY(sequence(stops, den));
            std::string made = fill(command->markup, {as_arg(out), as_arg(den)});
            out.clear();
            out.push_back({std::move(made), true});
            return stop;
          }
          break;
        }
        default: break;
      }
      TRY(item(out));
    }
  }

  // An atom with its scripts.
  xstd::Result<void> item(Pieces& out) {
    Pieces base;
    Token first = peek();
    if (first.type == Tok::Sub || first.type == Tok::Sup || first.type == Tok::Prime) {
      // A script with nothing before it needs a base in the markup, so `_1` gives `zws_1`.
      base.push_back({"zws", true});
    } else {
      TRY(atom(base));
    }
    std::optional<std::string> sub;
    std::optional<std::string> sup;
    int primes = 0;
    std::optional<bool> limits;
    for (;;) {
      Token t = peek();
      if (t.type == Tok::Prime) {
        // Primes count as superscripts, so they may come before `^` but not after it: `f'^2`
        // passes and `f^2'` fails.
        if (sup) return fail("double superscript", t.offset);
        take();
        primes++;
        continue;
      }
      if (t.type == Tok::Sub || t.type == Tok::Sup) {
        take();
        bool is_sub = t.type == Tok::Sub;
        std::optional<std::string>& slot = is_sub ? sub : sup;
        if (slot) return fail(is_sub ? "double subscript" : "double superscript", t.offset);
        Pieces arg;
        TRY(argument(arg, is_sub ? "_" : "^", t.offset, false));
        slot = as_script(arg);
        continue;
      }
      if (t.type == Tok::Command && (t.text == "limits" || t.text == "nolimits")) {
        take();
        // May stand between the scripts as well as before them; the last one wins.
        limits = t.text == "limits";
        continue;
      }
      break;
    }
    // Without scripts the pieces go on as they are, each with its own flag, and a command that
    // made several keeps them apart.
    if (!sub && !sup && primes == 0 && !limits) {
      for (Piece& p : base) out.push_back(std::move(p));
      return {};
    }
    // The parts are written in a fixed order, whatever the source order: base, primes, subscript,
    // superscript. Thus `x^2_1` gives `x_1^2`.
    std::string text = as_primary(base);
    if (limits) text = (*limits ? "limits(" : "scripts(") + text + ")";
    text.append(static_cast<std::size_t>(primes), '\'');
    if (sub) text += "_" + *sub;
    if (sup) text += "^" + *sup;
    // Not primary: as the base of another script it has to be wrapped first.
    out.push_back({std::move(text), false});
    return {};
  }

  // A command's mandatory argument, or a script's: a group, one character
  // or one command with its own arguments.
  xstd::Result<void> argument(Pieces& out, std::string_view what, std::size_t offset, bool command) {
    Token t = peek();
    std::string missing = command ? fmt::format("\\{} is missing an argument", what)
                                  : fmt::format("{} is missing its script", what);
    switch (t.type) {
      case Tok::Open: {
        // The braces of an argument only delimit it.
        take();
        ++m_depth;
        Level level {m_depth};
        TRY(check_depth(t.offset));
        // The pieces land directly in out, without the `textmath` wrapper and the sign handling
        // that group applies, so the caller chooses between as_arg and as_script.
        Stop stop = TRY(sequence(Stops {.brace = true}, out));
        if (stop != Stop::Brace) return fail("unbalanced braces: { is not closed", t.offset);
        return {};
      }
      case Tok::Char:
        // A closing bracket is refused so that a command without its argument inside `[...]` does
        // not swallow the bracket that ends it.
        if (t.text == "]") return fail(missing, offset);
        take();
        out.push_back({char_markup(t.text), true});
        return {};
      case Tok::Command:
        // These close or divide an enclosing construct, so taking one as an argument would
        // unbalance it.
        if (t.text == "right" || t.text == "end" || t.text == "middle") return fail(missing, offset);
        return atom(out);
      case Tok::Tilde:
      case Tok::Prime: return atom(out);
      default: return fail(missing, offset);
    }
  }

  // Braces used as an atom, with the opening one already taken. The result is a single piece in
  // each case, so that a script after the group applies to the whole.
  xstd::Result<void> group(Pieces& out, std::size_t offset) {
    Pieces inner;
    Stop stop = TRY(sequence(Stops {.brace = true}, inner));
    if (stop != Stop::Brace) return fail("unbalanced braces: { is not closed", offset);
    if (inner.empty()) {
      out.push_back({"zws", true});
    } else if (inner.size() == 1) {
      // A lone binary, relation or punctuation sign in braces is ordinary.
      std::string_view text = inner[0].text;
      // Punctuation may arrive escaped by char_markup, and the backslash has to go before the
      // character can be classified. This makes `1{,}000` print its comma without the spacing of a
      // list.
      if (text.size() == 2 && text[0] == '\\') text.remove_prefix(1);
      char32_t c = eval::single_char(text);
      // Zero stands for text that is not a single character; it has no class to look up and counts
      // as ordinary.
      eval::MathClass cls = c ? eval::default_class(c) : eval::MathClass::Ordinary;
      bool spaced = cls == eval::MathClass::Binary || cls == eval::MathClass::Relation ||
                    cls == eval::MathClass::Punctuation;
      if (spaced && inner[0].primary) {
        out.push_back({"class(\"normal\", " + inner[0].text + ")", true});
      } else {
        out.push_back(std::move(inner[0]));
      }
    } else {
      out.push_back({"textmath(" + join(inner) + ")", true});
    }
    return {};
  }

  // Each nesting level takes several frames, the command handlers' large:
  // a deep formula goes on on a fresh stack segment before the thread's
  // own runs out.
  xstd::Result<void> atom(Pieces& out) {
    xstd::Result<void> result;
    xstd::with_enough_stack([&] { result = atom_here(out); });
    return result;
  }

  // Takes one token and converts what it starts. Sequence ends, breaks and leading scripts are
  // handled by the callers before they get here.
  xstd::Result<void> atom_here(Pieces& out) {
    ++m_depth;
    Level level {m_depth};
    Token t = take();
    TRY(check_depth(t.offset));
    switch (t.type) {
      case Tok::Open: return group(out, t.offset);
      case Tok::Char: {
        char c = t.text[0];
        if (is_digit(c)) {
          std::size_t end = t.offset + 1;
          while (end < m_src.size() && is_digit(m_src[end])) ++end;
          // The point joins the number only if a digit follows: `3.14` is one piece, while `3.`
          // gives `3` and then a separate full stop.
          if (end + 1 < m_src.size() && m_src[end] == '.' && is_digit(m_src[end + 1])) {
            end += 2;
            while (end < m_src.size() && is_digit(m_src[end])) ++end;
          }
          // The lexer took one digit only, so the position is moved past the whole number by hand.
          m_pos = end;
          out.push_back({std::string(m_src.substr(t.offset, end - t.offset)), true});
          return {};
        }
        out.push_back({char_markup(t.text), true});
        return {};
      }
      case Tok::Tilde: out.push_back({"#h(0.3333em)", true}); return {};
      case Tok::Prime: out.push_back({"′", true}); return {};
      case Tok::Command: return command(t, out);
      case Tok::Hash: return fail("unexpected #", t.offset);
      case Tok::Close: return fail("unbalanced braces: } closes nothing", t.offset);
      case Tok::Dollar: return fail("unexpected $", t.offset);
      default: return fail("unexpected end of formula", t.offset);
    }
  }

  // --- Commands -------------------------------------------------------------------------
  xstd::Result<void> command(const Token& t, Pieces& out) {
    const Command* command = find_command(t.text);
    if (!command) return fail(fmt::format("unknown command \\{}", t.text), t.offset);
    switch (command->kind) {
      case Kind::Symbol:
      case Kind::Space: out.push_back({std::string(command->markup), true}); return {};
      case Kind::Delimiter: {
        std::string text = char_markup(command->markup);
        // A bar looks the same on both sides, so these names add the side as a class for the
        // spacing to follow.
        if (t.text == "lvert" || t.text == "lVert") text = "class(\"opening\", " + text + ")";
        if (t.text == "rvert" || t.text == "rVert") text = "class(\"closing\", " + text + ")";
        out.push_back({std::move(text), true});
        return {};
      }
      case Kind::Operator:
        out.push_back({"op(" + quote(command->markup) + (command->limits ? ", limits: #true)" : ")"), true});
        return {};
      case Kind::Wrap: {
        Pieces arg;
        TRY(argument(arg, t.text, t.offset, true));
        out.push_back({fill(command->markup, {as_arg(arg)}), true});
        return {};
      }
      case Kind::TextWrap: {
        Pieces text;
        TRY(text_argument(text, t.text, t.offset));
        if (command->markup.empty()) {
          // text_argument leaves one glued piece; moving it keeps its flag, so text with math
          // inside is still wrapped before a script.
          for (Piece& p : text) out.push_back(std::move(p));
        } else {
          out.push_back({fill(command->markup, {join(text)}), true});
        }
        return {};
      }
      // sequence_items takes switches in normal position, so one arrives here only as an argument
      // itself, with no rest of a group to wrap. No piece is added, and the caller fills the gap
      // with its empty form.
      case Kind::Switch:
      case Kind::Ignored: return {};
      case Kind::Special: return special(*command, t, out);
    }
    return {};
  }

  // Handles the commands whose arguments do not fit a simple template. The arguments must be read
  // in source order, since each read moves the shared position.
  xstd::Result<void> special(const Command& command, const Token& t, Pieces& out) {
    switch (command.handler) {
      case Handler::Frac: {
        Pieces num;
        Pieces den;
        TRY(argument(num, t.text, t.offset, true));
        TRY(argument(den, t.text, t.offset, true));
        out.push_back({fill(command.markup, {as_arg(num), as_arg(den)}), true});
        return {};
      }
      case Handler::Sqrt: {
        std::optional<Pieces> index;
        if (take_char('[')) {
          index.emplace();
          Stop stop = TRY(sequence(Stops {.bracket = true}, *index));
          if (stop != Stop::Bracket) return fail("[ of \\sqrt is not closed", t.offset);
        }
        Pieces radicand;
        TRY(argument(radicand, t.text, t.offset, true));
        if (index) {
          // The index is passed between escaped brackets as the first argument: `\sqrt[3]{x}`
          // gives `mxsqrt(\[3\], x)`.
          out.push_back({"mxsqrt(\\[" + join(*index) + "\\], " + as_arg(radicand) + ")", true});
        } else {
          out.push_back({"mxsqrt(" + as_arg(radicand) + ")", true});
        }
        return {};
      }
      case Handler::Left: {
        std::string left = TRY(read_delimiter("left", t.offset));
        Pieces body;
        Stop stop = TRY(sequence(Stops {.right = true}, body));
        if (stop != Stop::Right) return fail("\\left without \\right", t.offset);
        // The sequence stopped in front of `\right`, so that token is consumed here before its
        // delimiter is read. `\left( x \right.` gives `lr(\( x zws)`.
        Token right_token = take();
        std::string right = TRY(read_delimiter("right", right_token.offset));
        std::string text = "lr(" + delimiter_markup(left);
        if (!body.empty()) text += " " + join(body);
        text += " " + delimiter_markup(right) + ")";
        out.push_back({std::move(text), true});
        return {};
      }
      case Handler::Right: return fail("\\right without \\left", t.offset);
      case Handler::Middle: return fail("\\middle outside \\left and \\right", t.offset);
      case Handler::Big: {
        std::string delim = TRY(read_delimiter(t.text, t.offset));
        std::string_view spec = command.markup;
        // The last letter of the markup, if it is l, r or m, is the class and is cut off; what
        // remains is the size. A markup without it is all size, and the delimiter gets no class.
        // The markup must not be empty.
        char kind = spec.back();
        std::string_view size = (kind == 'l' || kind == 'r' || kind == 'm') ? spec.substr(0, spec.size() - 1) : spec;
        std::string text = "lr(" + delimiter_markup(delim) + ", size: #" + std::string(size) + "em)";
        if (kind == 'l') text = "class(\"opening\", " + text + ")";
        if (kind == 'r') text = "class(\"closing\", " + text + ")";
        if (kind == 'm') text = "class(\"relation\", " + text + ")";
        out.push_back({std::move(text), true});
        return {};
      }
      case Handler::Begin: return environment(t, out);
      case Handler::End: return fail("\\end without \\begin", t.offset);
      case Handler::Operatorname: {
        bool star = take_char('*');
        Pieces text;
        TRY(text_argument(text, t.text, t.offset));
        out.push_back({"op(" + join(text) + (star ? ", limits: #true)" : ")"), true});
        return {};
      }
      case Handler::Overset: {
        Pieces over;
        Pieces base;
        TRY(argument(over, t.text, t.offset, true));
        TRY(argument(base, t.text, t.offset, true));
        // `limits` puts the script directly above or below the base: with `^`, `\overset{a}{=}`
        // gives `limits(=)^a`. The result ends in a script, hence it is not primary.
        out.push_back({"limits(" + as_arg(base) + ")" + std::string(command.markup) + as_script(over), false});
        return {};
      }
      case Handler::Xarrow: {
        std::optional<Pieces> below;
        if (take_char('[')) {
          below.emplace();
          Stop stop = TRY(sequence(Stops {.bracket = true}, *below));
          if (stop != Stop::Bracket) return fail(fmt::format("[ of \\{} is not closed", t.text), t.offset);
        }
        Pieces above;
        TRY(argument(above, t.text, t.offset, true));
        std::string text = "limits(" + std::string(command.markup) + ")";
        if (below && !below->empty()) text += "_" + as_script(*below);
        // An empty label, written as nothing or as an empty atom, is left out, so the arrow gets
        // no blank script.
        if (!above.empty() && !(above.size() == 1 && above[0].text == "zws")) text += "^" + as_script(above);
        out.push_back({std::move(text), false});
        return {};
      }
      case Handler::Not: {
        Pieces negated;
        TRY(argument(negated, t.text, t.offset, true));
        out.push_back({"mxnot(" + as_arg(negated) + ")", true});
        return {};
      }
      case Handler::Color: {
        // In an argument there is no rest of a group to colour.
        (void)TRY(raw_group(t.text, t.offset));
        return {};
      }
      case Handler::TextColor: {
        std::string_view name = TRY(raw_group(t.text, t.offset));
        Pieces body;
        TRY(argument(body, t.text, t.offset, true));
        out.push_back({"mxcolor(" + quote(name) + ", " + as_arg(body) + ")", true});
        return {};
      }
      case Handler::Label: {
        std::string_view name = TRY(raw_group(t.text, t.offset));
        out.push_back({"mxlabel(" + quote(name) + ")", true});
        return {};
      }
      case Handler::Tag: {
        bool star = take_char('*');
        Pieces text;
        TRY(text_argument(text, t.text, t.offset));
        out.push_back({"quad", true});
        // The number is glued between two literals without spaces, so `\tag{1}` makes `"(""1"")"`.
        // That is three items, so it is not primary; the starred form adds no parentheses and
        // keeps the flag of its text.
        out.push_back({star ? text[0].text : "\"(\"" + text[0].text + "\")\"", star && text[0].primary});
        return {};
      }
      case Handler::Hspace: {
        // The star is accepted and makes no difference to the output.
        take_char('*');
        std::string_view raw = TRY(raw_group(t.text, t.offset));
        auto length = parse_tex_length(raw);
        if (!length || length->size() == 0) return fail(fmt::format("invalid length for \\{}", t.text), t.offset);
        out.push_back({"#h(" + markup_length(*length) + ")", true});
        return {};
      }
      case Handler::Kern: {
        std::size_t pos = skip_blank(m_pos);
        std::size_t end = pos;
        // The scan only bounds what the length parser may look at, and can run into the text
        // behind the length.
        while (end < m_src.size() && (is_letter(m_src[end]) || is_digit(m_src[end]) || m_src[end] == '.' ||
                                      m_src[end] == '-' || m_src[end] == '+' || m_src[end] == ' '))
          ++end;
        auto length = parse_tex_length(m_src.substr(pos, end - pos));
        if (!length) return fail(fmt::format("invalid length for \\{}", t.text), t.offset);
        // Advances by the size of the length itself rather than by the scanned run, so that in
        // `\kern3mu x` the `x` is left to be converted.
        m_pos = pos + length->size();
        out.push_back({"#h(" + markup_length(*length) + ")", true});
        return {};
      }
      case Handler::Substack: {
        Token open = take();
        if (open.type != Tok::Open) return fail("\\substack is missing an argument", t.offset);
        std::vector<std::string> rows;
        for (;;) {
          Pieces row;
          // Both flags are needed: the brace ends the argument, while cells makes a row break
          // return here instead of becoming a piece.
          Stop stop = TRY(sequence(Stops {.brace = true, .cells = true}, row));
          rows.push_back(as_arg(row));
          if (stop == Stop::Brace) break;
          if (stop == Stop::EndEnv) return fail("\\end without \\begin", peek().offset);
          if (stop == Stop::End) return fail("unbalanced braces: { is not closed", open.offset);
        }
        std::string text;
        for (const std::string& row : rows) text += (text.empty() ? "" : " \\ ") + row;
        out.push_back({"textmath(" + text + ")", true});
        return {};
      }
      case Handler::Pmod:
      case Handler::Mod:
      case Handler::Pod: {
        Pieces arg;
        TRY(argument(arg, t.text, t.offset, true));
        // The three commands differ in two parts: the parentheses are absent from Mod and the word
        // from Pod. The pieces are pushed separately, so a script after the command wraps them
        // all.
        out.push_back({"quad", true});
        if (command.handler != Handler::Mod) out.push_back({"\\(", true});
        if (command.handler != Handler::Pod) {
          out.push_back({"op(\"mod\")", true});
          out.push_back({"thin", true});
          out.push_back({"thin", true});
        }
        for (Piece& p : arg) out.push_back(std::move(p));
        if (command.handler != Handler::Mod) out.push_back({"\\)", true});
        return {};
      }
      case Handler::Bmod: out.push_back({"class(\"binary\", op(\"mod\"))", true}); return {};
      // A proper infix fraction is caught in sequence_items; here the command stands where an
      // argument was expected and has no numerator to collect.
      case Handler::Over: return fail(fmt::format("misplaced \\{}", t.text), t.offset);
      case Handler::Limits:
      // After an atom these are taken by item. Here there is no atom before them to change, so
      // they leave no output.
      case Handler::Nolimits: return {};
      case Handler::IncludeGraphics: {
        TRY(skip_optional(t.offset));
        std::string_view path = TRY(raw_group(t.text, t.offset));
        out.push_back({"#image(" + quote(path) + ")", true});
        return {};
      }
      case Handler::None: break;
    }
    return fail(fmt::format("unknown command \\{}", t.text), t.offset);
  }

  // The delimiter after \left, \right, \middle or a size command; empty for ".".
  xstd::Result<std::string> read_delimiter(std::string_view command, std::size_t offset) {
    Token t = take();
    std::string missing = fmt::format("missing delimiter after \\{}", command);
    if (t.type == Tok::Char) {
      // The empty string is the null delimiter, which delimiter_markup later writes as the
      // zero-width space.
      if (t.text == ".") return std::string();
      if (t.text == "<") return std::string("⟨");
      if (t.text == ">") return std::string("⟩");
      // A zero-width space typed in the source is refused; the null delimiter has to be written as
      // a full stop.
      if (eval::is_delimiter(t.text) && t.text != "\u200b") return std::string(t.text);
      return fail(missing, offset);
    }
    if (t.type == Tok::Command) {
      const Command* delim = find_command(t.text);
      // The raw character is returned, because callers escape it through delimiter_markup;
      // escaping here too would double the backslash.
      if (delim && delim->kind == Kind::Delimiter) return std::string(delim->markup);
    }
    return fail(missing, offset);
  }

  // --- Text -----------------------------------------------------------------------------
  // A text argument: string literals, with `textmath(...)` for math inside.
  // A text argument as one piece: its strings and math glued without spaces,
  // which would widen the text.
  xstd::Result<void> text_argument(Pieces& out, std::string_view command, std::size_t offset) {
    Pieces parts;
    TRY(text_parts(parts, command, offset));
    // One part stays primary. `\text{a $x$}` has the parts `"a "` and `textmath(x)`, which are
    // glued to `"a "textmath(x)` and marked as not primary.
    Piece glued {"", parts.size() == 1};
    for (const Piece& part : parts) glued.text += part.text;
    out.push_back(std::move(glued));
    return {};
  }

  xstd::Result<void> text_parts(Pieces& out, std::string_view command, std::size_t offset) {
    ++m_depth;
    Level level {m_depth};
    TRY(check_depth(offset));
    std::size_t pos = skip_blank(m_pos);
    if (pos < m_src.size() && m_src[pos] == '{') {
      m_pos = pos + 1;
      return text_group(out, pos);
    }
    Token t = peek();
    // Without braces a single character is the whole argument; a command in that place is an
    // error.
    if (t.type == Tok::Char) {
      take();
      out.push_back({quote(t.text), true});
      return {};
    }
    return fail(fmt::format("\\{} is missing an argument", command), offset);
  }

  // Reads bytes directly instead of using the lexer, which would skip the blanks that count in
  // text. Plain characters gather in run; anything that is not plain text first flushes it, which
  // keeps the pieces in source order.
  xstd::Result<void> text_group(Pieces& out, std::size_t open) {
    std::string run;
    std::size_t first = out.size();
    auto flush = [&] {
      if (!run.empty()) out.push_back({quote(run), true});
      run.clear();
    };
    int depth = 0;
    while (m_pos < m_src.size()) {
      char c = m_src[m_pos];
      if (c == '}') {
        ++m_pos;
        // Inner braces are counted but not printed; only the one that finds the depth at 0 closes
        // the group.
        if (depth-- == 0) {
          flush();
          // An empty group still yields an empty literal, so callers can rely on there being a
          // piece.
          if (out.size() == first) out.push_back({"\"\"", true});
          return {};
        }
        continue;
      }
      if (c == '{') {
        depth++;
        ++m_pos;
        continue;
      }
      if (c == '%') {
        while (m_pos < m_src.size() && m_src[m_pos] != '\n') ++m_pos;
        continue;
      }
      if (is_blank(static_cast<unsigned char>(c))) {
        // A stretch of blanks, line feeds included, becomes a single space. After a flush run is
        // empty, so a space that follows math is kept.
        if (run.empty() || run.back() != ' ') run += ' ';
        ++m_pos;
        continue;
      }
      if (c == '$') {
        std::size_t dollar = m_pos++;
        flush();
        Pieces math;
        Stop stop = TRY(sequence(Stops {.dollar = true}, math));
        if (stop != Stop::Dollar) return fail("$ is not closed", dollar);
        out.push_back({"textmath(" + as_arg(math) + ")", true});
        continue;
      }
      if (c == '~') {
        // Added without looking at the previous character, so repeated ties widen the gap where
        // repeated blanks do not.
        run += ' ';
        ++m_pos;
        continue;
      }
      if (c == '-') {
        // At most three hyphens combine: three give the long dash, two the shorter one, and a
        // fourth starts over, so `----` is a long dash and a hyphen.
        std::size_t dashes = 1;
        while (dashes < 3 && m_pos + dashes < m_src.size() && m_src[m_pos + dashes] == '-') ++dashes;
        run += dashes == 3 ? "—" : dashes == 2 ? "–" : "-";
        m_pos += dashes;
        continue;
      }
      if (c == '\\') {
        TRY(text_command(out, run, flush));
        continue;
      }
      std::size_t n = char_len(m_pos);
      run.append(m_src.substr(m_pos, n));
      m_pos += n;
    }
    return fail("unbalanced braces: { is not closed", open);
  }

  // The flush step is the caller's own closure over the same run and out, which is why it is
  // passed in as a template parameter.
  template <class Flush>
  xstd::Result<void> text_command(Pieces& out, std::string& run, Flush& flush) {
    std::size_t start = m_pos;
    Token t = take();
    std::string_view name = t.text;
    auto space = [&] {
      if (run.empty() || run.back() != ' ') run += ' ';
    };
    if (t.type == Tok::Newline) {
      space();
      return {};
    }
    // Escaped characters go in bare, since quote adds whatever escaping the literal needs. The
    // size test comes first because the name can be empty.
    if (name.size() == 1 && std::string_view("$%&#_{}").find(name[0]) != std::string_view::npos) {
      run += name;
      return {};
    }
    if (name == " " || name == "," || name == ";" || name == ":" || name == "!" || name == ">") {
      // Spacing commands all shrink to one ordinary space, merged with a preceding one; the
      // negative space adds nothing.
      if (name != "!") space();
      return {};
    }
    const Command* command = find_command(name);
    if (!command) return fail(fmt::format("unknown command \\{}", name), start);
    switch (command->kind) {
      case Kind::TextWrap: {
        // Pending text must go out before the nested argument, or it would end up behind it.
        flush();
        Pieces inner;
        TRY(text_argument(inner, name, start));
        if (command->markup.empty()) {
          for (Piece& p : inner) out.push_back(std::move(p));
        } else {
          out.push_back({fill(command->markup, {join(inner)}), true});
        }
        return {};
      }
      case Kind::Space:
        flush();
        out.push_back({std::string(command->markup), true});
        return {};
      case Kind::Symbol: {
        std::string_view markup = command->markup;
        // The markup escape is removed because the character goes into a string literal, where the
        // backslash would be printed.
        if (markup.size() == 2 && markup[0] == '\\') markup.remove_prefix(1);
        // A symbol of one character joins the running text; an expression would print its own
        // source there, so it becomes a separate piece.
        if (eval::single_char(markup) && markup.find('(') == std::string_view::npos) {
          run += markup;
        } else {
          flush();
          out.push_back({std::string(command->markup), true});
        }
        return {};
      }
      case Kind::Ignored:
      case Kind::Switch: return {};
      default: break;
    }
    if (command->handler == Handler::Color) {
      (void)TRY(raw_group(name, start));
      return {};
    }
    if (command->handler == Handler::TextColor) {
      (void)TRY(raw_group(name, start));
      flush();
      Pieces inner;
      TRY(text_argument(inner, name, start));
      // The colour is read and dropped, while the inner text is kept in its place.
      for (Piece& p : inner) out.push_back(std::move(p));
      return {};
    }
    return fail(fmt::format("\\{} cannot be used in text", name), start);
  }

  // --- Environments -------------------------------------------------------------------------
  enum class EnvKind : std::uint8_t { Matrix, Array, Cases, Aligned };

  // Reads the name, then the cells as a grid of pieces, and only then writes the call, so that the
  // families share one loop. The name without its star selects the family.
  xstd::Result<void> environment(const Token& begin, Pieces& out) {
    std::string_view raw_name = TRY(raw_group("begin", begin.offset));
    std::string name(raw_name);
    std::string base = name;
    bool starred = !base.empty() && base.back() == '*';
    if (starred) base.pop_back();
    EnvKind kind = EnvKind::Matrix;
    std::string call;
    static constexpr std::string_view kMatrices[] {"matrix", "pmatrix", "bmatrix", "Bmatrix", "vmatrix", "Vmatrix", "smallmatrix"};
    static constexpr std::string_view kAligned[] {"aligned", "align", "alignat", "alignedat", "gather", "gathered",
                                                  "split", "equation", "eqnarray", "multline", "flalign"};
    bool known = false;
    for (std::string_view m : kMatrices)
      if (base == m) {
        kind = EnvKind::Matrix;
        // Matrix calls carry the environment's own name in the markup.
        call = base;
        known = true;
      }
    for (std::string_view a : kAligned)
      if (base == a) {
        kind = EnvKind::Aligned;
        known = true;
      }
    if (base == "array" || base == "subarray" || base == "darray") {
      kind = EnvKind::Array;
      known = true;
    }
    if (base == "cases" || base == "dcases" || base == "rcases" || base == "drcases") {
      kind = EnvKind::Cases;
      known = true;
    }
    if (!known) return fail(fmt::format("unknown environment {}", name), begin.offset);
    std::string spec;
    // Starred matrices may have an alignment in brackets; it is skipped so that it does not land
    // in the first cell.
    if (kind == EnvKind::Matrix && starred) TRY(skip_optional(begin.offset));
    // The column count in braces has no effect on the output, but must be consumed before the
    // first cell.
    if (base == "alignat" || base == "alignedat") (void)TRY(raw_group(name, begin.offset));
    if (kind == EnvKind::Array) spec = std::string(TRY(raw_group(name, begin.offset)));

    std::vector<std::vector<Pieces>> rows(1);
    for (;;) {
      Pieces cell;
      Stop stop = TRY(sequence(Stops {.cells = true}, cell));
      rows.back().push_back(std::move(cell));
      if (stop == Stop::Align) continue;
      if (stop == Stop::Row) {
        rows.emplace_back();
        continue;
      }
      if (stop == Stop::EndEnv) break;
      return fail(fmt::format("\\begin{{{}}} without \\end", name), begin.offset);
    }
    Token end = take();
    std::string_view end_name = TRY(raw_group("end", end.offset));
    // The full names are compared, star included, so `align` cannot be closed by `align*`.
    if (end_name != name)
      return fail(fmt::format("\\end{{{}}} does not match \\begin{{{}}}", end_name, name), end.offset);
    // The row begun by a final `\\` has one empty cell and is dropped. A row of several empty
    // cells is kept, and so is an empty row in the middle.
    auto empty_row = [](const std::vector<Pieces>& row) { return row.size() == 1 && row[0].empty(); };
    while (!rows.empty() && empty_row(rows.back())) rows.pop_back();

    std::string text;
    switch (kind) {
      case EnvKind::Matrix:
      case EnvKind::Array: {
        std::string body;
        for (std::size_t r = 0; r < rows.size(); ++r) {
          if (r > 0) body += "; ";
          for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) body += ", ";
            // Empty cells become zero-width spaces and keep their column: a 2 by 2 `pmatrix` gives
            // `pmatrix(a, b; c, d)`.
            body += as_arg(rows[r][c]);
          }
        }
        if (kind == EnvKind::Matrix) {
          text = call + "(" + body + ")";
        } else {
          // The column specification goes through unparsed as a string, in a row of its own before
          // the cells.
          text = "mxarray(" + quote(spec) + (body.empty() ? "" : "; " + body) + ")";
        }
        break;
      }
      case EnvKind::Cases:
      case EnvKind::Aligned: {
        std::vector<std::string> lines;
        for (const auto& row : rows) {
          std::string line;
          for (std::size_t c = 0; c < row.size(); ++c) {
            // The first cell may be empty, so the leading space depends on the line: `a &= b`
            // gives `a & = b`, and `& b` stays `& b`.
            if (c > 0) line += line.empty() ? "&" : " &";
            if (!row[c].empty()) line += (line.empty() ? "" : " ") + join(row[c]);
          }
          // Each line of cases is a separate argument, which must not be blank; an aligned row may
          // be, as a line break separates it.
          lines.push_back(line.empty() && kind == EnvKind::Cases ? "zws" : line);
        }
        std::string body;
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (i > 0) body += kind == EnvKind::Cases ? ", " : " \\ ";
          body += lines[i];
        }
        if (kind == EnvKind::Aligned) {
          text = "aligned(" + body + ")";
        } else if (base == "rcases" || base == "drcases") {
          text = "cases(reverse: #true" + (body.empty() ? "" : ", " + body) + ")";
        } else {
          text = "cases(" + body + ")";
        }
        if (base == "dcases" || base == "drcases") text = "mxdisplay(" + text + ")";
        break;
      }
    }
    out.push_back({std::move(text), true});
    return {};
  }

  // A view only: the source must outlive the converter and the tokens cut from it.
  std::string_view m_src;
  // The next unread byte. Lookahead works on copies of it, so it moves only when something is
  // consumed.
  std::size_t m_pos { 0 };
  // Shared by all the recursive methods and back at its old value when each returns.
  int m_depth { 0 };
};

// The offset of the first byte that is not well-formed UTF-8.
std::optional<std::size_t> invalid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    std::size_t n = xstd::string_utf::decode_char(text, i, c);
    // Malformed input decodes to U+FFFD with a length of one byte. The genuine character takes
    // three bytes in UTF-8, so the length tells them apart and a typed one is accepted.
    if (c == 0xfffd && n == 1) return i;
    i += n;
  }
  return std::nullopt;
}

}  // namespace

xstd::Result<std::string> convert_math(std::string_view latex) {
  // The cheap length test comes first and bounds the scan after it; a formula of exactly
  // kMaxFormulaBytes passes.
  if (latex.size() > kMaxFormulaBytes)
    return xstd::Error(fmt::format("formula is too long: {} bytes, at most {}", latex.size(), kMaxFormulaBytes));
  // Must precede the conversion, as the lexer cuts the source by decoded character lengths and
  // copies those bytes into the markup.
  if (auto offset = invalid_utf8(latex)) return xstd::Error(fmt::format("invalid UTF-8 at offset {}", *offset));
  Converter converter(latex);
  return converter.run();
}

}  // namespace xmath::convert
