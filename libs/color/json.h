#pragma once
// Colours in JSON records: a colour is a hex string ("#rgb" to "#rrggbbaa")
// read into an Hsla and written as "#rrggbbaa" (channels rounded to bytes).
// Including this header lets an xjson record hold color::Hsla members.

#include "color/color.h"

namespace xjson {
class Value;
class Cx;
class Writer;
class DebugWriter;
}  // namespace xjson

namespace color {

// Anything but a string fails with the invalid-type error expecting "a
// string in the format #rrggbb or #rrggbbaa"; a string the hex parser
// refuses fails with the parser's message, placed after the value.
bool xjson_read(const xjson::Value& value, Hsla& out, xjson::Cx& cx);
void xjson_write(xjson::Writer& writer, const Hsla& value);
void xjson_debug(xjson::DebugWriter& writer, const Hsla& value);

// "#rrggbbaa" with each channel rounded to the nearest byte.
std::string hex_text(const Rgba& c);

}  // namespace color
