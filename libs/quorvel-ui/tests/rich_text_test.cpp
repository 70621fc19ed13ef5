// A chat message's rich text on the test platform, in both kits: images,
// PDF files and videos as the user's attachments (class "user-content")
// or as part of a reply, opened by a double click (files by any click),
// a URL that names no image here, the kits' own rich text without the
// application's video builder, and the player's kit switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom-linux/tests/reference_images.h"
#include "headless/components/kit_style.h"
#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/embed_file_div.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/video_div.h"
#include "quorvel-ui/components/video_player/video_player.h"
#include "radicle/components/rich_text/rich_text.h"
#include "shadow-ui/components/rich_text/rich_text.h"
#include "testing/temp_dir.h"
#include "ui_window.h"
#include "video/open_video.h"
#include "xlog/xlog.h"

namespace quorvel_ui::tests {
namespace {

using components::rich_text::rich_text::RichText;
using loom::element::ElementId;
using loom::geometry::px;
namespace hrt = headless::components::rich_text::rich_text;

constexpr const char* kRichTextTarget = "quorvel_ui::components::rich_text::rich_text::rich_text";
constexpr const char* kAssistantVideoTarget =
    "quorvel_ui::components::rich_text::rich_text::xcomponents::assistant_video_div";
constexpr const char* kUserVideoTarget = "quorvel_ui::components::rich_text::rich_text::xcomponents::user_video_div";
const color::Hsla kBlack = components::rich_text::rich_text::xcomponents::kVideoBackground;

loom::element::AnyElement column(float width, loom::element::AnyElement child) {
  return loom::components::div()
      .style([width](loom::style::StyleRefinement& s) {
        s.size.width = loom::geometry::Length(px(width));
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
      })
      .child(std::move(child))
      .into_element();
}

// A 200 x 50 picture on disk.
std::filesystem::path wide_picture(const testing_support::TempDir& dir) {
  loom_linux::testing_gl::RgbaImage image {200, 50, std::vector<std::uint8_t>(200 * 50 * 4, 255)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i + 1] = 40;
  const auto path = dir.path() / "wide.png";
  EXPECT_TRUE(loom_linux::testing_gl::write_png(path, image));
  return path;
}

std::string class_attribute(const std::string& class_name) {
  return class_name.empty() ? std::string() : " class=\"" + class_name + "\"";
}

// A message in a 600 px column of an 800 x 900 window, its videos opened by
// scripted engines.
struct MessageWindow {
  UiWindow w;
  std::vector<std::shared_ptr<video::FakeEngineScript>> opened;
  std::vector<std::string> opened_urls;

  MessageWindow(std::uint8_t variant, std::string markdown) : w(variant, 800, 900) {
    w.cx.platform().set_video_opener([this](std::string_view url) -> xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> {
      auto script = std::make_shared<video::FakeEngineScript>();
      opened.push_back(script);
      opened_urls.emplace_back(url);
      return video::open_fake_video(script);
    });
    show([text = xstd::SharedString(std::move(markdown))](Window&, App&) {
      return column(600, RichText::from_text("RichText", text).into_element());
    });
  }
  void show(Build build) {
    w.set_build(std::move(build));
    settle();
  }
  // Lets file reads finish and draws what they ask for.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      w.cx.run_until_parked();
      w.redraw();
    }
  }
  const loom::scene::Scene& scene() { return w.scene(); }
  // The quads of this size with a 1 px border all round.
  std::vector<loom::scene::Quad> chips() {
    std::vector<loom::scene::Quad> out;
    for (const auto& q : scene().quads()) {
      if (q.bounds.size.width.value == 150 && q.bounds.size.height.value == 50 && q.border_widths.top.value == 1 &&
          q.border_widths.left.value == 1 && q.border_widths.bottom.value == 1 && q.border_widths.right.value == 1) {
        out.push_back(q);
      }
    }
    return out;
  }
  std::optional<Bounds> black_box() {
    for (const auto& q : scene().quads()) {
      if (q.fill.color == kBlack && q.bounds.size.width.value >= 200) return q.bounds;
    }
    return std::nullopt;
  }
  void click_count(float x, float y, std::uint64_t count) {
    using loom::window::MouseButton;
    w.move_to(x, y);
    w.input(loom::window::MouseDownEvent {MouseButton::Left, {px(x), px(y)}, {}, count});
    w.input(loom::window::MouseUpEvent {MouseButton::Left, {px(x), px(y)}, {}, count});
    w.frame();
  }
  void double_click(float x, float y) {
    click_count(x, y, 1);
    click_count(x, y, 2);
  }
  std::vector<std::string> opened_with_shell() {
    std::vector<std::string> out;
    for (const auto& r : w.cx.platform().shell_requests()) out.push_back(r.target);
    return out;
  }
  color::Hsla muted_5() {
    return w.with_app([](App& app) { return app.global<theme::Theme>().muted_colors().step(5); });
  }
};

