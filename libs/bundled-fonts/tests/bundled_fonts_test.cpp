/*
 * Opens each embedded font with FreeType and checks that it parses, has the expected glyphs and
 * belongs to the right family. Interface and code fonts are tested apart from the math fonts, and
 * list positions are pinned because the order is part of the contract.
 */
#include "bundled-fonts/bundled_fonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>

namespace {

// Ties the FreeType library to the scope of a test; faces are released inside the loops, before
// the destructor shuts the library down.
struct FreeType {
  FT_Library library {};
  FreeType() { FT_Init_FreeType(&library); }
  ~FreeType() { FT_Done_FreeType(library); }
};

TEST(BundledFonts, EveryFileIsAPlainFontOfItsFamily) {
  FreeType ft;
  std::map<std::string, int> families;
  for (const auto& font : bundled_fonts::font_files()) {
    SCOPED_TRACE(std::string(font.path));
    // Stops the test before the leading bytes are indexed in an empty span.
    ASSERT_GT(font.bytes.size(), 1000u);
    // TrueType outlines, not a WOFF wrapper.
    EXPECT_EQ(font.bytes[0], 0);
    // A TrueType file opens with 00 01 00 00, whereas a WOFF file opens with the letter w.
    EXPECT_EQ(font.bytes[1], 1);
    FT_Face face {};
    // FreeType reads a memory face in place without copying, so the bytes must outlive the face.
    ASSERT_EQ(FT_New_Memory_Face(ft.library, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0, &face), 0);
    EXPECT_GT(face->num_glyphs, 200);
    // Glyph index 0 means the character has no glyph in the font.
    EXPECT_NE(FT_Get_Char_Index(face, 'a'), 0u);
    ++families[face->family_name];
    FT_Done_Face(face);
  }
  EXPECT_EQ(families["IBM Plex Sans"], 14);
  EXPECT_EQ(families["IBM Plex Serif"], 2);
  EXPECT_EQ(families["IBM Plex Mono"], 10);
}

TEST(BundledFonts, PathsAreListedInTheirFixedOrder) {
  const auto& files = bundled_fonts::font_files();
  ASSERT_EQ(files.size(), 26u);
  EXPECT_EQ(files.front().path, "fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf");
  EXPECT_EQ(files[9].path, "fonts/ibm-plex-sans/IBMPlexSans-Regular.ttf");
  // Fourteen Sans files take indices 0 to 13, so the first Serif file is at 14.
  EXPECT_EQ(files[14].path, "fonts/ibm-plex-serif/IBMPlexSerif-Light.ttf");
  EXPECT_EQ(files.back().path, "fonts/lilex/Lilex-ThinItalic.ttf");
}

TEST(BundledFonts, MathFontsAreOpenTypeFilesOfTheirFamilies) {
  FreeType ft;
  const auto& files = bundled_fonts::math_font_files();
  ASSERT_EQ(files.size(), 15u);
  std::map<std::string, int> families;
  for (const auto& font : files) {
    SCOPED_TRACE(std::string(font.path));
    EXPECT_TRUE(font.path.starts_with("math-fonts/"));
    FT_Face face {};
    ASSERT_EQ(FT_New_Memory_Face(ft.library, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0, &face), 0);
    EXPECT_NE(FT_Get_Char_Index(face, 'x'), 0u);
    ++families[face->family_name];
    FT_Done_Face(face);
  }
  EXPECT_EQ(families["Linux Libertine O"], 6);
  EXPECT_EQ(families["Latin Modern Math"], 1);
  EXPECT_EQ(families["Latin Modern Roman"], 4);
  EXPECT_EQ(families["DejaVu Sans Mono"], 4);
  // The six Libertine files take indices 0 to 5.
  EXPECT_EQ(files[6].path, "math-fonts/latin-modern/latinmodern-math.otf");
}

}  // namespace
