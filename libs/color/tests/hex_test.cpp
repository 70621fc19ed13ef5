/*
 * Checks which hex texts are accepted, the exact message for each kind of refusal, and the
 * twelve-step scale. Both parser tests run a table through color_from_hex and print the text of a
 * failing row. The expected messages are built apart from the code under test, so a change of
 * wording there shows up here.
 */
#include "color/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using color::color_from_hex;
using color::Rgba;

constexpr const char* kExpected = "Expected #rgb, #rgba, #rrggbb, or #rrggbbaa";

// Quotes the text as given, because the parser reports the caller's text and not the trimmed one.
std::string format_error(const std::string& text) { return "invalid RGBA hex color: '" + text + "'. " + kExpected; }

TEST(ColorFromHex, ParsesEveryForm) {
  struct Case {
    std::string text;
    Rgba want;
  };
  const Case cases[] = {
    { "#fff", { 1, 1, 1, 1 } },
    { "  #FFF\t", { 1, 1, 1, 1 } },
    { "#ffffffff", { 1, 1, 1, 1 } },
    { "#0008", { 0, 0, 0, 0x88 / 255.0f } },
    { "#ff8000", { 1, 0x80 / 255.0f, 0, 1 } },
    { "#ffffff80", { 1, 1, 1, 128 / 255.0f } },
    { "#AbCdEf", { 0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 1 } },
    { "\u3000#000\u00a0", { 0, 0, 0, 1 } },  // Unicode white space is trimmed too
    // The integer parser takes a leading plus sign: "+f" reads as 15.
    { "#+f+f+f", { 15 / 255.0f, 15 / 255.0f, 15 / 255.0f, 1 } },
  };
  for (const Case& c : cases) {
    auto parsed = color_from_hex(c.text);
    // Stops before the dereference below, which needs a parsed value.
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message();
    // Equality is exact: the wanted channels are written as the same byte / 255.0f division the
    // parser does.
    EXPECT_EQ(*parsed, c.want) << c.text;
  }
}

TEST(ColorFromHex, RefusesWithTheExactTexts) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Lengths count bytes, not letters. "#éab" has four bytes after the sign, so it takes the short
  // form, and the first one-byte cut falls inside the two-byte letter.
  const Case cases[] = {
    { "#fffff", format_error("#fffff") },
    { "ffffff", format_error("ffffff") },
    { "a#fff", format_error("a#fff") },
    { "  #12345  ", format_error("  #12345  ") },
    { "#1234567", format_error("#1234567") },
    { "", format_error("") },
    { "#", format_error("#") },
    // The hex part "#fff" is four bytes, so the short form; its red is "#".
    { "##fff", "invalid digit found in string" },
    { "#ggg", "invalid digit found in string" },
    { "#fff+ff", "invalid digit found in string" },  // "+f" is fine, "f+" is not
    { "#+ff", "invalid digit found in string" },     // a lone plus sign
    { "#-f-f-f", "invalid digit found in string" },
    { "#\u00e9ab", "invalid unicode characters in color: r component of #rgb/#rgba for value: '#\u00e9ab'" },
    { "#ab\u00e9", "invalid unicode characters in color: b component of #rgb/#rgba for value: '#ab\u00e9'" },
    { "#abc\u00e9d", "invalid unicode characters in color: g component of #rrggbb/#rrggbbaa for value: '#abc\u00e9d'" },
    { "#abcde\u00e9f", "invalid unicode characters in color: b component of #rrggbb/#rrggbbaa for value: '#abcde\u00e9f'" },
    { "#abcdef\u00e9", "invalid digit found in string" },  // a whole two-byte letter as alpha
    { "#\u20ac\u20ac", "invalid unicode characters in color: r component of #rrggbb/#rrggbbaa for value: '#\u20ac\u20ac'" },
  };
  for (const Case& c : cases) {
    auto parsed = color_from_hex(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error().message(), c.message) << c.text;
  }
}

TEST(ColorScaleFromHex, ConvertsInOrder) {
  auto scale = color::color_scale_from_hex({ "#000", "#fff", "#f00", "#0f0", "#00f", "#000", "#000", "#000", "#000", "#000",
                                             "#000", "#ffffff80" });
  // White has no hue or saturation, so the conversion gives exact zeros and a lightness of 1.
  EXPECT_EQ(scale[1], (color::Hsla { 0, 0, 1, 1 }));
  EXPECT_FLOAT_EQ(scale[3].h, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(scale[4].h, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(scale[11].a, 128 / 255.0f);
}

TEST(ColorScaleFromHexDeathTest, StopsOnABadConstant) {
  // Eleven good texts and a last one without '#'. The death test runs the call in a child process
  // and matches only the start of the message.
  EXPECT_DEATH(color::color_scale_from_hex({ "#000", "#000", "#000", "#000", "#000", "#000", "#000", "#000", "#000", "#000",
                                             "#000", "fff" }),
               "Hex color should be valid: invalid RGBA hex color: 'fff'");
}

}  // namespace
