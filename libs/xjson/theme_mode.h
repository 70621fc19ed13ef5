#pragma once
// The appearance in JSON records: "LIGHT" or "DARK", or the one-key object
// form {"DARK": null}; the diagnostic form prints Light or Dark. Including
// this header lets an xjson record hold xstd::ThemeMode members (the
// colour-scheme and the code-theme packs both write it).

#include "xstd/theme_mode.h"

namespace xjson {
class Value;
class Cx;
class Scanner;
class Writer;
class DebugWriter;
}  // namespace xjson

namespace xstd {

bool xjson_read(const xjson::Value& value, ThemeMode& out, xjson::Cx& cx);
bool xjson_scan(xjson::Scanner& scanner, ThemeMode& out);
void xjson_write(xjson::Writer& writer, const ThemeMode& value);
void xjson_debug(xjson::DebugWriter& writer, const ThemeMode& value);

}  // namespace xstd
