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
#include "syntax/syntax_manager.h"
#include "testing/temp_dir.h"
#include "ui_window.h"
#include "video/open_video.h"
#include "video/tests/clips.h"
#include "xlog/xlog.h"

namespace quorvel_ui::tests {
namespace {

using components::rich_text::rich_text::RichText;
using loom::element::ElementId;
using loom::geometry::px;
namespace hrt = headless::components::rich_text::rich_text;

// These targets are spelled out as text, so a target renamed in the component shows up as a failed
// expectation and not as a build error.
constexpr const char* kRichTextTarget = "quorvel_ui::components::rich_text::rich_text::rich_text";
constexpr const char* kAssistantVideoTarget =
    "quorvel_ui::components::rich_text::rich_text::xcomponents::assistant_video_div";
constexpr const char* kUserVideoTarget = "quorvel_ui::components::rich_text::rich_text::xcomponents::user_video_div";
// Taken from the component, so black_box() follows a change of the video's background.
const color::Hsla kBlack = components::rich_text::rich_text::xcomponents::kVideoBackground;

// Gives the message a fixed width, so that sizes depending on the room available come out the same
// in each test, and leaves the height to the content.
loom::element::AnyElement column(float width, loom::element::AnyElement child) {
  auto d = loom::components::div()
               .style([width](loom::style::StyleRefinement& s) {
                 s.size.width = loom::geometry::Length(px(width));
                 s.display = loom::style::Display::Flex;
                 s.flex_direction = loom::style::FlexDirection::Column;
               })
               .child(std::move(child));
  // The height test looks the column up by this name to measure it.
  d.interactivity.bounds_name = "column";
  return std::move(d).into_element();
}

// The kit's own rich text of `text`, without the application's builders.
loom::element::AnyElement kit_rich_text(std::uint8_t variant, xstd::SharedString text, hrt::RichTextMediaBuilders media = {}) {
  // Variant 1 is Shadow UI and any other value Radicle. Both get the same element id and the same
  // builders, one through a field and one through a method, so the tests can treat them alike.
  if (variant == 1) {
    auto r = shadow_ui::components::rich_text::RichText::make(ElementId::name("reply"), std::move(text));
    r.media = std::move(media);
    return std::move(r).into_element();
  }
  return radicle::components::rich_text::RichText(ElementId::name("reply"), std::move(text)).media(std::move(media)).into_element();
}

// A 200 x 50 picture on disk.
std::filesystem::path wide_picture(const testing_support::TempDir& dir) {
  // The 4:1 shape is what the expected sizes of the image test are worked out from.
  loom_linux::testing_gl::RgbaImage image {200, 50, std::vector<std::uint8_t>(200 * 50 * 4, 255)};
  // Sets the second byte of each RGBA pixel, the green, and leaves the others at 255, so the
  // picture is opaque and of one colour.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i + 1] = 40;
  const auto path = dir.path() / "wide.png";
  EXPECT_TRUE(loom_linux::testing_gl::write_png(path, image));
  return path;
}

// An empty name gives no attribute at all, not an empty one, so that case covers a tag without a
// class. Otherwise the result starts with the space that parts it from the attribute before it.
std::string class_attribute(const std::string& class_name) {
  return class_name.empty() ? std::string() : " class=\"" + class_name + "\"";
}

// Built on the first call and kept for the rest of the program; each MessageWindow hands it to its
// own app.
const syntax::SyntaxManager& syntax_manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

// A message in a 600 px column of an 800 x 900 window, its videos opened by
// scripted engines.
struct MessageWindow {
  UiWindow w;
  // One script for each call of the opener, with its URL at the same index in opened_urls. Both
  // stay empty as long as no player has asked for a source, which is how tests show that no player
  // was made.
  std::vector<std::shared_ptr<video::FakeEngineScript>> opened;
  std::vector<std::string> opened_urls;

