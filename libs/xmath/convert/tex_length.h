#pragma once
// TeX lengths as spacing commands take them ("1.5em", "-3mu", "2 cm"), in
// the markup's two units: points and em.
//
//   auto length = parse_tex_length("18mu");  // 1em, 4 bytes read
//   markup_length(*length);                  // "1em"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xmath::convert {

struct TexLength {
  double value { 0 };
  bool em { false };
  // The bytes of the text the length took.
  std::size_t consumed { 0 };
  std::size_t size() const { return consumed; }
};

// A length at the start of `text`: a signed number and a unit, blanks
// allowed before each.
std::optional<TexLength> parse_tex_length(std::string_view text);

// "1.5em", "28.3465pt": at most four decimals, no exponent.
std::string markup_length(const TexLength& length);

}  // namespace xmath::convert
