// The font and line records of the platform text system seam.

#include <cmath>
#include <unordered_map>

#include <gtest/gtest.h>

#include "loom/text/font.h"
#include "loom/text/line.h"
#include "loom/text/platform_text_system.h"

namespace loom::text {
namespace {

// The two families are built in different ways, one from a literal and one from a std::string, so
// equality and the hash have to follow the characters and not how the string is held.
TEST(FontRecords, EqualityAndHashCoverEveryField) {
  Font a {.family = "IBM Plex Sans", .features = FontFeatures({{"liga", 0}})};
  Font b {.family = xstd::SharedString(std::string("IBM Plex Sans")), .features = FontFeatures({{"liga", 0}})};
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Font> {}(a), std::hash<Font> {}(b));
  // A lookup by b under a key inserted as a needs both the hash and the equality to agree, as a
  // glyph or font cache keyed this way would.
  std::unordered_map<Font, int> map {{a, 1}};
  EXPECT_EQ(map.count(b), 1u);

  // Each copy differs from a in a single field, so a field left out of the comparison would make
  // one of the four equal to a and fail the loop below.
  Font other_weight = a;
  other_weight.weight = {700};
  Font other_style = a;
  other_style.style = FontStyle::Italic;
  Font other_fallbacks = a;
  other_fallbacks.fallbacks = FontFallbacks({"DejaVu Sans"});
  Font no_features = a;
  no_features.features = FontFeatures();
  for (const Font& different : {other_weight, other_style, other_fallbacks, no_features}) EXPECT_NE(a, different);
  // An empty list is the shared empty list.
  EXPECT_EQ(FontFeatures(), FontFeatures(std::vector<FontFeatures::Entry> {}));
}

// NaN is unequal to itself, and the comparison passes that on to the whole record. A font like
// this used as a key in an unordered_map could be inserted but not found again.
TEST(FontRecords, ANanWeightNeverMatches) {
  Font font {.family = "IBM Plex Sans", .weight = {std::nanf("")}};
  EXPECT_NE(font, font);
}

// The form tells an absent fallback list (None) from a present one (Some), and prints a whole
// weight with its decimal, 400.0.
TEST(FontRecords, DebugForm) {
  Font font {.family = "IBM Plex Sans", .features = FontFeatures({{"liga", 0}, {"ss01", 1}}),
             .fallbacks = FontFallbacks({"DejaVu Sans"}), .weight = {450.5}, .style = FontStyle::Oblique};
  EXPECT_EQ(font.debug(),
            "Font { family: \"IBM Plex Sans\", features: [(\"liga\", 0), (\"ss01\", 1)], fallbacks: "
            "Some([\"DejaVu Sans\"]), weight: 450.5, style: Oblique }");
  // A default font is not nameless: its family is the system UI font's placeholder name.
  EXPECT_EQ(Font {}.debug(),
            "Font { family: \".SystemUIFont\", features: [], fallbacks: None, weight: 400.0, style: Normal }");
}

TEST(FontRecords, FontDataKeepsOwnedBytesAlive) {
  auto data = FontData::from_owned({1, 2, 3});
  // bytes is a view and owns nothing. keep is what holds the storage once data is assigned over
  // below, so reading bytes[2] depends on it.
  auto keep = data.keep_alive();
  auto bytes = data.bytes();
  data = FontData::from_static({});
  EXPECT_EQ(bytes[2], 3);
  EXPECT_NE(keep, nullptr);
  static const std::uint8_t fixed[] = {9};
  // Static bytes need no owner, so a null result here is the normal answer and not a failure.
  EXPECT_EQ(FontData::from_static(fixed).keep_alive(), nullptr);
}

TEST(RenderGlyphParamsRecord, EqualParamsHashAlike) {
  RenderGlyphParams a {.font_id = {3}, .glyph_id = {40}, .font_size = 14, .scale_factor = 2, .subpixel_variant_x = 1};
  RenderGlyphParams b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<RenderGlyphParams> {}(a), std::hash<RenderGlyphParams> {}(b));
  b.is_emoji = true;
  EXPECT_NE(a, b);
  b = a;
  b.subpixel_variant_x = 2;
  // Unequal values may share a hash in general. This check shows that the subpixel variant goes
  // into it, and relies on 1 and 2 not colliding.
  EXPECT_NE(std::hash<RenderGlyphParams> {}(a), std::hash<RenderGlyphParams> {}(b));
  // The two zeros compare equal, so they hash alike.
  a.font_size = 0.0f;
  // b is copied after the size is set to zero, so the two records differ in the sign of that zero
  // and in nothing else.
  b = a;
  b.font_size = -0.0f;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<RenderGlyphParams> {}(a), std::hash<RenderGlyphParams> {}(b));
}

// The inline element between the runs adds no position: two glyphs from the first run and one from
// the second give three, and index 2 is the second run's glyph at 9.5.
TEST(LineRecord, GlyphPositionsRunOverEveryGlyphRun) {
  Line line;
  GlyphRun first;
  first.glyphs = {{.id = {1}, .position = {geometry::px(0), geometry::px(0)}}, {.id = {2}, .position = {geometry::px(5), geometry::px(0)}}};
  GlyphRun second;
  second.glyphs = {{.id = {3}, .position = {geometry::px(9.5), geometry::px(-1)}}};
  line.items = {first, InlineElement {}, second};
  line.size = {geometry::px(12), geometry::px(20)};
  ASSERT_EQ(line.glyph_positions().size(), 3u);
  EXPECT_EQ(line.glyph_positions()[2].x.value, 9.5);
  EXPECT_EQ(line.debug(), "Line { size: Size { 12 px × 20 px }, glyph_positions: [(0 px, 0 px), (5 px, 0 px), (9.5 px, -1 px)] }");
}

}  // namespace
}  // namespace loom::text
