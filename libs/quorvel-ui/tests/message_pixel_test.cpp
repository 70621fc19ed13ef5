// A chat reply drawn by the GPU renderer in a real window under Xvfb: a
// heading, a table, a quote with a link, the user's image and PDF chips,
// a reply's video box (a source that does not open: the placeholder and
// the play button) and a Rust block, in both kits and both modes, and again
// after a switch of the code theme; compared per channel with reference
// frames made on this machine (QUORVEL_UPDATE_REFERENCES=1 writes them
// anew: look at them before they are committed).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "loom-linux/tests/reference_images.h"
#include "pixel_window.h"
#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"
#include "syntax/syntax_manager.h"
#include "testing/private_display.h"
#include "testing/source_dir.h"
#include "testing/temp_dir.h"

namespace quorvel_ui::tests {
namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 900;
constexpr const char* kReferences = "libs/quorvel-ui/tests/data/reference";

// A 96 x 64 picture of four coloured quarters.
std::filesystem::path quartered_picture(const testing_support::TempDir& dir) {
  loom_linux::testing_gl::RgbaImage image {96, 64, std::vector<std::uint8_t>(96 * 64 * 4, 255)};
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
      p[0] = x < 48 ? 220 : 40;
      p[1] = y < 32 ? 180 : 60;
      p[2] = (x < 48) == (y < 32) ? 60 : 200;
    }
  }
  const auto path = dir.path() / "photo.png";
  EXPECT_TRUE(loom_linux::testing_gl::write_png(path, image));
  return path;
}

std::string reply(const std::filesystem::path& picture) {
  return "# Release notes\n\n"
         "| name | size |\n|:-----|-----:|\n| alpha | 1 |\n| beta | 22 |\n\n"
         "> Read the [full notes](https://example.org/notes) first.\n\n"
         "<img title=\"photo.png\" src=\"file://" + picture.string() + "\" class=\"user-content\">\n"
         "<embed name=\"report.pdf\" src=\"file:///nonexistent/report.pdf\" class=\"user-content\">\n\n"
         "<video src=\"file:///nonexistent/clip.mp4\" class=\"assistant-content\"></video>\n\n"
         "```rust\nfn main() {\n    let answer = 42; // the answer\n    println!(\"{answer}\");\n}\n```\n";
}

std::string reference_name(std::uint8_t variant, bool dark, const char* extra = "") {
  return std::string("message_") + (variant == 1 ? "shadow_ui" : "radicle") + (dark ? "_dark" : "_light") + extra;
}

// The reply in a 520 px column with a margin of 20 px, the code theme of
// the mode.
struct MessagePixels {
  testing_support::TempDir dir;
  PixelWindow w;
  MessagePixels(std::uint8_t variant, bool dark)
      : w(variant, dark, kWidth, kHeight, [dark](App& app) {
          app.set_global(syntax::build_syntax_manager(dark ? syntax::default_dark_syntax_theme() : syntax::default_light_syntax_theme()));
        }) {
    if (!w.ok()) return;
    w.show([text = xstd::SharedString(reply(quartered_picture(dir)))](Window&, App&) {
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) {
            s.padding.left = loom::geometry::DefiniteLength(loom::geometry::px(20));
            s.padding.top = loom::geometry::DefiniteLength(loom::geometry::px(20));
            s.size.width = loom::geometry::Length(loom::geometry::px(540));
          })
          .child(components::rich_text::rich_text::RichText::from_text("RichText", text).into_element())
          .into_element();
    });
    // The picture is read and decoded off the main thread.
    w.settle();
  }
};

struct PixelCase {
  std::uint8_t variant;
  bool dark;
};

class MessagePixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(MessagePixelTest, AReplyMatchesItsReference) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const auto [variant, dark] = GetParam();
  MessagePixels m(variant, dark);
  ASSERT_TRUE(m.w.ok());
  loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(variant, dark), m.w.pixels());
}

TEST_P(MessagePixelTest, ACodeThemeSwitchRecoloursTheBlockOnTheNextFrame) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const auto [variant, dark] = GetParam();
  MessagePixels m(variant, dark);
  ASSERT_TRUE(m.w.ok());
  const char* other = dark ? "Solarized Dark" : "Solarized Light";
  const auto theme = syntax::find_syntax_theme(other);
  ASSERT_TRUE(theme) << other;
  m.w.update([&](App& app) { app.update_global<syntax::SyntaxManager>([&](syntax::SyntaxManager& s, App&) { s.theme = *theme; }); });
  m.w.frames(1);
  const auto after = m.w.pixels();
  loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(variant, dark, "_solarized"), after);
  // Not the frame of the theme before.
  const auto before =
      loom_linux::testing_gl::read_png(testing_support::source_dir() / kReferences / (reference_name(variant, dark) + ".png"));
  ASSERT_TRUE(before);
  ASSERT_EQ(before->pixels.size(), after.pixels.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < after.pixels.size(); i += 4) changed += before->pixels[i] != after.pixels[i] || before->pixels[i + 2] != after.pixels[i + 2];
  EXPECT_GT(changed, 200u) << "the code's colours changed";
}

INSTANTIATE_TEST_SUITE_P(KitsAndModes, MessagePixelTest,
                         ::testing::Values(PixelCase {0, false}, PixelCase {0, true}, PixelCase {1, false}, PixelCase {1, true}),
                         [](const auto& info) {
                           return std::string(info.param.variant == 1 ? "ShadowUi" : "Radicle") + (info.param.dark ? "Dark" : "Light");
                         });

}  // namespace
}  // namespace quorvel_ui::tests
