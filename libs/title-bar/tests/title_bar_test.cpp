// The title bar on a test window: the areas the platform's hit test hears,
// the middle button by the window's state, the left room by platform style
// and full screen, the hover and pressed backgrounds, and when moves ask
// for a window move.

#include "title-bar/title_bar/title_bar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "color/color.h"
#include "loom/components/div.h"
#include "loom/tests/view_fixture.h"
#include "title-bar/tests/title_bar_assets.h"
#include "title-bar/title_bar/xrenderer.h"
#include "title-bar/window_button/window_button.h"
#include "xlog/xlog.h"

namespace title_bar::tests {
namespace title_bar_test {

using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::window::Window;
using title_bar::kPlatformStyle;
using title_bar::PlatformStyle;
using title_bar::TitleBar;
using title_bar::TitleBarRenderer;
using window_button::WindowIconKind;

// The three caption buttons are 35 px wide, 105 px together, so at this width they start at x =
// 295 (Minimize), 330 (Maximize) and 365 (Close).
constexpr float kWidth = 400;
// Must equal the target that title_bar.cpp logs under: the move test finds its records by this
// string and the exact message text.
constexpr std::string_view kLog = "title_bar::title_bar::title_bar";
const color::Hsla kMarker {0.33f, 1, 0.5f, 1};

// A 400 × 100 test window whose top is a title bar holding a 20 px marker.
struct BarWindow {
  loom::tests::ViewWindow view;
  std::shared_ptr<RecordingIconAssets> assets = std::make_shared<RecordingIconAssets>();
  // The root builder holds copies of these pointers and reads through them at each build, so a
  // test can assign `*bar.style` or `*bar.modifier` after construction and see the result with
  // redraw().
  std::shared_ptr<PlatformStyle> style = std::make_shared<PlatformStyle>(kPlatformStyle);
  std::shared_ptr<std::optional<TitleBar::StyleModifier>> modifier =
      std::make_shared<std::optional<TitleBar::StyleModifier>>();

  // `before_first_frame` runs before the bar is first drawn.
  explicit BarWindow(std::function<void(App&)> before_first_frame = {}) {
    // The asset source goes in before anything is drawn, so that the icon loads of the first frame
    // are recorded; the maximise test asks about them straight after construction.
    view.update([&](Window&, App& app) { app.set_asset_source(assets); });
    if (before_first_frame) view.update([&](Window&, App& app) { before_first_frame(app); });
    view.platform_window().simulate_resize({px(kWidth), px(100)});
    *view.root = [style = style, modifier = modifier](Window&, App&) {
      TitleBar bar(ElementId::name("title-bar"));
      if (*modifier) (void)std::move(bar).style(**modifier);
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) {
            s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
            s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
          })
          .child(std::move(bar)
                     .platform_style(*style)
                     .child(loom::tests::swatch(20, 20, kMarker).into_element())
                     .into_element())
          .into_element();
    };
    redraw();
  }
  // Writing through the shared pointers tells the window nothing, so a redraw is requested before
  // the frame is run.
  void redraw() {
    view.update([](Window& w, App&) { w.request_redraw(); });
    view.frame();
  }
  // The platform's raw area code: 0 drag, 1 Close, 2 Maximize or Restore, 3 Minimize; empty means
  // plain client area.
  std::optional<std::uint8_t> area_at(float x, float y) {
    return view.platform_window().simulate_hit_test({px(x), px(y)});
  }
  const loom::scene::Scene& scene() { return view.platform_window().last_scene(); }
  // Where the marker was painted.
  std::optional<float> marker_x() {
    for (const auto& q : scene().quads()) {
      if (q.fill.color == kMarker) return q.bounds.origin.x.value;
    }
    return std::nullopt;
  }
  // The background painted exactly over the caption button that starts at x.
  std::optional<color::Hsla> button_fill(float x) {
    // Matches by exact position and by the 35 × 34 px size of a button, which leaves out the 400
    // px wide bar. A button without a background gives nullopt, which the tests read as neither
    // hovered nor pressed.
    for (const auto& q : scene().quads()) {
      if (q.bounds.origin.x.value == x && q.bounds.size.width.value == 35 && q.bounds.size.height.value == 34)
        return q.fill.color;
    }
    return std::nullopt;
  }
};

