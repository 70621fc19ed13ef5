// The math module: what math mode calls by name.
#include <fmt/format.h>

#include "xmath/eval/cast.h"
#include "xmath/eval/eval.h"
#include "xmath/eval/evaluator.h"
#include "xmath/eval/library.h"
#include "xmath/eval/math_class.h"

namespace xmath::eval {

namespace {

using Entries = std::vector<std::pair<std::string_view, Value>>;

xstd::Result<Content> content_arg(Args& args, std::string_view what) { return to_content(TRY(args.expect(what))); }

std::optional<Content> optional_content(const std::optional<Value>& value) {
  if (!value || value->is_none()) return std::nullopt;
  auto content = to_content(*value);
  if (!content) return std::nullopt;
  return std::move(*content);
}

xstd::Result<std::optional<Content>> named_content(Args& args, std::string_view name) {
  auto value = args.take(name);
  if (!value || value->is_none()) return std::optional<Content>();
  return std::optional<Content>(TRY(to_content(*value)));
}

// A delimiter given as text or content: its text.
xstd::Result<std::string> delimiter_text(const Value& value) {
  if (const auto* s = value.get<std::string>()) return *s;
  if (const auto* c = value.get<Content>()) {
    if (const auto* atom = c->as<Atom>()) return atom->text;
    if (const auto* run = c->as<TextRun>()) return run->text;
  }
  return type_error("delimiter", value);
}

// The left and right delimiters of a matrix-like function's `delim`,
// parentheses when it is not given.
xstd::Result<std::pair<std::string, std::string>> delimiters(Args& args) {
  auto value = args.take("delim");
  if (!value) return std::pair<std::string, std::string>("(", ")");
  if (value->is_none()) return std::pair<std::string, std::string>();
  if (const auto* pair = value->get<std::shared_ptr<const Array>>()) {
    if ((*pair)->size() != 2) return xstd::error("expected two delimiters");
    return std::pair<std::string, std::string>(TRY(delimiter_text((**pair)[0])), TRY(delimiter_text((**pair)[1])));
  }
  std::string open = TRY(delimiter_text(*value));
  static constexpr std::pair<std::string_view, std::string_view> kPairs[] {
      {"(", ")"}, {"[", "]"}, {"{", "}"}, {"|", "|"}, {"||", "‖"}, {"‖", "‖"}, {"⟨", "⟩"}, {"⌊", "⌋"}, {"⌈", "⌉"},
  };
  for (auto [left, right] : kPairs)
    if (left == open) return std::pair<std::string, std::string>(open == "||" ? "‖" : open, right);
  return xstd::Error(fmt::format("invalid delimiter: \"{}\"", open));
}

xstd::Result<bool> flag_arg(Args& args, std::string_view name, bool fallback) {
  auto value = args.take(name);
  if (!value) return fallback;
  return to_bool(*value);
}

xstd::Result<Length> length_arg(Args& args, std::string_view name, Length fallback) {
  auto value = args.take(name);
  if (!value) return fallback;
  return to_length(*value);
}

xstd::Result<Value> frac(Evaluator&, Args& args) {
  Content num = TRY(content_arg(args, "num"));
  Content den = TRY(content_arg(args, "denom"));
  TRY(args.finish());
  return Value(Content::make(Frac {std::move(num), std::move(den)}));
}

xstd::Result<Value> binom(Evaluator&, Args& args) {
  Content upper = TRY(content_arg(args, "upper"));
  Content lower = TRY(content_arg(args, "lower"));
  TRY(args.finish());
  return Value(Content::make(Binom {std::move(upper), std::move(lower)}));
}

xstd::Result<Value> sqrt(Evaluator&, Args& args) {
  Content radicand = TRY(content_arg(args, "radicand"));
  TRY(args.finish());
  return Value(Content::make(Root {std::nullopt, std::move(radicand)}));
}

xstd::Result<Value> root(Evaluator&, Args& args) {
  Value index = TRY(args.expect("index"));
  Content radicand = TRY(content_arg(args, "radicand"));
  TRY(args.finish());
  std::optional<Content> index_content;
  if (!index.is_none()) index_content = TRY(to_content(index));
  return Value(Content::make(Root {std::move(index_content), std::move(radicand)}));
}

xstd::Result<Value> attach(Evaluator&, Args& args) {
  Content base = TRY(content_arg(args, "base"));
  std::optional<Content> t = TRY(named_content(args, "t"));
  std::optional<Content> b = TRY(named_content(args, "b"));
  std::optional<Content> tl = TRY(named_content(args, "tl"));
  std::optional<Content> bl = TRY(named_content(args, "bl"));
  std::optional<Content> tr = TRY(named_content(args, "tr"));
  std::optional<Content> br = TRY(named_content(args, "br"));
  TRY(args.finish());
  Content made = make_attach(std::move(base), std::move(b), std::move(t), 0);
  Attach full = *made.as<Attach>();
  full.tl = std::move(tl);
  full.bl = std::move(bl);
  full.tr = std::move(tr);
  full.br = std::move(br);
  return Value(Content::make(std::move(full)));
}

xstd::Result<Value> limits(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  bool inline_too = TRY(flag_arg(args, "inline", true));
  TRY(args.finish());
  return Value(Content::make(Limits {std::move(body), inline_too ? AttachLimits::Always : AttachLimits::Display}));
}

xstd::Result<Value> scripts(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  TRY(args.finish());
  return Value(Content::make(Limits {std::move(body), AttachLimits::Never}));
}

// The first and last pieces of the body are its delimiters when they are
// delimiter atoms; a zero-width space stands for a null delimiter.
xstd::Result<Value> lr(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  std::optional<Length> size;
  if (auto value = args.take("size"))
    if (!value->is<AutoValue>()) size = TRY(to_length(*value));
  TRY(args.finish());
  std::vector<Content> children;
  if (const auto* seq = body.as<Sequence>()) {
    children = seq->children;
  } else {
    children.push_back(body);
  }
  auto delimiter = [](const Content& c) -> std::optional<std::string> {
    const auto* atom = c.as<Atom>();
    if (!atom || !is_delimiter(atom->text)) return std::nullopt;
    return atom->text == "\u200b" ? std::string() : atom->text;
  };
  std::size_t first = 0;
  std::size_t last = children.size();
  while (first < last && children[first].is<Space>()) ++first;
  while (last > first && children[last - 1].is<Space>()) --last;
  LeftRight out;
  out.size = size;
  if (first < last)
    if (auto left = delimiter(children[first])) {
      out.left = *left;
      ++first;
    }
  if (first < last)
    if (auto right = delimiter(children[last - 1])) {
      out.right = *right;
      --last;
    }
  while (first < last && children[first].is<Space>()) ++first;
  while (last > first && children[last - 1].is<Space>()) --last;
  std::vector<Content> inner(children.begin() + static_cast<std::ptrdiff_t>(first),
                             children.begin() + static_cast<std::ptrdiff_t>(last));
  out.body = inner.size() == 1 ? inner.front() : Content::sequence(std::move(inner));
  return Value(Content::make(std::move(out)));
}

xstd::Result<Value> mid(Evaluator&, Args& args) {
  Value value = TRY(args.expect("body"));
  TRY(args.finish());
  std::string delim = TRY(delimiter_text(value));
  return Value(Content::make(Mid {std::move(delim)}));
}

template <const char* Left, const char* Right>
xstd::Result<Value> fence(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  TRY(args.finish());
  return Value(Content::make(LeftRight {Left, std::move(body), Right, {}}));
}
constexpr char kBar[] = "|";
constexpr char kDoubleBar[] = "‖";
constexpr char kFloorL[] = "⌊";
constexpr char kFloorR[] = "⌋";
constexpr char kCeilL[] = "⌈";
constexpr char kCeilR[] = "⌉";

xstd::Result<Value> op(Evaluator&, Args& args) {
  Content text = TRY(content_arg(args, "text"));
  bool with_limits = TRY(flag_arg(args, "limits", false));
  TRY(args.finish());
  return Value(Content::make(Op {std::move(text), with_limits}));
}

xstd::Result<Value> class_(Evaluator&, Args& args) {
  std::string name = TRY(to_str(TRY(args.expect("class"))));
  Content body = TRY(content_arg(args, "body"));
  TRY(args.finish());
  static constexpr std::pair<std::string_view, MathClass> kClasses[] {
      {"normal", MathClass::Ordinary},       {"punctuation", MathClass::Punctuation},
      {"opening", MathClass::Opening},       {"closing", MathClass::Closing},
      {"fence", MathClass::Ordinary},        {"large", MathClass::Operator},
      {"relation", MathClass::Relation},     {"unary", MathClass::Ordinary},
      {"binary", MathClass::Binary},         {"vary", MathClass::Binary},
      {"special", MathClass::Ordinary},
  };
  for (auto [key, cls] : kClasses)
    if (key == name) return Value(Content::make(ClassOverride {cls, std::move(body)}));
  return xstd::Error(fmt::format("unknown math class: \"{}\"", name));
}

Value accent_content(Content base, char32_t mark) { return Value(Content::make(Accent {std::move(base), mark})); }

xstd::Result<Value> accent(Evaluator&, Args& args) {
  Content base = TRY(content_arg(args, "base"));
  Value mark_value = TRY(args.expect("accent"));
  TRY(args.finish());
  std::string text = TRY(delimiter_text(mark_value));
  char32_t mark = combining_accent(single_char(text));
  if (!mark) return xstd::Error(fmt::format("expected an accent, found \"{}\"", text));
  return accent_content(std::move(base), mark);
}

template <char32_t Mark>
xstd::Result<Value> accent_of(Evaluator&, Args& args) {
  Content base = TRY(content_arg(args, "base"));
  TRY(args.finish());
  return accent_content(std::move(base), Mark);
}

template <LineKind Kind>
xstd::Result<Value> under_over(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  std::optional<Content> annotation = optional_content(args.eat());
  TRY(args.finish());
  return Value(Content::make(UnderOver {Kind, std::move(body), std::move(annotation)}));
}

xstd::Result<Value> cancel(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  Cancel out;
  out.body = std::move(body);
  if (auto angle = args.take("angle"))
    if (!angle->is<AutoValue>()) out.angle = TRY(to_angle_deg(*angle));
  out.inverted = TRY(flag_arg(args, "inverted", false));
  out.cross = TRY(flag_arg(args, "cross", false));
  TRY(args.finish());
  return Value(Content::make(std::move(out)));
}

xstd::Result<HAlign> align_arg(Args& args, HAlign fallback) {
  auto value = args.take("align");
  if (!value) return fallback;
  return to_align(*value);
}

xstd::Result<Value> mat(Evaluator&, Args& args) {
  Matrix out;
  auto [left, right] = TRY(delimiters(args));
  out.left = std::move(left);
  out.right = std::move(right);
  out.align = TRY(align_arg(args, HAlign::Center));
  if (auto gap = args.take("gap")) out.row_gap = out.column_gap = TRY(to_length(*gap));
  out.row_gap = TRY(length_arg(args, "row-gap", out.row_gap));
  out.column_gap = TRY(length_arg(args, "column-gap", out.column_gap));
  std::vector<Value> rows = args.rest();
  TRY(args.finish());
  bool any_row = false;
  for (const Value& row : rows) any_row |= row.is<std::shared_ptr<const Array>>();
  std::size_t columns = 0;
  if (!any_row && !rows.empty()) {
    std::vector<Content> cells;
    for (const Value& cell : rows) cells.push_back(TRY(to_content(cell)));
    out.rows.push_back(std::move(cells));
  } else {
    for (const Value& row : rows) {
      std::vector<Content> cells;
      if (const auto* array = row.get<std::shared_ptr<const Array>>()) {
        for (const Value& cell : **array) cells.push_back(TRY(to_content(cell)));
      } else {
        cells.push_back(TRY(to_content(row)));
      }
      out.rows.push_back(std::move(cells));
    }
  }
  for (const auto& row : out.rows) columns = std::max(columns, row.size());
  if (columns * out.rows.size() > kMaxValueSize) return xstd::error("value is too large");
  for (auto& row : out.rows) row.resize(columns);
  return Value(Content::make(std::move(out)));
}

xstd::Result<Value> vec(Evaluator&, Args& args) {
  Matrix out;
  auto [left, right] = TRY(delimiters(args));
  out.left = std::move(left);
  out.right = std::move(right);
  out.align = TRY(align_arg(args, HAlign::Center));
  out.row_gap = TRY(length_arg(args, "gap", out.row_gap));
  for (const Value& cell : args.rest()) out.rows.push_back({TRY(to_content(cell))});
  TRY(args.finish());
  return Value(Content::make(std::move(out)));
}

xstd::Result<Value> cases(Evaluator&, Args& args) {
  Cases out;
  auto value = args.take("delim");
  if (value) out.delim = value->is_none() ? std::string() : TRY(delimiter_text(*value));
  out.reverse = TRY(flag_arg(args, "reverse", false));
  out.gap = TRY(length_arg(args, "gap", out.gap));
  for (const Value& row : args.rest()) out.rows.push_back(TRY(to_content(row)));
  TRY(args.finish());
  return Value(Content::make(std::move(out)));
}

template <MathSize Size>
xstd::Result<Value> size_style(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  (void)args.take("cramped");
  TRY(args.finish());
  MathStyle style;
  style.body = std::move(body);
  style.size = Size;
  return Value(Content::make(std::move(style)));
}

template <MathVariant Variant>
xstd::Result<Value> variant_style(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  TRY(args.finish());
  MathStyle style;
  style.body = std::move(body);
  style.variant = Variant;
  return Value(Content::make(std::move(style)));
}

enum class Flag { Bold, Upright, Italic };
template <Flag F>
xstd::Result<Value> flag_style(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  TRY(args.finish());
  MathStyle style;
  style.body = std::move(body);
  if (F == Flag::Bold) style.bold = true;
  if (F == Flag::Upright) style.italic = false;
  if (F == Flag::Italic) style.italic = true;
  return Value(Content::make(std::move(style)));
}

xstd::Result<Value> equation(Evaluator&, Args& args) {
  Content body = TRY(content_arg(args, "body"));
  bool block = TRY(flag_arg(args, "block", false));
  TRY(args.finish());
  return Value(Content::make(Equation {block, std::move(body)}));
}

Value space(double em) { return Value(Content::make(HSpace {Length {0, em}})); }

}  // namespace

void add_math_definitions(Entries& out) {
  out.emplace_back("frac", native("frac", frac));
  out.emplace_back("binom", native("binom", binom));
  out.emplace_back("sqrt", native("sqrt", sqrt));
  out.emplace_back("root", native("root", root));
  out.emplace_back("attach", native("attach", attach));
  out.emplace_back("limits", native("limits", limits));
  out.emplace_back("scripts", native("scripts", scripts));
  out.emplace_back("lr", native("lr", lr));
  out.emplace_back("mid", native("mid", mid));
  out.emplace_back("abs", native("abs", fence<kBar, kBar>));
  out.emplace_back("norm", native("norm", fence<kDoubleBar, kDoubleBar>));
  out.emplace_back("floor", native("floor", fence<kFloorL, kFloorR>));
  out.emplace_back("ceil", native("ceil", fence<kCeilL, kCeilR>));
  out.emplace_back("op", native("op", op));
  out.emplace_back("class", native("class", class_));
  out.emplace_back("accent", native("accent", accent));
  out.emplace_back("grave", native("grave", accent_of<0x300>));
  out.emplace_back("acute", native("acute", accent_of<0x301>));
  out.emplace_back("hat", native("hat", accent_of<0x302>));
  out.emplace_back("tilde", native("tilde", accent_of<0x303>));
  out.emplace_back("bar", native("bar", accent_of<0x304>));
  out.emplace_back("breve", native("breve", accent_of<0x306>));
  out.emplace_back("dot", native("dot", accent_of<0x307>));
  out.emplace_back("ddot", native("ddot", accent_of<0x308>));
  out.emplace_back("circle", native("circle", accent_of<0x30a>));
  out.emplace_back("caron", native("caron", accent_of<0x30c>));
  out.emplace_back("arrow", native("arrow", accent_of<0x20d7>));
  out.emplace_back("dddot", native("dddot", accent_of<0x20db>));
  out.emplace_back("overline", native("overline", under_over<LineKind::Overline>));
  out.emplace_back("underline", native("underline", under_over<LineKind::Underline>));
  out.emplace_back("overbrace", native("overbrace", under_over<LineKind::Overbrace>));
  out.emplace_back("underbrace", native("underbrace", under_over<LineKind::Underbrace>));
  out.emplace_back("overbracket", native("overbracket", under_over<LineKind::Overbracket>));
  out.emplace_back("underbracket", native("underbracket", under_over<LineKind::Underbracket>));
  out.emplace_back("cancel", native("cancel", cancel));
  out.emplace_back("mat", native("mat", mat));
  out.emplace_back("vec", native("vec", vec));
  out.emplace_back("cases", native("cases", cases));
  out.emplace_back("display", native("display", size_style<MathSize::Display>));
  out.emplace_back("inline", native("inline", size_style<MathSize::Text>));
  out.emplace_back("script", native("script", size_style<MathSize::Script>));
  out.emplace_back("sscript", native("sscript", size_style<MathSize::ScriptScript>));
  out.emplace_back("serif", native("serif", variant_style<MathVariant::Serif>));
  out.emplace_back("sans", native("sans", variant_style<MathVariant::Sans>));
  out.emplace_back("frak", native("frak", variant_style<MathVariant::Fraktur>));
  out.emplace_back("mono", native("mono", variant_style<MathVariant::Monospace>));
  out.emplace_back("bb", native("bb", variant_style<MathVariant::DoubleStruck>));
  out.emplace_back("cal", native("cal", variant_style<MathVariant::Calligraphic>));
  out.emplace_back("bold", native("bold", flag_style<Flag::Bold>));
  out.emplace_back("upright", native("upright", flag_style<Flag::Upright>));
  out.emplace_back("italic", native("italic", flag_style<Flag::Italic>));
  out.emplace_back("equation", native("equation", equation));
  // TeX's thin, medium and thick spaces of 3, 4 and 5 mu, a quad and two.
  out.emplace_back("thin", space(1.0 / 6));
  out.emplace_back("med", space(2.0 / 9));
  out.emplace_back("thick", space(5.0 / 18));
  out.emplace_back("quad", space(1));
  out.emplace_back("wide", space(2));
}

}  // namespace xmath::eval
