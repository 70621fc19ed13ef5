#include "xmath/eval/cast.h"

#include <fmt/format.h>

namespace xmath::eval {

xstd::Error type_error(std::string_view expected, const Value& found) {
  return xstd::Error(fmt::format("expected {}, found {}", expected, found.type_name()));
}

xstd::Result<Content> to_content(const Value& value) {
  if (const auto* c = value.get<Content>()) return *c;
  if (value.is_none()) return Content();
  if (const auto* s = value.get<std::string>()) return Content::text(*s);
  if (value.is<std::int64_t>() || value.is<double>()) return Content::atom(repr(value), MathClass::Ordinary);
  return type_error("content", value);
}

xstd::Result<Length> to_length(const Value& value) {
  if (const auto* l = value.get<Length>()) return *l;
  return type_error("length", value);
}

xstd::Result<bool> to_bool(const Value& value) {
  if (const auto* b = value.get<bool>()) return *b;
  return type_error("boolean", value);
}

xstd::Result<std::int64_t> to_int(const Value& value) {
  if (const auto* i = value.get<std::int64_t>()) return *i;
  return type_error("integer", value);
}

xstd::Result<double> to_float(const Value& value) {
  if (const auto* i = value.get<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* f = value.get<double>()) return *f;
  return type_error("float", value);
}

xstd::Result<std::string> to_str(const Value& value) {
  if (const auto* s = value.get<std::string>()) return *s;
  return type_error("string", value);
}

xstd::Result<double> to_angle_deg(const Value& value) {
  if (const auto* a = value.get<Angle>()) return a->deg;
  return type_error("angle", value);
}

xstd::Result<Rgba8> to_color(const Value& value) {
  if (const auto* c = value.get<Rgba8>()) return *c;
  return type_error("color", value);
}

xstd::Result<HAlign> to_align(const Value& value) {
  if (const auto* a = value.get<HAlign>()) return *a;
  return type_error("alignment", value);
}

Content join_content(const Content& a, const Content& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::vector<Content> children;
  auto add = [&](const Content& c) {
    if (const auto* seq = c.as<Sequence>()) {
      children.insert(children.end(), seq->children.begin(), seq->children.end());
    } else {
      children.push_back(c);
    }
  };
  add(a);
  add(b);
  return Content::sequence(std::move(children));
}

}  // namespace xmath::eval