  // The syntax manager and the opener must be in place before show(), which already draws the
  // message and can open its videos.
  MessageWindow(std::uint8_t variant, std::string markdown) : w(variant, 800, 900) {
    w.cx.update([](App& app) { app.set_global(syntax_manager()); });
    // The opener captures this window by address, so a MessageWindow must not be moved or copied
    // once built.
    w.cx.platform().set_video_opener([this](std::string_view url) -> xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> {
      auto script = std::make_shared<video::FakeEngineScript>();
      opened.push_back(script);
      opened_urls.emplace_back(url);
      return video::open_fake_video(script);
    });
    // The text is captured by value and a new element made on each call, since the build outlives
    // the constructor and can run more than once.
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
    // A draw can start a read, and what the read brings needs another draw, so the two take turns.
    // Four rounds are a fixed number and not a wait for a condition; work on a real thread has to
    // be polled for instead.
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
      // The sizes are compared exactly: a chip is 150 x 50 whether it stands for an image or a
      // PDF, and a change of its size in the component makes this list come back empty.
      if (q.bounds.size.width.value == 150 && q.bounds.size.height.value == 50 && q.border_widths.top.value == 1 &&
          q.border_widths.left.value == 1 && q.border_widths.bottom.value == 1 && q.border_widths.right.value == 1) {
        out.push_back(q);
      }
    }
    return out;
  }
  std::optional<Bounds> black_box() {
    for (const auto& q : scene().quads()) {
      // The first black quad at least 200 px wide counts; the width keeps small black quads from
      // being taken for the video's box.
      if (q.fill.color == kBlack && q.bounds.size.width.value >= 200) return q.bounds;
    }
    return std::nullopt;
  }
  void click_count(float x, float y, std::uint64_t count) {
    using loom::window::MouseButton;
    // The pointer goes there first, so that the press meets an element that already knows it is
    // under the pointer.
    w.move_to(x, y);
    w.input(loom::window::MouseDownEvent {MouseButton::Left, {px(x), px(y)}, {}, count});
    w.input(loom::window::MouseUpEvent {MouseButton::Left, {px(x), px(y)}, {}, count});
    w.frame();
  }
  // Sends both halves as a desktop does, a click with count 1 and then one with count 2, so a
  // handler that reacts to any click would run twice.
  void double_click(float x, float y) {
    click_count(x, y, 1);
    click_count(x, y, 2);
  }
  // The targets asked for since the window was created, oldest first. The list is not emptied
  // between clicks, so a later check has to include the earlier targets.
  std::vector<std::string> opened_with_shell() {
    std::vector<std::string> out;
    for (const auto& r : w.cx.platform().shell_requests()) out.push_back(r.target);
    return out;
  }
  // Read from the theme at the time of the call, so it is the border colour of the kit in force.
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
  // In the last case the class stands between two others, so it has to be found as one word of the
  // attribute and not by comparing the whole.
  const Case cases[] = {
      {"", false}, {"assistant-content", false}, {"user-content", true}, {"rounded user-content shadow", true}};
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kit_name(variant)) + " class=" + c.class_name);
      MessageWindow m(variant, "Here:\n\n<img title=\"wide.png\" src=\"file://" + picture.string() + "\"" +
                                   class_attribute(c.class_name) + ">\n\nafter\n");
      // The constructor has settled the window, so the picture has been read from disk and drawn
      // by now.
      ASSERT_EQ(m.scene().polychrome_sprites().size(), 1u);
      const auto& sprite = m.scene().polychrome_sprites().front();
      const auto chips = m.chips();
      if (c.chip) {
        ASSERT_EQ(chips.size(), 1u);
        EXPECT_EQ(chips[0].border_color, m.muted_5());
        // Cut to its 2 rem square: drawn 4:1 at the square's height, the
        // mask the square.
        EXPECT_FLOAT_EQ(sprite.bounds.size.height.value, 32);
        // 200 / 50 * 32 = 128, of which the 32 px mask lets a quarter through.
        EXPECT_FLOAT_EQ(sprite.bounds.size.width.value, 128);
        EXPECT_FLOAT_EQ(sprite.content_mask.bounds.size.width.value, 32);
        EXPECT_FLOAT_EQ(sprite.content_mask.bounds.size.height.value, 32);
      } else {
        EXPECT_TRUE(chips.empty());
        // Whole, in a box of at most 400 px.
        EXPECT_FLOAT_EQ(sprite.bounds.size.width.value, 400);
        // The picture is scaled up to the width of the box and keeps its shape: 400 * 50 / 200 =
        // 100.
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
  // No such file is written: the test only looks at the URL handed to the desktop.
  const std::string pdf_url = "file://" + (dir.path() / "report.pdf").string();
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    MessageWindow m(variant, "<img src=\"" + image_url + "\" class=\"assistant-content\">\n\n<embed name=\"report.pdf\" src=\"" +
                                 pdf_url + "\" class=\"user-content\">\n");
    ASSERT_EQ(m.scene().polychrome_sprites().size(), 1u);
    const auto [ix, iy] = middle(m.scene().polychrome_sprites().front().bounds);
    // A lone click must leave the list empty. The double click after it sends another single one
    // first, and the list may still grow by one entry only.
    m.click_count(ix, iy, 1);
    EXPECT_TRUE(m.opened_with_shell().empty());
    m.double_click(ix, iy);
    EXPECT_EQ(m.opened_with_shell(), std::vector<std::string> {image_url});

    const auto chips = m.chips();
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(chips[0].border_color, m.muted_5());
    // The red 2 rem tile with the white PDF icon in it.
    std::optional<Bounds> tile;
    // The tile is recognised by its colour alone, and its size is checked afterwards.
    for (const auto& q : m.scene().quads())
      if (q.fill.color == components::rich_text::rich_text::xcomponents::kPdfTileColor) tile = q.bounds;
    ASSERT_TRUE(tile);
    EXPECT_FLOAT_EQ(tile->size.width.value, 32);
    EXPECT_FLOAT_EQ(tile->size.height.value, 32);
    bool icon = false;
    // Icons are drawn as monochrome sprites like letters, so the icon is a white sprite whose
    // origin lies within the tile.
    for (const auto& g : m.scene().monochrome_sprites())
      icon |= g.color == headless::components::kit_style::kWhite && tile->contains_point(g.bounds.origin);
    EXPECT_TRUE(icon);
    const auto [px_, py_] = middle(chips[0].bounds);
    m.click_count(px_, py_, 1);
    // The image's URL is still in the list from the double click above. The outer parentheses keep
    // the macro from splitting the braced list at its comma.
    EXPECT_EQ(m.opened_with_shell(), (std::vector<std::string> {image_url, pdf_url}));
  }
}

