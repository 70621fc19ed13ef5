#pragma once
// The debug form of content: one line of nested parentheses, the form the
// tests compare trees in.
//
//   debug_form(tree);  // (seq (ord "x") (bin "+") (frac (ord "1") (ord "2")))
//
// Texts are quoted; a quote, a backslash, control characters, the zero-width
// space and combining marks are written as escapes (\u{200b}).

#include <string>

#include "xmath/eval/content.h"

namespace xmath::eval {

std::string debug_form(const Content& content);

// "16pt", "0.5em", "1pt+0.5em"; "0pt" for nothing.
std::string length_text(const Length& length);
// "#rrggbbaa" in lower case.
std::string rgba_text(const Rgba8& color);
// A quoted text, escaped as above.
std::string quoted(std::string_view text);

}  // namespace xmath::eval
