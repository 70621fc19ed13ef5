#pragma once
// The font files the program carries, compiled into it: IBM Plex Sans (14
// styles) and Serif (2) for the interface, and the code font's 10 styles
// (under "fonts/lilex/", where IBM Plex Mono stands in for Lilex); apart
// from them, the 15 files the math typesetting sets formulas in.
// The bytes are the embedded data itself, read-only for the whole run.
//
//   for (const auto& font : bundled_fonts::font_files()) use(font.path, font.bytes);

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bundled_fonts {

struct FontFile {
  // The full asset path, as "fonts/ibm-plex-sans/IBMPlexSans-Regular.ttf".
  std::string_view path;
  std::span<const std::uint8_t> bytes;
};

// In the order the application lists its fonts.
const std::vector<FontFile>& font_files();

// The math typesetting's files under "math-fonts/": Linux Libertine O
// (Regular, Bold, Italic, Bold Italic, Semibold, Semibold Italic), Latin
// Modern Math, Latin Modern Roman 10 (Regular, Bold, Italic, Bold Italic) and
// DejaVu Sans Mono (Bold, Bold Oblique, Oblique, Book), in that order.
const std::vector<FontFile>& math_font_files();

}  // namespace bundled_fonts
