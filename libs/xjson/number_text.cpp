/*
 * Turns floating-point numbers into decimal text in two steps: shortest() splits the scientific
 * form from to_chars into sign, digits and exponent, then positional() or exponential() lays these
 * out again. json_text and debug_text differ in the limits at which they change layout, and
 * debug_text also words NaN and the infinities. Everything is templated on the type, because a
 * float widened to double would need more digits to read back.
 */
#include "xjson/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace xjson {

namespace {

// The shortest round-trip digits of a finite non-zero value and the decimal
// exponent of its first digit (value = d.ddd x 10^exp10).
struct Digits {
  bool negative { false };
  std::string digits;
  int exp10 { 0 };
};

template <class F>
Digits shortest(F value) {
  // The value must be finite, as the loops below expect digits and an `e`. 1.5e-07 ends up as
  // digits "15" and exp10 -7.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  Digits d;
  std::size_t i = 0;
  if (text[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] != 'e'; ++i)
    if (text[i] != '.') d.digits += text[i];
  ++i;  // 'e'
  int sign = 1;
  if (text[i] == '+' || text[i] == '-') {
    sign = text[i] == '-' ? -1 : 1;
    ++i;
  }
  int e = 0;
  for (; i < text.size(); ++i) e = e * 10 + (text[i] - '0');
  d.exp10 = sign * e;
  return d;
}

std::string exponential(const Digits& d) {
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += 'e';
  out += std::to_string(d.exp10);
  return out;
}

// Positional form with the decimal point after `point` digits (point may be
// zero or negative, or beyond the digits).
std::string positional(const Digits& d, int point) {
  std::string out = d.negative ? "-" : "";
  int n = static_cast<int>(d.digits.size());
  // With digits "15", point -2 gives 0.0015, point 1 gives 1.5 and point 4 gives 1500.0.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += d.digits;
  } else if (point >= n) {
    out += d.digits;
    out.append(static_cast<std::size_t>(point - n), '0');
    out += ".0";
  } else {
    out.append(d.digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(point));
  }
  return out;
}

template <class F>
std::string json_text(F value, int max_point, int min_point) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  Digits d = shortest(value);
  int point = d.exp10 + 1;
  // The lower limit is exclusive and the upper inclusive. For a double, 1e15 has point 16 and is
  // written 1000000000000000.0, while 1e16 has point 17 and stays exponential; 1e-5 has point -4
  // and is written 0.00001, 1e-6 has point -5 and is not.
  if (point > min_point && point <= max_point) return positional(d, point);
  return exponential(d);
}

template <class F>
std::string debug_text(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  F magnitude = std::fabs(value);
  Digits d = shortest(value);
  // The limits are rounded to F before comparing, so the float nearest to 1e-4 is not below its
  // own limit and prints as 0.0001.
  if (magnitude < F(1e-4) || magnitude >= F(1e16)) return exponential(d);
  return positional(d, d.exp10 + 1);
}

}  // namespace

std::string json_number_text(double value) { return json_text(value, 16, -5); }
std::string json_number_text(float value) { return json_text(value, 13, -6); }
std::string debug_number_text(double value) { return debug_text(value); }
std::string debug_number_text(float value) { return debug_text(value); }

}  // namespace xjson