const char* kit_name(std::uint8_t variant) { return variant == 1 ? "Shadow UI" : "Radicle"; }

TEST(MessageRichText, AnImageIsTheUsersChipWhenItsClassSaysUserContentAndTheReplysPictureOtherwise) {
  testing_support::TempDir dir;
  const auto picture = wide_picture(dir);
  struct Case {
    std::string class_name;
    bool chip;
  };
  const Case cases[] = {
      {"", false}, {"assistant-content", false}, {"user-content", true}, {"rounded user-content shadow", true}};
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kit_name(variant)) + " class=" + c.class_name);
      MessageWindow m(variant, "Here:\n\n<img title=\"wide.png\" src=\"file://" + picture.string() + "\"" +
                                   class_attribute(c.class_name) + ">\n\nafter\n");
      ASSERT_EQ(m.scene().polychrome_sprites().size(), 1u);
      const auto& sprite = m.scene().polychrome_sprites().front();
      const auto chips = m.chips();
      if (c.chip) {
        ASSERT_EQ(chips.size(), 1u);
        EXPECT_EQ(chips[0].border_color, m.muted_5());
        // Cut to its 2 rem square: drawn 4:1 at the square's height, the
        // mask the square.
        EXPECT_FLOAT_EQ(sprite.bounds.size.height.value, 32);
        EXPECT_FLOAT_EQ(sprite.bounds.size.width.value, 128);
        EXPECT_FLOAT_EQ(sprite.content_mask.bounds.size.width.value, 32);
        EXPECT_FLOAT_EQ(sprite.content_mask.bounds.size.height.value, 32);
      } else {
        EXPECT_TRUE(chips.empty());
        // Whole, in a box of at most 400 px.
        EXPECT_FLOAT_EQ(sprite.bounds.size.width.value, 400);
        EXPECT_FLOAT_EQ(sprite.bounds.size.height.value, 100);
        EXPECT_GE(sprite.content_mask.bounds.size.width.value, 400);
      }
    }
  }
}

TEST(MessageRichText, ADoubleClickOpensAnImageASingleOneDoesNotAndAnyClickOpensAPdf) {
  testing_support::TempDir dir;
  const auto picture = wide_picture(dir);
  const std::string image_url = "file://" + picture.string();
  const std::string pdf_url = "file://" + (dir.path() / "report.pdf").string();
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    MessageWindow m(variant, "<img src=\"" + image_url + "\" class=\"assistant-content\">\n\n<embed name=\"report.pdf\" src=\"" +
                                 pdf_url + "\" class=\"user-content\">\n");
    ASSERT_EQ(m.scene().polychrome_sprites().size(), 1u);
    const auto [ix, iy] = middle(m.scene().polychrome_sprites().front().bounds);
    m.click_count(ix, iy, 1);
    EXPECT_TRUE(m.opened_with_shell().empty());
    m.double_click(ix, iy);
    EXPECT_EQ(m.opened_with_shell(), std::vector<std::string> {image_url});

    const auto chips = m.chips();
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(chips[0].border_color, m.muted_5());
    // The red 2 rem tile with the white PDF icon in it.
    std::optional<Bounds> tile;
    for (const auto& q : m.scene().quads())
      if (q.fill.color == components::rich_text::rich_text::xcomponents::kPdfTileColor) tile = q.bounds;
    ASSERT_TRUE(tile);
    EXPECT_FLOAT_EQ(tile->size.width.value, 32);
    EXPECT_FLOAT_EQ(tile->size.height.value, 32);
    bool icon = false;
    for (const auto& g : m.scene().monochrome_sprites())
      icon |= g.color == headless::components::kit_style::kWhite && tile->contains_point(g.bounds.origin);
    EXPECT_TRUE(icon);
    const auto [px_, py_] = middle(chips[0].bounds);
    m.click_count(px_, py_, 1);
    EXPECT_EQ(m.opened_with_shell(), (std::vector<std::string> {image_url, pdf_url}));
  }
}

