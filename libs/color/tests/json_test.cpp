/*
 * Reads and writes colours through the public JSON functions, so parsing, rounding and error
 * positions are tested together.
 */
#include "color/json.h"

#include <gtest/gtest.h>

#include "xjson/codec.h"

namespace {

TEST(ColorJson, ReadsHexStringsAndWritesEightDigits) {
  auto white = xjson::from_str<color::Hsla>("\"#fff\"");
  ASSERT_TRUE(white.ok());
  EXPECT_EQ(*white, (color::Hsla { 0, 0, 1, 1 }));
  EXPECT_EQ(xjson::to_json(*white), "\"#ffffffff\"");
  auto faded = xjson::from_str<color::Hsla>("\"#0060de4d\"");
  ASSERT_TRUE(faded.ok());
  // Rounding to bytes absorbs the float error of the trip through HSL, so the text survives.
  EXPECT_EQ(xjson::to_json(*faded), "\"#0060de4d\"");
  auto number = xjson::from_str<color::Hsla>("5");
  ASSERT_FALSE(number.ok());
  EXPECT_EQ(number.error().message(), "invalid type: integer `5`, expected a string in the format #rrggbb or #rrggbbaa at line 1 column 1");
  auto bad = xjson::from_str<color::Hsla>("\"#12\"");
  ASSERT_FALSE(bad.ok());
  // The quoted text is five characters long, which puts the error at column 5.
  EXPECT_EQ(bad.error().message(),
            "invalid RGBA hex color: '#12'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa at line 1 column 5");
  EXPECT_EQ(xjson::to_debug(color::Hsla { 0, 0, 1, 1 }), "Hsla { h: 0.0, s: 0.0, l: 1.0, a: 1.0 }");
}

}  // namespace
