#pragma once
// Texts of numbers: the shortest decimal that reads back to the same value,
// laid out as the JSON writer writes it ("1e20", "0.1", "3.0", "1.5e-7")
// and as the diagnostic form writes it ("1e16", "1e-5", "1.0", "NaN").

#include <string>

namespace xjson {

// JSON form of a finite float: positional for a decimal point position in
// -5..16 (float: -6..13), otherwise exponential; always with a fraction or
// an exponent, so that it reads back as a float.
std::string json_number_text(double value);
std::string json_number_text(float value);

// Diagnostic form: exponential when the magnitude is at least 1e16 or non-zero
// and below 1e-4, else positional with at least one fractional digit.
std::string debug_number_text(double value);
std::string debug_number_text(float value);

}  // namespace xjson