TEST(MessageRichText, AnImageUrlThatNamesNoImageHereShowsAnEmptyPictureAndTheRestOfTheMessage) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    // Two ways to have no picture: a file URL that names another host, and a local path that does
    // not exist. Only the first carries the user's class, hence one chip.
    MessageWindow m(variant,
                    "<img title=\"far.png\" src=\"file://example.com/far.png\" class=\"user-content\">\n\n"
                    "<img src=\"file:///no/such/picture.png\" class=\"assistant-content\">\n\nthe end\n");
    EXPECT_EQ(m.chips().size(), 1u) << "the chip stays, with its title";
    EXPECT_TRUE(m.scene().polychrome_sprites().empty());
    // "the end" has six visible letters, so more than six sprites means that something besides the
    // last paragraph was drawn.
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
      // Starts before the window is made, because the constructor already draws the message and so
      // writes the lines looked for below.
      xlog::ScopedCapture capture;
      MessageWindow m(variant, "<video title=\"clip.mp4\" src=\"" + url + "\"" + class_attribute(c.class_name) +
                                   "></video>\n\nafter the video\n");
      // Each kit's rich text logs the tag in its own form, so the expected text depends on the
      // variant.
      if (variant == 1) {
        EXPECT_TRUE(capture.contains(kRichTextTarget, "video_tag=Video(VideoTag { url: \"" + url + "\""));
      } else {
        EXPECT_TRUE(capture.contains(kRichTextTarget, "video_tag url=" + url));
        EXPECT_TRUE(capture.contains(kRichTextTarget, c.class_name.empty() ? "class=None" : "class=Some(\"" + c.class_name + "\")"));
      }
      const auto box = m.black_box();
      // The user's video is still handled, as its log line shows, but it draws no box and opens no
      // source. The checks of the player below do not apply to it.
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
      // Several frames have been drawn by now, and the source must still have been opened just
      // once.
      EXPECT_EQ(m.opened_urls, std::vector<std::string> {url});
      ASSERT_EQ(m.scene().surfaces().size(), 1u);
      const auto& surface = m.scene().surfaces()[0].bounds;
      EXPECT_FLOAT_EQ(surface.size.width.value, 400);
      // Only an upper bound: the height follows from the shape of the scripted video, which is
      // fitted into the box.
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
  // The scheme is turned down before the platform's opener is asked, so no script was made.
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
      // The window starts with an empty message; the one under test is put in by show() below,
      // built from the kit's own element.
      MessageWindow m(variant, "");
      hrt::RichTextMediaBuilders media;
      if (given) {
        // Stands in for a player with a plain box in a colour that can be looked for among the
        // quads.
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
      m.show([variant, media, text](Window&, App&) { return column(600, kit_rich_text(variant, text, media)); });
      EXPECT_TRUE(m.opened.empty()) << "no player";
      bool marked = false, slashed = false;
      for (const auto& q : m.scene().quads()) {
        marked |= q.fill.color == mark;
        slashed |= q.fill.fill_type == loom::style::FillType::SlashPattern;
      }
      // Checked both ways: the builder's box appears when a builder is given and is absent when
      // none is.
      EXPECT_EQ(marked, given);
      EXPECT_FALSE(slashed) << "no placeholder of the headless player";
    }
  }
}