TEST(MessageRichText, AnImageUrlThatNamesNoImageHereShowsAnEmptyPictureAndTheRestOfTheMessage) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    MessageWindow m(variant,
                    "<img title=\"far.png\" src=\"file://example.com/far.png\" class=\"user-content\">\n\n"
                    "<img src=\"file:///no/such/picture.png\" class=\"assistant-content\">\n\nthe end\n");
    EXPECT_EQ(m.chips().size(), 1u) << "the chip stays, with its title";
    EXPECT_TRUE(m.scene().polychrome_sprites().empty());
    EXPECT_GT(m.scene().monochrome_sprites().size(), 6u) << "the label and the last paragraph are drawn";
  }
}

TEST(MessageRichText, AReplysVideoIsABlackBoxWithThePlayerAndTheUsersShowsNothing) {
  const std::string url = "https://example.org/clip.mp4";
  struct Case {
    std::string class_name;
    bool shown;
  };
  const Case cases[] = {{"", true}, {"assistant-content", true}, {"user-content", false}};
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kit_name(variant)) + " class=" + c.class_name);
      xlog::ScopedCapture capture;
      MessageWindow m(variant, "<video title=\"clip.mp4\" src=\"" + url + "\"" + class_attribute(c.class_name) +
                                   "></video>\n\nafter the video\n");
      if (variant == 1) {
        EXPECT_TRUE(capture.contains(kRichTextTarget, "video_tag=Video(VideoTag { url: \"" + url + "\""));
      } else {
        EXPECT_TRUE(capture.contains(kRichTextTarget, "video_tag url=" + url));
        EXPECT_TRUE(capture.contains(kRichTextTarget, c.class_name.empty() ? "class=None" : "class=Some(\"" + c.class_name + "\")"));
      }
      const auto box = m.black_box();
      if (!c.shown) {
        EXPECT_FALSE(box);
        EXPECT_TRUE(m.opened.empty());
        EXPECT_TRUE(capture.contains(kUserVideoTarget, "video_url=" + url));
        continue;
      }
      ASSERT_TRUE(box);
      EXPECT_FLOAT_EQ(box->size.width.value, 400);
      EXPECT_FLOAT_EQ(box->size.height.value, 300);
      EXPECT_TRUE(capture.contains(kAssistantVideoTarget, "video_url=" + url));
      // One player over the frames, of the URL, filling the box.
      m.settle();
      EXPECT_EQ(m.opened_urls, std::vector<std::string> {url});
      ASSERT_EQ(m.scene().surfaces().size(), 1u);
      const auto& surface = m.scene().surfaces()[0].bounds;
      EXPECT_FLOAT_EQ(surface.size.width.value, 400);
      EXPECT_LE(surface.size.height.value, 300);
      // Near a corner, off the play button: a single click does nothing, a
      // double click opens the video with the desktop.
      m.click_count(box->origin.x.value + 10, box->origin.y.value + 10, 1);
      EXPECT_TRUE(m.opened_with_shell().empty());
      m.double_click(box->origin.x.value + 10, box->origin.y.value + 10);
      EXPECT_EQ(m.opened_with_shell(), std::vector<std::string> {url});
    }
  }
}

TEST(MessageRichText, AVideoOfAnUnknownSchemeLeavesTheBoxWithoutAPlayerAndTheMessageDrawn) {
  xlog::ScopedCapture capture;
  MessageWindow m(0, "<video src=\"rtsp://camera/live\" class=\"assistant-content\"></video>\n\nstill here\n");
  ASSERT_TRUE(m.black_box());
  EXPECT_TRUE(m.opened.empty());
  EXPECT_TRUE(m.scene().surfaces().empty());
  EXPECT_TRUE(capture.contains("headless::components::video_player::xrenderer", "unsupported media scheme: rtsp"));
  EXPECT_GT(m.scene().monochrome_sprites().size(), 6u);
}

