#pragma once
// What a character is in a formula: its spacing class, whether it can be a
// stretched delimiter, whether it is an integral (scripts, never limits),
// and the combining form of an accent mark.
//
//   default_class(U'∑');   // MathClass::Operator
//   is_delimiter("⟨");     // true

#include <string_view>

#include "xmath/eval/content.h"

namespace xmath::eval {

// TeX's class of the character: relations include the arrows and ':',
// '!' and '?' close, '.' and '/' are ordinary.
MathClass default_class(char32_t c);

// A character that a left-right group or a sized delimiter stretches, or the
// zero-width space that stands for a null delimiter.
bool is_delimiter(std::string_view text);

bool is_integral(char32_t c);

// The combining mark an accent function or mark character stands for; the
// character itself when it is already combining, 0 when it is no accent.
char32_t combining_accent(char32_t mark);

// The one character of `text`, or 0 when it holds none or several.
char32_t single_char(std::string_view text);

}  // namespace xmath::eval
