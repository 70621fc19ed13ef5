// Font resolution, aliases, added fonts, metrics and glyph questions of
// FtTextSystem, on the bundled fonts.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "bundled-fonts/bundled_fonts.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom-linux/text/ft_text_system_state.h"
#include "pinned_text_system.h"

namespace loom_linux::text {
namespace {

using loom::text::Font;
using loom::text::FontFeatures;
using loom::text::FontId;
using loom::text::GlyphId;

// Only the family is set; the other fields keep their defaults, weight 400 and normal style among
// them.
Font family(std::string name) { return Font {.family = xstd::SharedString(std::move(name))}; }

// Opened as binary so that no byte is translated. A file that cannot be opened gives an empty
// vector rather than an error.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own fonts and text system, so ids, added data and installed files do not
// carry over. The fonts must be declared before the text system, whose initialiser uses them.
class FtFontsTest : public ::testing::Test {
 protected:
  test_fonts::PinnedFonts fonts;
  std::shared_ptr<FtTextSystem> text_system = fonts.make_text_system();
};

TEST_F(FtFontsTest, FamilyAliasesResolveToTheBundledFamilies) {
  struct Case {
    const char* requested;
    const char* family;
  };
  // DejaVu Sans is requested under its own name, which shows that a family without an alias passes
  // through unchanged.
  for (auto [requested, expected] : {Case {".SystemUIFont", "IBM Plex Sans"}, Case {".QuorvelSans", "IBM Plex Sans"},
                                     Case {"Quorvel Plex Sans", "IBM Plex Sans"}, Case {".QuorvelMono", "IBM Plex Mono"},
                                     Case {"Quorvel Plex Mono", "IBM Plex Mono"}, Case {"Lilex", "IBM Plex Mono"},
                                     Case {"DejaVu Sans", "DejaVu Sans"}}) {
    auto id = text_system->font_id(family(requested));
    ASSERT_TRUE(id) << requested << ": " << id.error().display_chain();
    EXPECT_EQ(text_system->family_of(*id), expected) << requested;
  }
  EXPECT_EQ(text_system->ui_font_family(), "IBM Plex Sans");
}

TEST_F(FtFontsTest, TwoMonoAliasesGetTwoIdsOnOneFace) {
  auto a = text_system->font_id(family(".QuorvelMono")).value();
  // Read between the two lookups, so a second face opened for the other alias would show as a
  // higher count. Ids belong to the requested font, while the open face is shared.
  auto faces = text_system->face_count();
  auto b = text_system->font_id(family("Quorvel Plex Mono")).value();
  EXPECT_NE(a, b);
  EXPECT_EQ(text_system->face_count(), faces);
  // The second lookup of the same font is the same id.
  EXPECT_EQ(text_system->font_id(family(".QuorvelMono")).value(), a);
}

// Fontconfig can propose a substitute for an unknown family. The lookup has to report an error
// instead, with the whole requested font in its message.
TEST_F(FtFontsTest, AMatchCountsOnlyForTheFamilyAskedFor) {
  Font font = family("No Such Family");
  auto id = text_system->font_id(font);
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().message(), "Failed to select font: " + font.debug());
  EXPECT_EQ(font.debug(),
            "Font { family: \"No Such Family\", features: [], fallbacks: None, weight: 400.0, style: Normal }");
}

TEST_F(FtFontsTest, WeightAndStyleChooseTheFace) {
  auto regular = text_system->font_id(family("IBM Plex Sans")).value();
  Font bold_italic = family("IBM Plex Sans");
  bold_italic.weight = {700};
  bold_italic.style = loom::text::FontStyle::Italic;
  auto other = text_system->font_id(bold_italic).value();
  // The bold italic lookup must have opened another face, not merely handed out another id for the
  // regular one.
  EXPECT_NE(text_system->face_count(), 1u);
  EXPECT_NE(regular, other);
  EXPECT_EQ(text_system->family_of(other), "IBM Plex Sans");
}

TEST_F(FtFontsTest, AFontInstalledAfterStartUpIsFoundAfterOneRescan) {
  // This failure shows that the family is absent at first. The same text system is then asked
  // again, so it can succeed only by noticing the file copied in between.
  ASSERT_FALSE(text_system->font_id(family("IBM Plex Serif")));
  std::filesystem::copy_file(test_fonts::plex_folder("IBM-Plex-Serif") / "IBMPlexSerif-Regular.woff",
                             fonts.install_folder() / "IBMPlexSerif-Regular.woff");
  auto id = text_system->font_id(family("IBM Plex Serif"));
  ASSERT_TRUE(id) << id.error().display_chain();
  EXPECT_EQ(text_system->family_of(*id), "IBM Plex Serif");
}

TEST_F(FtFontsTest, AFaceThatFailsToOpenFallsThroughToTheNextMatch) {
  // Both weights are in place before the new text system is made below, so its scan knows them
  // both.
  for (const char* name : {"IBMPlexSerif-Regular.woff", "IBMPlexSerif-Medium.woff"})
    std::filesystem::copy_file(test_fonts::plex_folder("IBM-Plex-Serif") / name, fonts.install_folder() / name);
  auto scanned = fonts.make_text_system();
  // Spoilt after the scan: fontconfig still offers it first.
  std::ofstream(fonts.install_folder() / "IBMPlexSerif-Regular.woff", std::ios::trunc) << "not a font";
  // The request has weight 400, so Regular is the closer match. Its file no longer holds a font,
  // and the lookup must go on to Medium instead of failing.
  auto id = scanned->font_id(family("IBM Plex Serif"));
  ASSERT_TRUE(id) << id.error().display_chain();
  EXPECT_TRUE(scanned->face_key(*id).ends_with("IBMPlexSerif-Medium.woff#0")) << scanned->face_key(*id);
}

TEST_F(FtFontsTest, AddedFontsAreSearchedBeforeTheSystemsAndAlone) {
  // A family that only added data has.
  ASSERT_FALSE(text_system->font_id(family("IBM Plex Sans Thai")));
  auto thai = read_file(test_fonts::plex_folder("IBM-Plex-Sans-Thai") / "IBMPlexSansThai-Regular.woff");
  ASSERT_FALSE(thai.empty());
  ASSERT_TRUE(text_system->add_fonts({loom::text::FontData::from_owned(thai)}));
  auto thai_id = text_system->font_id(family("IBM Plex Sans Thai"));
  ASSERT_TRUE(thai_id) << thai_id.error().display_chain();

  // A family both have: the added face wins.
  auto dejavu = read_file(test_fonts::dejavu_folder() / "DejaVuSans.ttf");
  ASSERT_TRUE(text_system->add_fonts({loom::text::FontData::from_owned(dejavu)}));
  auto id = text_system->font_id(family("DejaVu Sans")).value();
  // The Thai data was added first, so the DejaVu data is number 1, counting from zero. The memory
  // prefix tells it from the installed DejaVu Sans.
  EXPECT_EQ(text_system->face_key(id), "memory:1#0");
  auto names = text_system->all_font_names();
  // The list holds both sources: the Thai family comes from added data, the emoji family from the
  // installed fonts.
  EXPECT_NE(std::find(names.begin(), names.end(), "IBM Plex Sans Thai"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Noto Color Emoji"), names.end());
}

TEST_F(FtFontsTest, TheBundledFontsAreAddedInOneCallAndWinTheirFamilies) {
  std::vector<loom::text::FontData> bundled;
  for (const auto& file : bundled_fonts::font_files()) bundled.push_back(loom::text::FontData::from_static(file.bytes));
  // Taken before the vector is moved into add_fonts, since its size cannot be relied on
  // afterwards.
  const std::size_t count = bundled.size();
  ASSERT_TRUE(text_system->add_fonts(std::move(bundled)));
  for (const char* name : {"IBM Plex Sans", "IBM Plex Serif", "Lilex"}) {
    auto id = text_system->font_id(family(name));
    ASSERT_TRUE(id) << name;
    EXPECT_TRUE(text_system->face_key(*id).starts_with("memory:")) << name << ": " << text_system->face_key(*id);
  }
  EXPECT_EQ(text_system->added_font_data(), count);
  // A second source naming the same bytes (the code fonts) reads none again.
  std::vector<loom::text::FontData> again;
  for (const auto& file : bundled_fonts::font_files()) again.push_back(loom::text::FontData::from_static(file.bytes));
  ASSERT_TRUE(text_system->add_fonts(std::move(again)));
  // The second round passes the same static bytes, so the number of stored font data stays at
  // count instead of doubling.
  EXPECT_EQ(text_system->added_font_data(), count);
}

TEST_F(FtFontsTest, FontDataThatFailsToLoadIsAnErrorAndChangesNothing) {
  std::vector<std::uint8_t> garbage(64, 0x5a);
  auto added = text_system->add_fonts({loom::text::FontData::from_owned(garbage)});
  ASSERT_FALSE(added);
  EXPECT_NE(added.error().message().find("Failed to load font"), std::string::npos);
  // A lookup that works after the failed add shows that the text system is still usable.
  EXPECT_TRUE(text_system->font_id(family("IBM Plex Sans")));
}

// An empty list stays empty, so the shaper's own defaults apply. Otherwise the three ligature
// switches are put at the end: liga 0 and ss01 1 become ss01 1, liga 0, clig 1, calt 1. A switch
// the caller named keeps its value, and the others are written out as 1.
TEST(ShapingFeatures, LigatureSwitchesAndTheEmptyList) {
  EXPECT_TRUE(shaping_features(FontFeatures()).empty());
  auto features = shaping_features(FontFeatures({{"liga", 0}, {"ss01", 1}}));
  ASSERT_EQ(features.size(), 4u);
  EXPECT_EQ(features[0].tag, HB_TAG('s', 's', '0', '1'));
  EXPECT_EQ(features[1].tag, HB_TAG('l', 'i', 'g', 'a'));
  EXPECT_EQ(features[1].value, 0u);
  EXPECT_EQ(features[2].tag, HB_TAG('c', 'l', 'i', 'g'));
  EXPECT_EQ(features[2].value, 1u);
  EXPECT_EQ(features[3].tag, HB_TAG('c', 'a', 'l', 't'));
  EXPECT_EQ(features[3].value, 1u);
}

// A HarfBuzz tag is made of four bytes, so a three-letter tag ends the process with a message. The
// death test runs the call in a child process, and the remaining tests go on.
TEST(ShapingFeaturesDeathTest, ATagShorterThanFourBytesStops) {
  EXPECT_DEATH((void)shaping_features(FontFeatures({{"lig", 1}})), "font feature tag shorter than four bytes");
}

TEST_F(FtFontsTest, MetricsHaveANegativeDescentAndABoxFromBottomToTop) {
  auto id = text_system->font_id(family("DejaVu Sans")).value();
  auto metrics = text_system->font_metrics(id);
  EXPECT_EQ(metrics.units_per_em, 2048u);
  EXPECT_GT(metrics.ascent, 0);
  EXPECT_LT(metrics.descent, 0);
  EXPECT_GT(metrics.cap_height, metrics.x_height);
  EXPECT_GT(metrics.x_height, 0);
  // The y axis points up from the baseline, so the box starts below zero at its bottom edge. Its
  // height is measured from there and therefore exceeds the ascent.
  EXPECT_LT(metrics.bounding_box_y, 0);
  EXPECT_GT(metrics.bounding_box_height, metrics.ascent);
  // The em size differs by font, 2048 units here against 1000, so raw metrics of two fonts compare
  // only after dividing by it.
  EXPECT_EQ(text_system->font_metrics(text_system->font_id(family("IBM Plex Sans")).value()).units_per_em, 1000u);
}

TEST_F(FtFontsTest, GlyphsBoundsAndAdvances) {
  auto id = text_system->font_id(family("IBM Plex Mono")).value();
  auto glyph = text_system->glyph_for_char(id, U'x');
  ASSERT_TRUE(glyph);
  EXPECT_NE(glyph->value, 0u);
  // A character the font lacks is the missing glyph, not none.
  EXPECT_EQ(text_system->glyph_for_char(id, U'\u4e2d'), GlyphId {0});
  // 0xD800 is a surrogate, not a character, so the answer is no glyph at all, unlike the missing
  // glyph above.
  EXPECT_FALSE(text_system->glyph_for_char(id, 0xD800));

  auto advance = text_system->advance(id, *glyph).value();
  EXPECT_EQ(advance.width, 600);  // monospace, 1000 units per em
  EXPECT_EQ(advance.height, 0);
  auto bounds = text_system->typographic_bounds(id, *glyph).value();
  EXPECT_GE(bounds.origin.y, 0);  // x sits on the baseline
  EXPECT_GT(bounds.size.width, 0);
  EXPECT_GT(bounds.size.height, 0);
  // The tail of p hangs below the baseline, so its box starts at a negative y, where that of x
  // does not.
  auto descender = text_system->typographic_bounds(id, text_system->glyph_for_char(id, U'p').value()).value();
  EXPECT_LT(descender.origin.y, 0);
  // 1 << 20 is 1048576, far above the 65535 that a 16-bit glyph index can reach, so no face here
  // has such a glyph. Both questions answer with an error and do not stop the process.
  EXPECT_FALSE(text_system->advance(id, GlyphId {1u << 20}));
  EXPECT_FALSE(text_system->typographic_bounds(id, GlyphId {1u << 20}));
}

TEST_F(FtFontsTest, RenderingModeFollowsTheConfiguration) {
  auto id = text_system->font_id(family("IBM Plex Sans")).value();
  EXPECT_EQ(text_system->rendering_mode(id, 14), loom::text::TextRenderingMode::Grayscale);
}

// No font was looked up, so no id has been handed out and 7 cannot be valid. An unknown id stops
// the process, whereas an unknown family is an error the caller can handle.
TEST(FtFontsDeathTest, AnIdNeverHandedOutStops) {
  test_fonts::PinnedFonts fonts;
  auto text_system = fonts.make_text_system();
  EXPECT_DEATH(text_system->font_metrics(FontId {7}), "unknown font id 7");
}

}  // namespace
}  // namespace loom_linux::text
