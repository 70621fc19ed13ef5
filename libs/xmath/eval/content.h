#pragma once
// The math content tree: what evaluating a formula's markup yields, and what
// the layout sets by OpenType MATH rules. A node is immutable once made and
// shared by every value that holds it, so copying content is a reference
// count. Each node keeps what the layout needs and nothing of the markup
// that made it: atoms carry their class, attachments know where their
// limits go, left-right groups name their delimiters.
//
//   Content x = Content::atom("x", MathClass::Ordinary);
//   Content sq = Content::make(Attach {.base = x, .t = Content::atom("2", MathClass::Ordinary)});
//   debug_form(sq);  // (attach (ord "x") t=(ord "2"))
//
// Lengths are an absolute part in points plus a part in em of the text size
// in effect where the length is used.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace xmath::eval {

// The spacing classes of TeX's atoms. A binary atom with nothing binary
// about its neighbours sets as ordinary; that rule is the layout's.
enum class MathClass : std::uint8_t { Ordinary, Operator, Binary, Relation, Opening, Closing, Punctuation };

// TeX's four styles; the layout's cramped variants follow from the position.
enum class MathSize : std::uint8_t { Display, Text, Script, ScriptScript };

enum class MathVariant : std::uint8_t { Serif, Sans, Fraktur, Monospace, DoubleStruck, Calligraphic };

// Where the top and bottom attachments of a base go: beside it (Never),
// above and below in display style only (Display), or always above and below.
enum class AttachLimits : std::uint8_t { Never, Display, Always };

enum class LineKind : std::uint8_t { Overline, Underline, Overbrace, Underbrace, Overbracket, Underbracket };

enum class HAlign : std::uint8_t { Left, Center, Right };

struct Length {
  double pt { 0 };
  double em { 0 };
  friend bool operator==(const Length&, const Length&) = default;
};

struct Rgba8 {
  std::uint8_t r { 0 };
  std::uint8_t g { 0 };
  std::uint8_t b { 0 };
  std::uint8_t a { 255 };
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct Node;

// A shared handle to one node; never null (empty content is an empty
// sequence).
class Content {
 public:
  // The empty sequence.
  Content();
  template <class T>
  static Content make(T node);
  static Content atom(std::string text, MathClass cls);
  static Content text(std::string text);
  static Content sequence(std::vector<Content> children);

  const Node& node() const { return *m_node; }
  template <class T>
  const T* as() const;
  template <class T>
  bool is() const {
    return as<T>() != nullptr;
  }
  // True for a sequence without children.
  bool empty() const;

  // Structural equality (the debug forms agree).
  friend bool operator==(const Content& a, const Content& b);

