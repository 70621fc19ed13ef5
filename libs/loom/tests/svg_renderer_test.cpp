/*
 * Tests the SVG renderer without a window: document bytes and a size go in, and a pixmap of
 * premultiplied RGBA or an error comes out. The fixture's render and render_error each expect one
 * of the two outcomes. A pinned font configuration keeps text results the same on different
 * machines. Further tests cover which family a font name leads to, when the font database is
 * built, and the use of one renderer from several threads.
 */
#include "loom/svg/svg_renderer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "svg_fixtures.h"
#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace loom::tests {
namespace {

using svg::Pixmap;
using svg::RenderSize;

// Rows follow each other without gaps, four bytes to a pixel: (47, 23) at a width of 48 starts at
// (23 × 48 + 47) × 4 = 4604. The coordinates are not checked, so they must lie inside the pixmap.
const std::uint8_t* pixel(const Pixmap& p, std::uint32_t x, std::uint32_t y) {
  return &p.data[(std::size_t(y) * p.width + x) * 4];
}

// The sum of alpha over the pixmap: how much ink a text left.
std::uint64_t ink(const Pixmap& p) {
  std::uint64_t sum = 0;
  // Starts at byte 3, the alpha of the first pixel, and steps from one alpha to the next. Zero
  // means that nothing was drawn.
  for (std::size_t i = 3; i < p.data.size(); i += 4) sum += p.data[i];
  return sum;
}

// Family and text are pasted in without escaping, so pass neither quotes nor markup characters
// unless markup is meant.
std::string text_svg(std::string_view family, std::string_view text) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='40'><text x='2' y='30' font-size='24' "
         "font-family='" +
         std::string(family) + "'>" + std::string(text) + "</text></svg>";
}

class SvgRendererTest : public ::testing::Test {
 protected:
  // The renderer's initialiser uses both fonts and assets, so these two must stay declared ahead
  // of it.
  PinnedSvgFonts fonts;
  std::shared_ptr<MapAssetSource> assets = std::make_shared<MapAssetSource>();
  svg::SvgRenderer renderer = fonts.renderer(assets);

  Pixmap render(std::string_view svg, RenderSize size) {
    auto result = renderer.render(as_bytes(svg), size);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message());
    // After a failure the test carries on with an empty pixmap, which has a size of zero and no
    // pixels to index.
    return result.ok() ? std::move(result).value() : Pixmap {};
  }
  std::string render_error(std::string_view svg, RenderSize size) {
    auto result = renderer.render(as_bytes(svg), size);
    EXPECT_TRUE(result.is_error());
    // An unexpected success gives an empty string, so comparisons with a message fail as well.
    return result.is_error() ? result.error().message() : std::string();
  }
};

constexpr std::string_view kHalfRed =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
    "<rect width='10' height='20' fill='#ff0000' fill-opacity='0.5'/></svg>";

TEST_F(SvgRendererTest, AScaleFactorScalesTheDocumentSizeAndGivesPremultipliedRgba) {
  Pixmap p = render(kHalfRed, RenderSize::scale_factor(2.0f));
  ASSERT_EQ(p.width, 20u);
  ASSERT_EQ(p.height, 40u);
  ASSERT_EQ(p.data.size(), 20u * 40u * 4u);
  const std::uint8_t* px = pixel(p, 10, 20);
  // Half of 255 is 127.5, so the rounding may go either way; unpremultiplied red would be 255.
  EXPECT_NEAR(px[0], 128, 1);  // red, premultiplied by one half
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 0);
  EXPECT_NEAR(px[3], 128, 1);
}

TEST_F(SvgRendererTest, ATargetWidthKeepsTheDocumentsAspectRatio) {
  Pixmap p = render(kHalfRed, RenderSize::target_width(30));
  // A width of 30 is three times the document's 10, so the height becomes 3 × 20 = 60.
  EXPECT_EQ(p.width, 30u);
  EXPECT_EQ(p.height, 60u);
  // A view box alone gives the size.
  Pixmap boxed = render("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 12'><rect width='24' height='12'/></svg>",
                        RenderSize::target_width(48));
  EXPECT_EQ(boxed.width, 48u);
  EXPECT_EQ(boxed.height, 24u);
  // The last pixel is opaque, so the drawing was scaled up to fill the pixmap and not merely
  // placed in a larger one.
  EXPECT_EQ(pixel(boxed, 47, 23)[3], 255);
}