color::Hsla hsla_of(window_button::ByteRgba c) {
  return color::Rgba {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}.to_hsla();
}

TEST(TitleBar, MarksTheDragAreaAndTheThreeButtonsForTheHitTest) {
  BarWindow bar;
  struct Case {
    float x, y;
    std::optional<std::uint8_t> area;
  };
  // An edge belongs to the area on its right: x = 294 is still drag and 295 is Minimize, 329 is
  // Minimize and 330 Maximize, 364.5 is Maximize and 365 Close. Downwards the bar covers y from 0
  // up to but not including 34.
  const Case cases[] = {
      {10, 17, 0},                         // the drag area, at the left
      {kWidth - 106, 17, 0},               // the drag area's last pixel before the buttons
      {kWidth - 105, 17, 3},               // Minimize, 35 px wide
      {kWidth - 71, 1, 3},                 // Minimize, top edge
      {kWidth - 70, 17, 2},                // Maximize
      {kWidth - 35.5f, 33, 2},             // Maximize, bottom edge
      {kWidth - 35, 17, 1},                // Close
      {kWidth - 1, 0, 1},                  // Close, the corner
      {kWidth - 10, 34, std::nullopt},     // below the bar: the client
      {100, 60, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bar.area_at(c.x, c.y), c.area) << c.x << ", " << c.y;
  // The pointer's own hit test gives the same.
  bar.view.move_to(kWidth - 20, 10);
  // This hit test takes no position but uses the pointer's: x = 380 lies in Close, which starts at
  // 365.
  bar.view.update([](Window& w, App&) { EXPECT_EQ(w.hit_test_window_control(), 1); });
}

TEST(TitleBar, AMaximisedWindowShowsRestoreInTheMaximiseArea) {
  BarWindow bar;
  EXPECT_TRUE(bar.assets->loaded("lucide-icons/square.svg"));
  EXPECT_FALSE(bar.assets->loaded("lucide-icons/copy.svg"));
  EXPECT_TRUE(bar.assets->loaded("lucide-icons/minus.svg"));
  EXPECT_TRUE(bar.assets->loaded("lucide-icons/x.svg"));
  // Four glyphs would be a fourth sprite: three buttons, three glyphs.
  EXPECT_EQ(bar.scene().monochrome_sprites().size(), 3u);

  bar.view.platform_window().zoom();
  bar.redraw();
  EXPECT_TRUE(bar.assets->loaded("lucide-icons/copy.svg"));
  // Still three sprites: the restore glyph took the place of the square one instead of joining it.
  EXPECT_EQ(bar.scene().monochrome_sprites().size(), 3u);
  EXPECT_EQ(bar.area_at(kWidth - 50, 17), 2);
  EXPECT_EQ(window_button::window_icon_name(WindowIconKind::Restore), "Restore");
  EXPECT_EQ(window_button::window_icon_area(WindowIconKind::Restore), loom::window::WindowControlArea::Max);
}

TEST(TitleBar, LeftRoomFollowsThePlatformStyleAndFullScreen) {
  struct Case {
    const char* name;
    PlatformStyle style;
    bool fullscreen;
    float marker_x;
    bool buttons;
  };
  // The marker is the first child of the content, so its x equals the bar's left padding; 0.5 rem
  // comes to 8 px here, at 16 px to the rem.
  const Case cases[] = {
      {"buttons drawn by the bar: 0.5 rem", PlatformStyle::Windows, false, 8, true},
      {"the other drawn style", PlatformStyle::Linux, false, 8, true},
      {"a system caption keeps 71 px", PlatformStyle::Mac, false, 71, false},
      {"full screen: 0.5 rem whatever the style", PlatformStyle::Mac, true, 8, false},
      {"full screen with buttons", PlatformStyle::Windows, true, 8, true},
  };
  for (const auto& c : cases) {
    // A fresh window per case, because toggle_fullscreen() flips the state, which would otherwise
    // carry over into the next case.
    BarWindow bar;
    *bar.style = c.style;
    if (c.fullscreen) bar.view.platform_window().toggle_fullscreen();
    bar.redraw();
    EXPECT_EQ(bar.marker_x(), c.marker_x) << c.name;
    // x = 390 is in Close when the bar draws buttons. Without them the content stretches to the
    // right edge, so the same point answers 0, the drag area.
    EXPECT_EQ(bar.area_at(kWidth - 10, 17), c.buttons ? std::optional<std::uint8_t>(1) : std::optional<std::uint8_t>(0))
        << c.name;
  }
}

TEST(TitleBar, TheStyleModifierComesUnderTheBarsOwnLayout) {
  BarWindow bar;
  const color::Hsla blue {0.66f, 1, 0.5f, 1};
  *bar.modifier = [blue](loom::style::StyleRefinement s) {
    // The background survives because render() sets none of its own. The 60 px height and the 40
    // px left padding are overwritten after the modifier has run, hence 34 and 8 below.
    s.background = loom::style::Background::solid(blue);
    s.size.height = loom::geometry::Length(px(60));
    s.padding.left = loom::geometry::DefiniteLength(px(40));
    return s;
  };
  bar.redraw();
  const loom::scene::Quad* painted = nullptr;
  for (const auto& q : bar.scene().quads()) {
    if (q.fill.color == blue) painted = &q;
  }
  ASSERT_TRUE(painted);
  EXPECT_EQ(painted->bounds.size.height.value, 34) << "the bar's height wins";
  EXPECT_EQ(painted->bounds.size.width.value, kWidth);
  EXPECT_EQ(bar.marker_x(), 8) << "and so does its left padding";
}

TEST(TitleBar, CloseTurnsOpaqueRedOnHoverTheOthersTintAndPressingDarkens) {
  BarWindow bar;
  const float close = kWidth - 35, max = kWidth - 70, min = kWidth - 105;
  EXPECT_FALSE(bar.button_fill(close));
  bar.view.move_to(close + 10, 17);
  // The hover background is read from the painted scene, so a frame has to run after the move.
  bar.view.frame();
  EXPECT_EQ(bar.button_fill(close), hsla_of(window_button::kCloseHover));
  EXPECT_EQ(bar.button_fill(close)->a, 1.0f);
  EXPECT_FALSE(bar.button_fill(max));

  bar.view.move_to(max + 10, 17);
  bar.view.frame();
  EXPECT_FALSE(bar.button_fill(close));
  EXPECT_EQ(bar.button_fill(max), hsla_of(window_button::kHover));
  EXPECT_NEAR(bar.button_fill(max)->a, 16 / 255.0f, 1e-6);

  bar.view.move_to(min + 10, 17);
  // The pointer is already over Minimize, so hover and pressed both apply here, and the pressed
  // background must be the one found.
  bar.view.press(min + 10, 17);
  bar.view.frame();
  EXPECT_EQ(bar.button_fill(min), hsla_of(window_button::kPressed));
  bar.view.release(min + 10, 17);
}

TEST(TitleBar, OnlyAPressOnTheBarMakesMovesAskForAWindowMove) {
  BarWindow bar;
  // Counts move requests by their log records: on_mouse_move is logged just after should_move was
  // found set, so the count follows that flag.
  const auto moves = [](const xlog::ScopedCapture& capture) {
    std::size_t n = 0;
    for (const auto& r : capture.records()) n += r.target == kLog && r.message == "on_mouse_move";
    return n;
  };
  {
    // Each block has its own capture, so its counts start from zero; the bar and its should_move
    // flag carry over from block to block.
    xlog::ScopedCapture capture;
    bar.view.move_to(100, 17);
    EXPECT_EQ(moves(capture), 0u) << "no press yet";
    bar.view.press(100, 17);
    EXPECT_TRUE(capture.contains(kLog, "on_mouse_down"));
    bar.view.move_to(110, 18);
    bar.view.move_to(120, 18);
    EXPECT_EQ(moves(capture), 2u) << "every move while held repeats the request";
    bar.view.release(120, 18);
    EXPECT_TRUE(capture.contains(kLog, "on_mouse_up"));
    bar.view.move_to(130, 18);
    EXPECT_EQ(moves(capture), 2u) << "released on the bar";
  }
  {
    xlog::ScopedCapture capture;
    bar.view.press(100, 17);
    bar.view.press(100, 60);  // a press below the bar clears it
    EXPECT_TRUE(capture.contains(kLog, "on_mouse_down_out"));
    bar.view.release(100, 60);  // released outside: no mouse-up of the bar
    EXPECT_FALSE(capture.contains(kLog, "on_mouse_up"));
    // Back over the bar, so the hover check passes and the cleared flag alone keeps the move
    // silent.
    bar.view.move_to(100, 17);
    EXPECT_EQ(moves(capture), 0u);
  }
  {
    xlog::ScopedCapture capture;
    bar.view.press(100, 17, loom::window::MouseButton::Right);
    bar.view.move_to(110, 17);
    EXPECT_EQ(moves(capture), 0u) << "the right button does not drag";
    EXPECT_FALSE(capture.contains(kLog, "on_mouse_down"));
  }
}

TEST(TitleBar, OnlyAChangeOfTheMoveStateNotifies) {
  auto notified = std::make_shared<int>(0);
  // Declared before `bar` because the callback given to its constructor stores into it. The vector
  // would therefore outlive the window, which is why the test clears it at the end.
  std::vector<loom::app::Subscription> subscriptions;
  BarWindow bar([&](App& app) {
    // The observer of new entities must be in place before the first frame, which creates the
    // bar's state entity. It then subscribes to that entity, and a notify raises the counter.
    subscriptions.push_back(app.observe_new<TitleBarRenderer>(
        [&, notified](TitleBarRenderer&, Window*, loom::app::Context<TitleBarRenderer>& cx) {
          subscriptions.push_back(cx.app().observe(cx.entity(), [notified](auto, App&) { ++*notified; }));
        }));
  });
  // One subscription for new entities and one for the entity found; without the second, the zeros
  // expected below would prove nothing.
  ASSERT_EQ(subscriptions.size(), 2u) << "the bar's state entity was made";
  struct Step {
    float y;
    bool press;
    int notified;
  };
  // Presses below the bar, and a second press on it, leave the state as it is.
  const Step steps[] = {
      { 60, true, 0 }, { 60, false, 0 }, { 60, true, 0 }, { 60, false, 0 },
      { 17, true, 1 }, { 17, true, 1 },  { 17, false, 2 }, { 17, false, 2 },
      { 17, true, 3 }, { 60, true, 4 },  { 60, true, 4 },
  };
  // Presses at y = 60 keep a false flag false, total 0. On the bar the first press sets it (1) and
  // the second changes nothing; the release clears it (2) and a second release changes nothing.
  // The next press sets it again (3), and a press at y = 60 clears it (4).
  for (const Step& step : steps) {
    if (step.press) {
      bar.view.press(100, step.y);
    } else {
      bar.view.release(100, step.y);
    }
    EXPECT_EQ(*notified, step.notified) << "y=" << step.y << " press=" << step.press;
  }
  subscriptions.clear();
}

}  // namespace title_bar_test
}  // namespace title_bar::tests