TEST(MessageRichText, TheKitsOwnRichTextShowsNoVideoWithoutTheCallersBuilderAndTheCallersWithOne) {
  const color::Hsla mark {0.3f, 0.6f, 0.5f, 1};
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    for (const bool given : {false, true}) {
      SCOPED_TRACE(std::string(kit_name(variant)) + (given ? " with a builder" : " without one"));
      MessageWindow m(variant, "");
      hrt::RichTextMediaBuilders media;
      if (given) {
        media.video = [mark](const hrt::VideoTag&) {
          return loom::components::div()
              .style([mark](loom::style::StyleRefinement& s) {
                s.size.width = loom::geometry::Length(px(30));
                s.size.height = loom::geometry::Length(px(20));
                s.background = loom::style::Background::solid(mark);
              })
              .into_element();
        };
      }
      const xstd::SharedString text("<video src=\"https://example.org/a.mp4\"></video>\n\ntext\n");
      m.show([variant, media, text](Window&, App&) {
        loom::element::AnyElement kit;
        if (variant == 1) {
          auto r = shadow_ui::components::rich_text::RichText::make(ElementId::name("reply"), text);
          r.media = media;
          kit = std::move(r).into_element();
        } else {
          kit = radicle::components::rich_text::RichText(ElementId::name("reply"), text).media(media).into_element();
        }
        return column(600, std::move(kit));
      });
      EXPECT_TRUE(m.opened.empty()) << "no player";
      bool marked = false, slashed = false;
      for (const auto& q : m.scene().quads()) {
        marked |= q.fill.color == mark;
        slashed |= q.fill.fill_type == loom::style::FillType::SlashPattern;
      }
      EXPECT_EQ(marked, given);
      EXPECT_FALSE(slashed) << "no placeholder of the headless player";
    }
  }
}

TEST(MessageRichText, AKitSwitchRedressesThePlayerOnTheNextFrameAndOpensItsSourceAgain) {
  MessageWindow m(0, "<video src=\"https://example.org/a.mp4\"></video>\n");
  EXPECT_TRUE(m.w.named("radix-icons/play.svg"));
  EXPECT_FALSE(m.w.named("lucide-icons/play.svg"));
  ASSERT_EQ(m.opened.size(), 1u);
  m.w.switch_kit(1);
  m.settle();
  EXPECT_TRUE(m.w.named("lucide-icons/play.svg"));
  EXPECT_FALSE(m.w.named("radix-icons/play.svg"));
  EXPECT_EQ(m.opened.size(), 2u) << "a new renderer under the other kit's path";
  ASSERT_TRUE(m.black_box());
}

TEST(MessageRichText, AClickedLinkOpensThroughThePlatformInEitherKit) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    MessageWindow m(variant, "see [docs](https://example.org/docs) here\n");
    // The link's glyphs are the ones in a colour of their own.
    const auto& glyphs = m.scene().monochrome_sprites();
    ASSERT_FALSE(glyphs.empty());
    const auto link = std::find_if(glyphs.begin(), glyphs.end(), [&](const auto& g) { return g.color != glyphs.front().color; });
    ASSERT_NE(link, glyphs.end());
    const auto [x, y] = middle(link->bounds);
    m.click_count(x, y, 1);
    EXPECT_EQ(m.opened_with_shell(), std::vector<std::string> {"https://example.org/docs"});
  }
}

TEST(MessageVideoPlayer, TheStyleOfAPlayerWithoutItsBaseStopsTheProgram) {
  auto player = components::video_player::VideoPlayer::make(ElementId::name("clip"));
  player.style_mut().size.width = loom::geometry::Length(px(10));
  player.props.base.reset();
  EXPECT_DEATH(player.style_mut(), "default option value must be present");
}

}  // namespace
}  // namespace quorvel_ui::tests