TEST_F(SvgRendererTest, BadDocumentsAndSizesAreErrors) {
  // The wording of these first three errors is left open and they only need to be non-empty; the
  // messages further down are compared exactly.
  EXPECT_FALSE(render_error("this is plain text, not a document", RenderSize::scale_factor(1)).empty());
  EXPECT_FALSE(render_error("", RenderSize::scale_factor(1)).empty());
  EXPECT_FALSE(render_error("<svg xmlns='http://www.w3.org/2000/svg' width='10'", RenderSize::scale_factor(1)).empty());
  EXPECT_EQ(render_error("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>", RenderSize::scale_factor(1)),
            "SVG has an invalid size");
  EXPECT_EQ(render_error(kHalfRed, RenderSize::target_width(0)), "can't create a pixmap of 0 x 0 pixels");
  // 10 × 0.01 and 20 × 0.01 are both below one pixel and end up as 0, not 1. A negative factor is
  // reported as 0 too.
  EXPECT_EQ(render_error(kHalfRed, RenderSize::scale_factor(0.01f)), "can't create a pixmap of 0 x 0 pixels");
  EXPECT_EQ(render_error(kHalfRed, RenderSize::scale_factor(-1)), "can't create a pixmap of 0 x 0 pixels");
  EXPECT_EQ(render_error("<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'/>",
                         RenderSize::scale_factor(1)),
            "a pixmap of 100000 x 100000 pixels is too large");
}

TEST_F(SvgRendererTest, ADocumentCannotPullInOtherFiles) {
  testing_support::TempDir dir;
  // A red PNG on disk, which an image element names by absolute path.
  std::vector<std::uint8_t> red(4 * 4 * 4, 0);
  // Opaque red: bytes 0 and 3 of each pixel. Any part of the image that got drawn would add to the
  // ink.
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  png_image image;
  // libpng wants this structure zeroed before the version and the other fields are filled in.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 4;
  image.format = PNG_FORMAT_RGBA;
  const auto file = dir / "red.png";
  // An assertion, because without a real file on disk an empty result would prove nothing.
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, red.data(), 0, nullptr));
  // Names the file in both ways that SVG allows: as a file URL in xlink:href and as a plain path
  // in href.
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "width='4' height='4'><image width='4' height='4' xlink:href='file://" +
                          file.string() + "'/><image width='4' height='4' href='" + file.string() + "'/></svg>";
  Pixmap p = render(svg, RenderSize::scale_factor(1));
  // The render itself succeeds; the images are just left out, so no alpha is found.
  EXPECT_EQ(ink(p), 0u);
}

TEST_F(SvgRendererTest, GenericFamiliesWithoutAFaceFallBackOnTheBuiltInFonts) {
  // The pinned configuration has no rules naming faces for any generic family.
  const auto remapped = renderer.remapped_generic_families();
  // The comparison covers the order of the list as well as its contents.
  EXPECT_EQ(remapped, (std::vector<std::string> {"sans-serif", "serif", "monospace", "cursive", "fantasy"}));
  EXPECT_EQ(renderer.matched_family("monospace"), "IBM Plex Mono");
  // Names that are not generic families can also lead to a built-in font, while a family that is
  // installed, such as DejaVu Serif, keeps its own face.
  EXPECT_EQ(renderer.matched_family("Lilex"), "IBM Plex Mono");
  EXPECT_EQ(renderer.matched_family("sans-serif"), "IBM Plex Sans");
  EXPECT_EQ(renderer.matched_family("cursive"), "IBM Plex Sans");
  EXPECT_EQ(renderer.matched_family("DejaVu Serif"), "DejaVu Serif");
  EXPECT_EQ(renderer.matched_family("Segoe UI Emoji"), "Noto Color Emoji");

  // Text in monospace is set in the code font, not in what fontconfig
  // would have picked without the rule.
  Pixmap mono = render(text_svg("monospace", "Hello"), RenderSize::scale_factor(1));
  Pixmap plex_mono = render(text_svg("IBM Plex Mono", "Hello"), RenderSize::scale_factor(1));
  Pixmap dejavu_mono = render(text_svg("DejaVu Sans Mono", "Hello"), RenderSize::scale_factor(1));
  // Rules out the case where both pixmaps are blank and the equality below would hold for the
  // wrong reason.
  EXPECT_GT(ink(mono), 0u);
  EXPECT_EQ(mono.data, plex_mono.data);
  EXPECT_NE(mono.data, dejavu_mono.data);
}

TEST_F(SvgRendererTest, ServedGenericFamiliesKeepTheirFaces) {
  testing_support::TempDir dir;
  const auto rules = dir / "rules.conf";
  {
    // The rules include the pinned configuration and add one preference, for monospace. The inner
    // scope closes the stream, so the file is complete before the renderer is given its name.
    std::ofstream out(rules);
    out << "<?xml version=\"1.0\"?><fontconfig><include>" << fonts.file.string() << "</include>"
        << "<alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias></fontconfig>";
  }
  svg::SvgRenderer served(assets, {.fontconfig_file = rules.string()});
  const auto remapped = served.remapped_generic_families();
  // Only monospace is looked for, because the other generic families still have no rule and may be
  // remapped.
  EXPECT_EQ(std::count(remapped.begin(), remapped.end(), "monospace"), 0);
  EXPECT_EQ(served.matched_family("monospace"), "DejaVu Sans Mono");
}

