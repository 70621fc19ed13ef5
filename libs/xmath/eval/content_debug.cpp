#include "xmath/eval/content_debug.h"

#include <charconv>

#include <fmt/format.h>

#include "xstd/string_utf.h"

namespace xmath::eval {

namespace {

std::string number_text(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool escaped_char(char32_t c) {
  return c < 0x20 || c == 0x7f || c == 0x200b || (c >= 0x300 && c <= 0x36f) || (c >= 0x20d0 && c <= 0x20ff);
}

const char* size_name(MathSize size) {
  switch (size) {
    case MathSize::Display: return "display";
    case MathSize::Text: return "text";
    case MathSize::Script: return "script";
    case MathSize::ScriptScript: return "scriptscript";
  }
  return "text";
}

const char* variant_name(MathVariant variant) {
  switch (variant) {
    case MathVariant::Serif: return "serif";
    case MathVariant::Sans: return "sans";
    case MathVariant::Fraktur: return "frak";
    case MathVariant::Monospace: return "mono";
    case MathVariant::DoubleStruck: return "bb";
    case MathVariant::Calligraphic: return "cal";
  }
  return "serif";
}

const char* line_name(LineKind kind) {
  switch (kind) {
    case LineKind::Overline: return "overline";
    case LineKind::Underline: return "underline";
    case LineKind::Overbrace: return "overbrace";
    case LineKind::Underbrace: return "underbrace";
    case LineKind::Overbracket: return "overbracket";
    case LineKind::Underbracket: return "underbracket";
  }
  return "overline";
}

const char* align_name(HAlign align) {
  switch (align) {
    case HAlign::Left: return "left";
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
  }
  return "center";
}

class Writer {
 public:
  std::string out;

  void write(const Content& content) {
    std::visit([this](const auto& node) { this->node(node); }, content.node().kind);
  }

 private:
  void open(const char* name) {
    out += '(';
    out += name;
  }
  void child(const Content& content) {
    out += ' ';
    write(content);
  }
  void field(const char* name, const std::optional<Content>& content) {
    if (!content) return;
    out += ' ';
    out += name;
    out += '=';
    write(*content);
  }
  void word(std::string_view text) {
    out += ' ';
    out += text;
  }
  void text(std::string_view text) {
    out += ' ';
    out += quoted(text);
  }

  void node(const Atom& n) {
    open(class_name(n.cls));
    text(n.text);
    out += ')';
  }
  void node(const TextRun& n) {
    open("text");
    text(n.text);
    out += ')';
  }
  void node(const Space&) { out += '_'; }
  void node(const HSpace& n) {
    open("h");
    word(length_text(n.amount));
    out += ')';
  }
  void node(const Linebreak&) { out += "(br)"; }
  void node(const AlignPoint&) { out += '&'; }
  void node(const Parbreak&) { out += "(parbreak)"; }
  void node(const Sequence& n) {
    open("seq");
    for (const Content& c : n.children) child(c);
    out += ')';
  }
  void node(const Frac& n) {
    open("frac");
    child(n.num);
    child(n.den);
    out += ')';
  }
  void node(const Binom& n) {
    open("binom");
    child(n.upper);
    child(n.lower);
    out += ')';
  }
  void node(const Root& n) {
    open(n.index ? "root" : "sqrt");
    if (n.index) child(*n.index);
    child(n.radicand);
    out += ')';
  }
  void node(const Attach& n) {
    open("attach");
    child(n.base);
    field("t", n.t);
    field("b", n.b);
    field("tl", n.tl);
    field("bl", n.bl);
    field("tr", n.tr);
    field("br", n.br);
    if (n.primes) word(fmt::format("primes={}", n.primes));
    if (n.limits == AttachLimits::Display) word("limits=display");
    if (n.limits == AttachLimits::Always) word("limits=always");
    out += ')';
  }
  void node(const Limits& n) {
    open(n.mode == AttachLimits::Never ? "scripts" : "limits");
    if (n.mode == AttachLimits::Display) word("display");
    child(n.body);
    out += ')';
  }
  void node(const LeftRight& n) {
    open("lr");
    text(n.left);
    child(n.body);
    text(n.right);
    if (n.size) word("size=" + length_text(*n.size));
    out += ')';
  }
  void node(const Mid& n) {
    open("mid");
    text(n.delim);
    out += ')';
  }
  void node(const Accent& n) {
    open("accent");
    word(fmt::format("\"\\u{{{:x}}}\"", static_cast<std::uint32_t>(n.mark)));
    child(n.base);
    out += ')';
  }
  void node(const UnderOver& n) {
    open(line_name(n.kind));
    child(n.body);
    if (n.annotation) child(*n.annotation);
    out += ')';
  }
  void node(const Matrix& n) {
    open("mat");
    text(n.left);
    text(n.right);
    if (n.align != HAlign::Center) word(std::string("align=") + align_name(n.align));
    if (n.row_gap != Length {0, 0.2}) word("row-gap=" + length_text(n.row_gap));
    if (n.column_gap != Length {0, 0.5}) word("column-gap=" + length_text(n.column_gap));
    for (const auto& row : n.rows) {
      out += " (row";
      for (const Content& c : row) child(c);
      out += ')';
    }
    out += ')';
  }
  void node(const Cases& n) {
    open("cases");
    text(n.delim);
    if (n.reverse) word("reverse");
    if (n.gap != Length {0, 0.2}) word("gap=" + length_text(n.gap));
    for (const Content& c : n.rows) child(c);
    out += ')';
  }
  void node(const Cancel& n) {
    open("cancel");
    child(n.body);
    if (n.angle) word("angle=" + number_text(*n.angle) + "deg");
    if (n.inverted) word("inverted");
    if (n.cross) word("cross");
    out += ')';
  }
  void node(const MathStyle& n) {
    open("style");
    if (n.size) word(std::string("size=") + size_name(*n.size));
    if (n.variant) word(std::string("variant=") + variant_name(*n.variant));
    if (n.bold) word(*n.bold ? "bold=true" : "bold=false");
    if (n.italic) word(*n.italic ? "italic=true" : "italic=false");
    child(n.body);
    out += ')';
  }
  void node(const ClassOverride& n) {
    open("class");
    word(class_name(n.cls));
    child(n.body);
    out += ')';
  }
  void node(const Op& n) {
    open("op");
    if (n.limits) word("limits");
    child(n.body);
    out += ')';
  }
  void node(const Grid& n) {
    open("grid");
    word(fmt::format("columns={}", n.columns));
    word("column-gutter=" + length_text(n.column_gutter));
    word("row-gutter=" + length_text(n.row_gutter));
    word(std::string("align=") + align_name(n.align));
    for (const Content& c : n.cells) child(c);
    out += ')';
  }
  void node(const Pad& n) {
    open("pad");
    if (n.left != Length {}) word("left=" + length_text(n.left));
    if (n.top != Length {}) word("top=" + length_text(n.top));
    if (n.right != Length {}) word("right=" + length_text(n.right));
    if (n.bottom != Length {}) word("bottom=" + length_text(n.bottom));
    child(n.body);
    out += ')';
  }
  void node(const Boxed& n) {
    open("box");
    word("stroke=" + length_text(n.stroke));
    word("inset=" + length_text(n.inset));
    child(n.body);
    out += ')';
  }
  void node(const Hide& n) {
    open("hide");
    child(n.body);
    out += ')';
  }
  void node(const Equation& n) {
    open("equation");
    word(n.block ? "block" : "inline");
    child(n.body);
    out += ')';
  }
  void node(const TextStyle& n) {
    open("text-style");
    if (n.size) word("size=" + length_text(*n.size));
    if (n.fill) word("fill=" + rgba_text(*n.fill));
    child(n.body);
    out += ')';
  }
};

}  // namespace

std::string debug_form(const Content& content) {
  Writer writer;
  writer.write(content);
  return std::move(writer.out);
}

std::string length_text(const Length& length) {
  if (length.em == 0) return number_text(length.pt) + "pt";
  if (length.pt == 0) return number_text(length.em) + "em";
  return number_text(length.pt) + "pt+" + number_text(length.em) + "em";
}

std::string rgba_text(const Rgba8& c) { return fmt::format("#{:02x}{:02x}{:02x}{:02x}", c.r, c.g, c.b, c.a); }

std::string quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    std::size_t n = xstd::string_utf::decode_char(text, i, c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (escaped_char(c)) {
      out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

}  // namespace xmath::eval