TEST(MessageRichText, ARuleTakesNoRoomAndAVideoWithoutTheApplicationsBuilderNoMoreThanAnAudioElement) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    MessageWindow m(variant, "");
    // Replaces the message by `source` and measures the column around it. The -1 for a column that
    // was not found cannot be mistaken for a real height.
    auto height = [&](const char* source) {
      m.show([variant, text = xstd::SharedString(std::string(source))](Window&, App&) {
        return column(600, kit_rich_text(variant, text));
      });
      const auto b = m.w.named("column");
      EXPECT_TRUE(b);
      return b ? b->size.height.value : -1.0f;
    };
    const float plain = height("first\n\nsecond\n");
    EXPECT_GT(plain, 0);
    // Equal heights mean that the rule adds neither a line nor a further gap between the two
    // paragraphs.
    EXPECT_FLOAT_EQ(height("first\n\n---\n\nsecond\n"), plain);
    // Its paragraph stays, as empty as one of an audio element (which
    // shows nothing).
    EXPECT_FLOAT_EQ(height("first\n\n<video src=\"https://example.org/a.mp4\"></video>\n\nsecond\n"),
                    height("first\n\n<audio src=\"https://example.org/a.mp3\"></audio>\n\nsecond\n"));
    EXPECT_TRUE(m.opened.empty());
  }
}

TEST(MessageRichText, AWordSelectedByADoubleClickIsPaintedInTheKitsSelectionColour) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    MessageWindow m(variant, "pick a word here\n");
    const auto& glyphs = m.scene().monochrome_sprites();
    ASSERT_FALSE(glyphs.empty());
    // The middle of the first letter lies inside the word "pick". The coordinates are worked out
    // before the click, which draws a new scene.
    const auto [x, y] = middle(glyphs.front().bounds);
    m.double_click(x, y);
    const color::Hsla want = m.w.with_app([&](App& app) {
      const auto& t = app.global<theme::Theme>();
      return variant == 1 ? shadow_ui::components::rich_text::shadow_ui_selection_color(t)
                          : radicle::components::rich_text::radicle_selection_color(t);
    });
    // Ties the kit's own function to the theme: without this, a wrong colour from that function
    // would be expected and found alike.
    EXPECT_EQ(want, m.w.with_app([](App& app) {
      return app.global<theme::Theme>().role_colors(theme::ColorRole::Primary).alpha_step(5);
    })) << "alpha step 5 of the kit's primary colours";
    bool painted = false;
    // The width leaves out narrow quads of the same colour, which would not be a marked word.
    for (const auto& q : m.scene().quads()) painted |= q.fill.color == want && q.bounds.size.width.value > 10;
    EXPECT_TRUE(painted);
  }
}