// NOTE: librsvg draws text as outlines filled with the text's paint, so
// the colour bitmaps of Noto Color Emoji are not drawn; the emoji family
// is still the one chosen, and the text renders without an error.
TEST_F(SvgRendererTest, EmojiTextRenders) {
  EXPECT_EQ(renderer.matched_family("Segoe UI Emoji"), "Noto Color Emoji");
  // The width is the document's own 120, so this checks that the render succeeds and not how the
  // glyph looks.
  EXPECT_EQ(render(text_svg("IBM Plex Sans", "a\xF0\x9F\x98\x80"), RenderSize::scale_factor(1)).width, 120u);
}

TEST(SvgRendererFonts, MissingBuiltInFontsAreWarnedAboutAndTheRendererStillWorks) {
  PinnedSvgFonts fonts;
  auto assets = std::make_shared<MapAssetSource>();
  // Sets up both ways a built-in font can be absent: most paths give an empty result, reported as
  // not found, and one gives an error whose message is passed on.
  assets->with_fonts = false;
  assets->failures["fonts/lilex/Lilex-Regular.ttf"] = "disk on fire";
  // Starts before the renderer is made, so warnings from its construction and from the first
  // render are both caught.
  xlog::ScopedCapture capture;
  svg::SvgRenderer renderer = fonts.renderer(assets);
  auto p = renderer.render(as_bytes(text_svg("sans-serif", "text")), RenderSize::scale_factor(1));
  ASSERT_TRUE(p.ok());
  EXPECT_TRUE(capture.contains("loom::svg::svg_renderer",
                               "Bundled font not found: fonts/ibm-plex-sans/IBMPlexSans-Regular.ttf"));
  EXPECT_TRUE(capture.contains("loom::svg::svg_renderer",
                               "Failed to load bundled font fonts/lilex/Lilex-Regular.ttf: disk on fire"));
}

// The font database (the built-in fonts written to a private folder under
// the temporary directory) is made for the first document that may set
// text; icons draw without it.
TEST(SvgRendererFonts, OnlyADocumentThatMaySetTextBuildsTheFontDatabase) {
  // The length is given because the last byte is zero, where a plain C string would end. Nothing
  // follows the header, so only the effect on the font database matters for this case, not the
  // render's result.
  const std::string gzip_header("\x1f\x8b\x08\x00", 4);
  struct Case {
    const char* name;
    std::string document;
    bool builds_fonts;
  };
  // An entity or a compressed body can hide text from a look at the raw bytes, so these cases are
  // expected to build the fonts as well.
  const Case cases[] = {
      {"an icon", std::string(kHalfRed), false},
      {"a path", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><path d='M0 0h8v8z'/></svg>", false},
      {"text", text_svg("sans-serif", "a"), true},
      {"an entity that may hold text",
       "<!DOCTYPE svg [<!ENTITY t 'x'>]><svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>&t;</svg>", true},
      {"compressed", gzip_header, true},
  };
  // Made before TMPDIR is changed, so its own folders do not land in the directory that each case
  // checks for being empty.
  PinnedSvgFonts fonts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir tmp;
    const char* was = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv. From
    // here on only the null check of was is used.
    const std::string previous = was ? was : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    {
      // The renderer lives in this inner block, so it is gone before TMPDIR is put back and before
      // tmp is deleted.
      svg::SvgRenderer renderer = fonts.renderer(std::make_shared<MapAssetSource>());
      (void)renderer.render(as_bytes(c.document), RenderSize::scale_factor(1));
      // Checked while the renderer still exists. Anything in the folder means that the font
      // database was written.
      EXPECT_EQ(!std::filesystem::is_empty(tmp.path()), c.builds_fonts);
    }
    // A variable that was unset is unset again and not left as an empty string, so later tests see
    // the same environment.
    if (was) ::setenv("TMPDIR", previous.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
}

TEST(SvgRendererFonts, RenderersOnManyThreadsAgree) {
  PinnedSvgFonts fonts;
  auto assets = std::make_shared<MapAssetSource>();
  svg::SvgRenderer renderer = fonts.renderer(assets);
  const std::string svg = text_svg("monospace", "threads");
  // This first render, on the main thread, gives the reference bytes. As the document has text, it
  // also has the font database built before the threads start, so they compete only in rendering.
  auto expected = renderer.render(as_bytes(svg), RenderSize::scale_factor(1)).value().data;
  std::vector<std::thread> threads;
  std::atomic<int> same {0};
  for (int i = 0; i < 4; ++i) {
    // The threads share the renderer, the document and the expected bytes by reference. They only
    // read the last two, and results are counted in an atomic.
    threads.emplace_back([&] {
      auto p = renderer.render(as_bytes(svg), RenderSize::scale_factor(1));
      if (p.ok() && p.value().data == expected) ++same;
    });
  }
  // All threads are joined before the count is read and before the locals they refer to go away.
  for (auto& t : threads) t.join();
  EXPECT_EQ(same.load(), 4);
}

}  // namespace
}  // namespace loom::tests
