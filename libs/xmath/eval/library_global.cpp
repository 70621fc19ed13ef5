// The global definitions: spacing, text and page properties, grids and
// padding, colours and the file readers.
#include <fmt/format.h>

#include "xmath/eval/cast.h"
#include "xmath/eval/evaluator.h"
#include "xmath/eval/library.h"
#include "xstd/string_utf.h"

namespace xmath::eval {

namespace {

using Entries = std::vector<std::pair<std::string_view, Value>>;

xstd::Result<Value> h(Evaluator&, Args& args) {
  Length amount = TRY(to_length(TRY(args.expect("amount"))));
  (void)args.take("weak");
  TRY(args.finish());
  return Value(Content::make(HSpace {amount}));
}

xstd::Result<Value> text(Evaluator&, Args& args) {
  TextStyle style;
  if (auto size = args.take("size")) style.size = TRY(to_length(*size));
  if (auto fill = args.take("fill")) style.fill = TRY(to_color(*fill));
  style.body = TRY(to_content(TRY(args.expect("body"))));
  TRY(args.finish());
  return Value(Content::make(std::move(style)));
}

xstd::Result<Value> page(Evaluator&, Args&) { return xstd::error("page can only be set, as in #set page(...)"); }

xstd::Result<Length> length_or(Args& args, std::string_view name, Length fallback) {
  auto value = args.take(name);
  if (!value) return fallback;
  return to_length(*value);
}

xstd::Result<Value> grid(Evaluator&, Args& args) {
  Grid out;
  if (auto columns = args.take("columns")) {
    if (const auto* count = columns->get<std::int64_t>()) {
      if (*count < 1) return xstd::error("number must be positive");
      out.columns = static_cast<std::size_t>(*count);
    } else if (const auto* tracks = columns->get<std::shared_ptr<const Array>>()) {
      out.columns = std::max<std::size_t>(1, (*tracks)->size());
    } else if (!columns->is<AutoValue>()) {
      return type_error("integer or array", *columns);
    }
  }
  Length gutter = TRY(length_or(args, "gutter", Length {}));
  out.column_gutter = TRY(length_or(args, "column-gutter", gutter));
  out.row_gutter = TRY(length_or(args, "row-gutter", gutter));
  if (auto align = args.take("align")) out.align = TRY(to_align(*align));
  for (const Value& cell : args.rest()) out.cells.push_back(TRY(to_content(cell)));
  TRY(args.finish());
  return Value(Content::make(std::move(out)));
}

xstd::Result<Value> pad(Evaluator&, Args& args) {
  Pad out;
  Length rest = TRY(length_or(args, "rest", Length {}));
  Length x = TRY(length_or(args, "x", rest));
  Length y = TRY(length_or(args, "y", rest));
  out.left = TRY(length_or(args, "left", x));
  out.right = TRY(length_or(args, "right", x));
  out.top = TRY(length_or(args, "top", y));
  out.bottom = TRY(length_or(args, "bottom", y));
  out.body = TRY(to_content(TRY(args.expect("body"))));
  TRY(args.finish());
  return Value(Content::make(std::move(out)));
}

xstd::Result<Value> box(Evaluator&, Args& args) {
  Boxed out;
  out.stroke = TRY(length_or(args, "stroke", out.stroke));
  out.inset = TRY(length_or(args, "inset", out.inset));
  out.body = TRY(to_content(TRY(args.expect("body"))));
  TRY(args.finish());
  return Value(Content::make(std::move(out)));
}

xstd::Result<Value> hide(Evaluator&, Args& args) {
  Content body = TRY(to_content(TRY(args.expect("body"))));
  TRY(args.finish());
  return Value(Content::make(Hide {std::move(body)}));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

xstd::Result<Rgba8> parse_hex(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  for (char c : text)
    if (hex_digit(c) < 0) return xstd::error("color string contains non-hexadecimal letters");
  std::uint8_t channels[4] {0, 0, 0, 255};
  if (text.size() == 3 || text.size() == 4) {
    for (std::size_t i = 0; i < text.size(); ++i) channels[i] = static_cast<std::uint8_t>(hex_digit(text[i]) * 17);
  } else if (text.size() == 6 || text.size() == 8) {
    for (std::size_t i = 0; i < text.size() / 2; ++i)
      channels[i] = static_cast<std::uint8_t>(hex_digit(text[2 * i]) * 16 + hex_digit(text[2 * i + 1]));
  } else {
    return xstd::error("color string has wrong length");
  }
  return Rgba8 {channels[0], channels[1], channels[2], channels[3]};
}

xstd::Result<std::uint8_t> channel(const Value& value) {
  if (const auto* i = value.get<std::int64_t>()) {
    if (*i < 0 || *i > 255) return xstd::error("number must be between 0 and 255");
    return static_cast<std::uint8_t>(*i);
  }
  if (const auto* r = value.get<Ratio>()) {
    if (r->value < 0 || r->value > 1) return xstd::error("ratio must be between 0% and 100%");
    return static_cast<std::uint8_t>(r->value * 255 + 0.5);
  }
  return type_error("integer or ratio", value);
}

xstd::Result<Value> rgb(Evaluator&, Args& args) {
  Value first = TRY(args.expect("red"));
  if (const auto* hex = first.get<std::string>()) {
    TRY(args.finish());
    return Value(TRY(parse_hex(*hex)));
  }
  Rgba8 out;
  out.r = TRY(channel(first));
  out.g = TRY(channel(TRY(args.expect("green"))));
  out.b = TRY(channel(TRY(args.expect("blue"))));
  if (auto alpha = args.eat()) out.a = TRY(channel(*alpha));
  TRY(args.finish());
  return Value(out);
}

xstd::Result<Value> read(Evaluator& ev, Args& args) {
  std::string path = TRY(to_str(TRY(args.expect("path"))));
  (void)args.take("encoding");
  TRY(args.finish());
  auto bytes = TRY(ev.world().file(resolve_path(path)));
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!xstd::string_utf::is_valid_utf8(text)) return xstd::error("file is not valid utf-8");
  return Value(std::string(text));
}

// Formulas carry no images: any file there is cannot be one.
xstd::Result<Value> image(Evaluator& ev, Args& args) {
  std::string path = TRY(to_str(TRY(args.expect("path"))));
  args.named.clear();
  TRY(args.finish());
  (void)TRY(ev.world().file(resolve_path(path)));
  return xstd::error("failed to decode image");
}

}  // namespace

void add_global_definitions(Entries& out) {
  out.emplace_back("h", native("h", h));
  out.emplace_back("text", native("text", text));
  out.emplace_back("page", native("page", page));
  out.emplace_back("grid", native("grid", grid));
  out.emplace_back("pad", native("pad", pad));
  out.emplace_back("box", native("box", box));
  out.emplace_back("hide", native("hide", hide));
  out.emplace_back("rgb", native("rgb", rgb));
  out.emplace_back("read", native("read", read));
  out.emplace_back("image", native("image", image));
  out.emplace_back("left", Value(HAlign::Left));
  out.emplace_back("center", Value(HAlign::Center));
  out.emplace_back("right", Value(HAlign::Right));
}

}  // namespace xmath::eval
