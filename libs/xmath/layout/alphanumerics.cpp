#include "xmath/layout/alphanumerics.h"

#include <utility>

namespace xmath::layout {

namespace {

using eval::MathVariant;

enum class Latin { Bold, Italic, BoldItalic, Script, BoldScript, Fraktur, DoubleStruck, BoldFraktur, Sans, SansBold,
                   SansItalic, SansBoldItalic, Mono };

// The start of each Latin alphabet (capitals, then small letters).
constexpr char32_t kLatinStart[] {0x1D400, 0x1D434, 0x1D468, 0x1D49C, 0x1D4D0, 0x1D504, 0x1D538,
                                  0x1D56C, 0x1D5A0, 0x1D5D4, 0x1D608, 0x1D63C, 0x1D670};

// The letters the block leaves to Letterlike Symbols.
struct Hole {
  Latin alphabet;
  char32_t letter;
  char32_t replacement;
};
constexpr Hole kHoles[] {
    {Latin::Italic, U'h', 0x210E},      {Latin::Script, U'B', 0x212C},       {Latin::Script, U'E', 0x2130},
    {Latin::Script, U'F', 0x2131},      {Latin::Script, U'H', 0x210B},       {Latin::Script, U'I', 0x2110},
    {Latin::Script, U'L', 0x2112},      {Latin::Script, U'M', 0x2133},       {Latin::Script, U'R', 0x211B},
    {Latin::Script, U'e', 0x212F},      {Latin::Script, U'g', 0x210A},       {Latin::Script, U'o', 0x2134},
    {Latin::Fraktur, U'C', 0x212D},     {Latin::Fraktur, U'H', 0x210C},      {Latin::Fraktur, U'I', 0x2111},
    {Latin::Fraktur, U'R', 0x211C},     {Latin::Fraktur, U'Z', 0x2128},      {Latin::DoubleStruck, U'C', 0x2102},
    {Latin::DoubleStruck, U'H', 0x210D}, {Latin::DoubleStruck, U'N', 0x2115}, {Latin::DoubleStruck, U'P', 0x2119},
    {Latin::DoubleStruck, U'Q', 0x211A}, {Latin::DoubleStruck, U'R', 0x211D}, {Latin::DoubleStruck, U'Z', 0x2124},
};

enum class Greek { Bold, Italic, BoldItalic, SansBold, SansBoldItalic };
constexpr char32_t kGreekStart[] {0x1D6A8, 0x1D6E2, 0x1D71C, 0x1D756, 0x1D790};

enum class Digit { Bold, DoubleStruck, Sans, SansBold, Mono };
constexpr char32_t kDigitStart[] {0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6};

bool is_latin(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// Where a Greek letter stands in the block's Greek alphabets (capitals
// with ϴ after Ρ, ∇, small letters, then ∂ ϵ ϑ ϰ ϕ ϱ ϖ), or -1.
int greek_index(char32_t c) {
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<int>(c - 0x391);
  if (c == 0x3F4) return 17;
  if (c == 0x2207) return 25;
  if (c >= 0x3B1 && c <= 0x3C9) return static_cast<int>(26 + c - 0x3B1);
  static constexpr char32_t kTail[] {0x2202, 0x3F5, 0x3D1, 0x3F0, 0x3D5, 0x3F1, 0x3D6};
  for (int i = 0; i < 7; ++i)
    if (kTail[i] == c) return 51 + i;
  return -1;
}

bool is_small_greek(int index) { return index >= 26; }

std::optional<Latin> latin_alphabet(MathVariant variant, bool bold, bool italic) {
  switch (variant) {
    case MathVariant::Serif:
      if (bold) return italic ? Latin::BoldItalic : Latin::Bold;
      if (italic) return Latin::Italic;
      return std::nullopt;
    case MathVariant::Sans:
      if (bold) return italic ? Latin::SansBoldItalic : Latin::SansBold;
      return italic ? Latin::SansItalic : Latin::Sans;
    case MathVariant::Calligraphic: return bold ? Latin::BoldScript : Latin::Script;
    case MathVariant::Fraktur: return bold ? Latin::BoldFraktur : Latin::Fraktur;
    case MathVariant::DoubleStruck: return Latin::DoubleStruck;
    case MathVariant::Monospace: return Latin::Mono;
  }
  return std::nullopt;
}

std::optional<Greek> greek_alphabet(MathVariant variant, bool bold, bool italic) {
  if (variant == MathVariant::Serif) {
    if (bold) return italic ? Greek::BoldItalic : Greek::Bold;
    if (italic) return Greek::Italic;
  }
  if (variant == MathVariant::Sans && bold) return italic ? Greek::SansBoldItalic : Greek::SansBold;
  return std::nullopt;
}

std::optional<Digit> digit_alphabet(MathVariant variant, bool bold) {
  switch (variant) {
    case MathVariant::Serif: return bold ? std::optional<Digit>(Digit::Bold) : std::nullopt;
    case MathVariant::Sans: return bold ? Digit::SansBold : Digit::Sans;
    case MathVariant::DoubleStruck: return Digit::DoubleStruck;
    case MathVariant::Monospace: return Digit::Mono;
    default: return std::nullopt;
  }
}

}  // namespace

char32_t styled_char(char32_t c, MathVariant variant, bool bold, std::optional<bool> italic) {
  if (is_latin(c)) {
    const bool slanted = italic.value_or(variant == MathVariant::Serif);
    auto alphabet = latin_alphabet(variant, bold, slanted);
    if (!alphabet) return c;
    for (const Hole& hole : kHoles)
      if (hole.alphabet == *alphabet && hole.letter == c) return hole.replacement;
    const char32_t index = c <= U'Z' ? c - U'A' : 26 + c - U'a';
    return kLatinStart[static_cast<int>(*alphabet)] + index;
  }
  if (c == 0x131 || c == 0x237) {
    if (variant == MathVariant::Serif && !bold && italic.value_or(true)) return c == 0x131 ? 0x1D6A4 : 0x1D6A5;
    return c;
  }
  if (c >= U'0' && c <= U'9') {
    auto alphabet = digit_alphabet(variant, bold);
    return alphabet ? kDigitStart[static_cast<int>(*alphabet)] + (c - U'0') : c;
  }
  const int index = greek_index(c);
  if (index >= 0) {
    const bool slanted = italic.value_or(variant == MathVariant::Serif && is_small_greek(index));
    auto alphabet = greek_alphabet(variant, bold, slanted);
    if (!alphabet) return c;
    return kGreekStart[static_cast<int>(*alphabet)] + static_cast<char32_t>(index);
  }
  return c;
}

}  // namespace xmath::layout