 private:
  explicit Content(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
  std::shared_ptr<const Node> m_node;
};

// One character, or a run of digits with at most one decimal point.
struct Atom {
  std::string text;
  MathClass cls { MathClass::Ordinary };
};
// Text set upright in the text font (a quoted string in the markup).
struct TextRun {
  std::string text;
};
// White space between words of markup text. Math has none: its spacing
// comes from the atoms' classes and the explicit spaces, as in TeX.
struct Space {};
// An explicit horizontal space.
struct HSpace {
  Length amount;
};
struct Linebreak {};
// "&": the columns of aligned rows.
struct AlignPoint {};
// A blank line between paragraphs of markup.
struct Parbreak {};
// A group: laid out as one run, spaced as an ordinary atom where it sits.
struct Sequence {
  std::vector<Content> children;
};
struct Frac {
  Content num;
  Content den;
};
struct Binom {
  Content upper;
  Content lower;
};
struct Root {
  std::optional<Content> index;
  Content radicand;
};
// Scripts and limits of a base. `t` and `b` go above and below when the
// limits apply, else to the top and bottom right; `tr`/`br` and the left
// pair were asked for by position. `primes` counts the prime marks that
// precede the top-right script.
struct Attach {
  Content base;
  std::optional<Content> t;
  std::optional<Content> b;
  std::optional<Content> tl;
  std::optional<Content> bl;
  std::optional<Content> tr;
  std::optional<Content> br;
  int primes { 0 };
  AttachLimits limits { AttachLimits::Never };
};
// A base that asked for its limits placement; unwrapped by an attachment.
struct Limits {
  Content body;
  AttachLimits mode { AttachLimits::Always };
};
// Delimiters stretched to the body; an empty text is a null delimiter. With
// a size, each delimiter takes that height instead.
struct LeftRight {
  std::string left;
  Content body;
  std::string right;
  std::optional<Length> size;
};
// A delimiter inside a left-right group, stretched like its outer pair.
struct Mid {
  std::string delim;
};
// `mark` is a combining character (U+0302 for a hat).
struct Accent {
  Content base;
  char32_t mark { 0 };
};
struct UnderOver {
  LineKind kind { LineKind::Overline };
  Content body;
  std::optional<Content> annotation;
};
// Rows of equal length (short rows are padded with empty cells).
struct Matrix {
  std::string left;
  std::string right;
  std::vector<std::vector<Content>> rows;
  HAlign align { HAlign::Center };
  Length row_gap { 0, 0.2 };
  Length column_gap { 0, 0.5 };
};
// A brace before (or, reversed, after) left-aligned rows.
struct Cases {
  std::string delim { "{" };
  bool reverse { false };
  std::vector<Content> rows;
  Length gap { 0, 0.2 };
};
// A stroke through the body; `angle` in degrees from the vertical, none
// for the body's diagonal.
struct Cancel {
  Content body;
  std::optional<double> angle;
  bool inverted { false };
  bool cross { false };
};
// Style changes for the body; unset fields keep the outer style.
struct MathStyle {
  Content body;
  std::optional<MathSize> size;
  std::optional<MathVariant> variant;
  std::optional<bool> bold;
  std::optional<bool> italic;
};
// The body spaced as one atom of `cls`.
struct ClassOverride {
  MathClass cls { MathClass::Ordinary };
  Content body;
};
// A named operator ("sin", "lim"): upright, spaced as an operator, with
// display limits when `limits` is set.
struct Op {
  Content body;
  bool limits { false };
};
// Cells in rows of `columns`, each cell its own equation or content.
struct Grid {
  std::size_t columns { 1 };
  Length column_gutter;
  Length row_gutter;
  HAlign align { HAlign::Left };
  std::vector<Content> cells;
};
struct Pad {
  Length left;
  Length top;
  Length right;
  Length bottom;
  Content body;
};
// A frame drawn around the body, `inset` away from it.
struct Boxed {
  Content body;
  Length stroke { 0, 0.05 };
  Length inset { 0, 0.25 };
};
// The body's space, nothing drawn.
struct Hide {
  Content body;
};
struct Equation {
  bool block { false };
  Content body;
};
// Text properties for the body; unset fields keep the outer ones.
struct TextStyle {
  std::optional<Length> size;
  std::optional<Rgba8> fill;
  Content body;
};

using NodeKind = std::variant<Atom, TextRun, Space, HSpace, Linebreak, AlignPoint, Parbreak, Sequence, Frac, Binom, Root,
                              Attach, Limits, LeftRight, Mid, Accent, UnderOver, Matrix, Cases, Cancel, MathStyle,
                              ClassOverride, Op, Grid, Pad, Boxed, Hide, Equation, TextStyle>;

struct Node {
  NodeKind kind;
};

template <class T>
Content Content::make(T node) {
  return Content(std::make_shared<const Node>(Node {NodeKind(std::move(node))}));
}

template <class T>
const T* Content::as() const {
  return std::get_if<T>(&m_node->kind);
}

// "ord", "op", "bin", "rel", "open", "close", "punct".
const char* class_name(MathClass cls);

}  // namespace xmath::eval