TEST(MessageRichText, AKitSwitchKeepsASelectionTheOwnerSharesAndDropsOneItDoesNot) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "the element's own");
    MessageWindow m(0, "");
    // Lives outside the element and is captured by the build, so each element built gets the same
    // state, before and after the switch.
    auto selection = std::make_shared<hrt::TextSelectionState>();
    m.show([shared, selection](Window&, App&) {
      auto text = RichText::from_text("RichText", xstd::SharedString("pick a word here\n"));
      if (shared) text = std::move(text).text_selection(selection);
      return column(600, std::move(text).into_element());
    });
    const auto [x, y] = middle(m.scene().monochrome_sprites().front().bounds);
    m.double_click(x, y);
    auto selected_rows = [&] {
      std::size_t rows = 0;
      // Looked up on each call, because the primary colour can differ once the kit has been
      // switched.
      const color::Hsla colour = m.w.with_app([](App& app) {
        return app.global<theme::Theme>().role_colors(theme::ColorRole::Primary).alpha_step(5);
      });
      for (const auto& q : m.scene().quads()) rows += q.fill.color == colour && q.bounds.size.width.value > 10;
      return rows;
    };
    // The word stands on one line, so its selection is a single quad.
    ASSERT_EQ(selected_rows(), 1u);
    m.w.switch_kit(1);
    m.w.redraw();
    EXPECT_EQ(selected_rows(), shared ? 1u : 0u);
    // The state itself must still hold a range that is not empty, besides the quad being drawn.
    if (shared) EXPECT_TRUE(selection->range && selection->range->end.utf8_ix > selection->range->start.utf8_ix);
  }
}

TEST(MessageRichText, AKitSwitchRedressesThePlayerOnTheNextFrameAndOpensItsSourceAgain) {
  MessageWindow m(0, "<video src=\"https://example.org/a.mp4\"></video>\n");
  // The icon's path tells which kit dressed the player: radix-icons for variant 0, lucide-icons
  // for variant 1.
  EXPECT_TRUE(m.w.named("radix-icons/play.svg"));
  EXPECT_FALSE(m.w.named("lucide-icons/play.svg"));
  ASSERT_EQ(m.opened.size(), 1u);
  m.w.switch_kit(1);
  m.settle();
  EXPECT_TRUE(m.w.named("lucide-icons/play.svg"));
  EXPECT_FALSE(m.w.named("radix-icons/play.svg"));
  // The count takes in the opening before the switch, so two means that the source was opened once
  // more.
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
    // The first letter belongs to "see" and has the plain text colour, so the first one in another
    // colour is the start of "docs".
    const auto link = std::find_if(glyphs.begin(), glyphs.end(), [&](const auto& g) { return g.color != glyphs.front().color; });
    ASSERT_NE(link, glyphs.end());
    const auto [x, y] = middle(link->bounds);
    // One click is enough for a link, unlike for an image or a video.
    m.click_count(x, y, 1);
    EXPECT_EQ(m.opened_with_shell(), std::vector<std::string> {"https://example.org/docs"});
  }
}

TEST(MessageRichText, BadInputStillDrawsTheMessageAroundIt) {
  struct Case {
    const char* name;
    std::string source;
  };
  // Each source ends with the same short paragraph, and finding it drawn shows that the bad part
  // before it neither stopped the parser nor swallowed the rest.
  const Case cases[] = {
      {"unbalanced HTML", "<div><b>bold <i>and <video src=\"https://example.org/a.mp4\">\n\n</div></div></b> text\n\nthe end\n"},
      {"a 2 MB line of code", "```rust\n" + std::string(2 * 1024 * 1024, 'x') + "\n```\n\nthe end\n"},
      {"invalid UTF-8 in code", "```rust\nfn main() { let s = \"\xff\xfe\x80\"; }\n\xf0\x9f\n```\n\nthe end\n"},
      {"invalid UTF-8 in text", "caf\xc3 \xff\xfe\n\nthe end\n"},
  };
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kit_name(variant)) + ": " + c.name);
      MessageWindow m(variant, c.source);
      // "the end" is drawn below whatever came before it.
      const auto& glyphs = m.scene().monochrome_sprites();
      ASSERT_GE(glyphs.size(), 6u);
      float lowest = 0;
      // y grows downwards, so the largest value belongs to the last row.
      for (const auto& g : glyphs) lowest = std::max(lowest, g.bounds.origin.y.value);
      const auto last_row = std::count_if(glyphs.begin(), glyphs.end(), [&](const auto& g) {
        // Letters of one row start at different heights, a "t" above an "e", so the row is
        // everything within 6 px of the lowest origin.
        return g.bounds.origin.y.value > lowest - 6;
      });
      EXPECT_GE(last_row, 6) << "the last paragraph";
      // The window is 900 px high: a line of 2,097,152 characters must not push the last paragraph
      // out of it.
      EXPECT_LT(lowest, 900) << "inside the window";
    }
  }
}

