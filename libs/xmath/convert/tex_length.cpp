#include "xmath/convert/tex_length.h"

#include <charconv>

#include <fmt/format.h>

namespace xmath::convert {

namespace {
struct Unit {
  std::string_view name;
  double factor;
  bool em;
};
// Points are the markup's points; mu are eighteenths of an em.
constexpr Unit kUnits[] {
    {"pt", 1, false},      {"bp", 1, false},    {"px", 1, false},          {"pc", 12, false},
    {"in", 72, false},     {"cm", 72 / 2.54, false}, {"mm", 72 / 25.4, false}, {"dd", 1.07, false},
    {"cc", 12.84, false},  {"sp", 1.0 / 65536, false}, {"em", 1, true},     {"ex", 0.43, true},
    {"mu", 1.0 / 18, true},
};
}  // namespace

std::optional<TexLength> parse_tex_length(std::string_view text) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  };
  skip();
  bool negative = false;
  while (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative ^= text[i] == '-';
    ++i;
  }
  std::size_t start = i;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
  if (i == start) return std::nullopt;
  double number = 0;
  std::string digits(text.substr(start, i - start));
  if (digits.front() == '.') digits.insert(digits.begin(), '0');
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  skip();
  for (const Unit& unit : kUnits) {
    if (text.substr(i, 2) == unit.name) {
      TexLength out;
      out.value = (negative ? -number : number) * unit.factor;
      out.em = unit.em;
      out.consumed = i + 2;
      return out;
    }
  }
  return std::nullopt;
}

std::string markup_length(const TexLength& length) {
  std::string number = fmt::format("{:.4f}", length.value);
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  if (number == "-0") number = "0";
  return number + (length.em ? "em" : "pt");
}

}  // namespace xmath::convert