// NOTE: a real clip decoded by FFmpeg through the platform's player; the
// waits poll what the decoding thread does in its own time.
TEST(MessageRichText, AVideoInAReplyPlaysThroughThePlatformsPlayer) {
  testing_support::TempDir dir;
  const auto clip = dir.path() / "clip.mp4";
  // The clip is made on the spot: 3 seconds at 25 frames a second, with a test pattern that
  // changes over time, so later frames can be told from the first.
  if (!video::tests::make_clip(clip, "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 -c:v libx264 -preset ultrafast -pix_fmt yuv420p")) {
    GTEST_SKIP() << "needs the ffmpeg program";
  }
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(kit_name(variant));
    MessageWindow m(variant, "");
    // Takes the place of the scripted opener set by the constructor. It has to come before show(),
    // and the window starts with an empty message so that nothing is opened through the scripted
    // one.
    m.w.cx.platform().set_video_opener([](std::string_view url) { return video::open_video(url); });
    m.show([url = xstd::SharedString("file://" + clip.string())](Window&, App&) {
      return column(600, RichText::from_text("RichText", xstd::SharedString("Your clip:\n\n<video src=\"" + std::string(url.view()) +
                                                                        "\" class=\"assistant-content\"></video>\n"))
                             .into_element());
    });
    // Looks into the current scene each time, since a redraw can replace the surfaces; the pointer
    // must not be kept across one.
    auto surface = [&]() -> const loom::scene::Surface* {
      const auto& s = m.scene().surfaces();
      return s.empty() ? nullptr : &s[0];
    };
    // Each try draws again, because a decoded frame reaches the scene only through a draw.
    ASSERT_TRUE(video::tests::eventually([&] {
      m.w.redraw();
      return surface() != nullptr;
    }));
    const auto box = m.black_box();
    ASSERT_TRUE(box);
    // 4:3 in the 400 x 300 box: the whole box.
    EXPECT_FLOAT_EQ(surface()->bounds.size.width.value, 400);
    // 320 / 240 and 400 / 300 are both 4:3, so no strip of the box is left free.
    EXPECT_FLOAT_EQ(surface()->bounds.size.height.value, 300);
    // A copy of the first frame's brightness plane, taken before playing starts, to compare later
    // frames with.
    const auto first = surface()->luma;
    // The play button sits at the box's centre.
    const auto [x, y] = middle(*box);
    m.click_count(x, y, 1);
    // The surface is checked again on each try, so a frame without one counts as not yet and is
    // not read through a null pointer.
    ASSERT_TRUE(video::tests::eventually([&] {
      m.w.redraw();
      return surface() && surface()->luma != first;
    })) << "later frames are drawn";
  }
}

TEST(MessageVideoPlayer, TheStyleOfAPlayerWithoutItsBaseStopsTheProgram) {
  auto player = components::video_player::VideoPlayer::make(ElementId::name("clip"));
  // With its base in place the player hands out its style, so the stop expected below comes from
  // the reset and nothing else.
  player.style_mut().size.width = loom::geometry::Length(px(10));
  player.props.base.reset();
  // The call runs in a child process, which has to end with this text in its error output; the
  // test program itself goes on.
  EXPECT_DEATH(player.style_mut(), "default option value must be present");
}

}  // namespace
}  // namespace quorvel_ui::tests
