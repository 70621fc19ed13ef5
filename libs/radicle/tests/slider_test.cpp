/*
 * Draws sliders in a test window and compares the painted track, range and thumb with a table of
 * expected fills, radii and shadows. A row gives its expectations as functions of the theme's
 * colours, so one table serves both the light and the dark theme. Each round works out the
 * expected values, moves the theme into the window, then finds the parts in the scene by size. A
 * last test reads the root style directly, with no window.
 */
#include "radicle/components/slider/slider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"

namespace radicle::components::slider {
namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using kit_scene::ShadowSpec;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;

// Refers to the theme it was made from, so that theme must outlive it and must not be moved away
// while colours are still to be read.
struct Colors {
  const theme::Theme& t;
  const theme::ColorScale& accent;
  const theme::ColorScale& gray;
  explicit Colors(const theme::Theme& theme)
      : t(theme),
        accent(theme::scale_for_color(theme.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary)),
        gray(theme::gray_scale(theme.scales)) {}
  // Steps count from 1, the array from 0: black(1) reads element 0. An n of 0 would wrap to a huge
  // index.
  Hsla black(int n) const { return t.scales.black_alpha[static_cast<std::size_t>(n - 1)]; }
};

// track and range are called for every row, so they must be set; a null thumb is allowed and
// leaves the thumb unchecked. A range with neither fill nor shadows means that no range box may be
// painted.
struct Case {
  std::uint8_t variant;
  bool disabled;
  bool high_contrast;
  std::function<Expected(const Colors&)> track, range, thumb;
};

KitWindow::Build slider_of(const Case& c) {
  // The builder holds its own copy of the case, so it does not depend on the caller's row. The
  // colour role must match the one Colors takes its accent from.
  return kit_scene::slider_box(c.disabled, [c](SliderProps& p, const theme::Theme& t) {
    radicle_slider_styles(p, SliderAppearance { c.variant, theme::ScaleColor::ByRole, theme::ColorRole::Primary, c.high_contrast }, t);
  });
}

TEST(RadicleSlider, TrackRangeAndThumbOfEachVariantAndTheDisabledSlider) {
  const std::vector<Case> cases = {
      { 0, false, false,
        [](const Colors& c) { return Expected { c.gray.alpha_step(3), 4, 0, kit_scene::level(theme::Theme::overlay_shadows(c.t.scales)[0]) }; },
        [](const Colors& c) {
          return Expected { c.accent.track, 4, 0,
                            { kit_scene::ring(c.gray.alpha_step(3)), kit_scene::ring(c.accent.alpha_step(4)), kit_scene::ring(c.black(1)),
                              ShadowSpec { c.black(2), 0, 1.5f, 2, 0 } } };
        },
        [](const Colors& c) {
          return Expected { kit_scene::opaque_white(), 9, 0,
                            { kit_scene::ring(c.black(3), false), ShadowSpec { c.black(1), 0, 1, 3, 0, false },
                              ShadowSpec { c.black(1), 0, 2, 4, -1, false } } };
        } },
      { 0, false, true,
        [](const Colors& c) { return Expected { c.gray.alpha_step(3), 4, 0, kit_scene::level(theme::Theme::overlay_shadows(c.t.scales)[0]) }; },
        [](const Colors& c) {
          // Against the row above, high contrast drops the ring in accent alpha step 4 and takes
          // black(2) in place of black(1) for the black ring.
          return Expected { c.accent.track, 4, 0,
                            { kit_scene::ring(c.gray.alpha_step(3)), kit_scene::ring(c.black(2)), ShadowSpec { c.black(2), 0, 1.5f, 2, 0 } } };
        },
        nullptr },
      { 1, false, false, [](const Colors& c) { return Expected { c.gray.alpha_step(3), 4, 0, { kit_scene::ring(c.gray.alpha_step(5)) } }; },
        [](const Colors& c) { return Expected { c.accent.track, 4, 0, { kit_scene::ring(c.gray.alpha_step(5)) } }; },
        [](const Colors& c) { return Expected { kit_scene::opaque_white(), 9, 0, { kit_scene::ring(c.black(4), false) } }; } },
      { 2, false, false, [](const Colors& c) { return Expected { c.gray.alpha_step(4), 4 }; },
        [](const Colors& c) { return Expected { c.accent.step(6), 4 }; },
        [](const Colors& c) {
          return Expected { kit_scene::opaque_white(), 9, 0,
                            { kit_scene::ring(c.black(3), false), kit_scene::ring(c.gray.alpha_step(2), false),
                              kit_scene::ring(c.accent.alpha_step(2), false), ShadowSpec { c.gray.alpha_step(4), 0, 1, 2, 0, false },
                              ShadowSpec { c.gray.alpha_step(3), 0, 1, 3, -0.5f, false } } };
        } },
      { 0, true, false, [](const Colors& c) { return Expected { std::nullopt, 4, 0, { kit_scene::ring(c.gray.alpha_step(4)) } }; },
        [](const Colors&) { return Expected {}; },
        [](const Colors& c) { return Expected { c.gray.step(1), 9, 0, { kit_scene::ring(c.gray.step(6), false) } }; } },
  };
  for (bool dark : { false, true }) {
    for (const Case& c : cases) {
      theme::Theme theme = theme::Theme::create(0, std::nullopt, std::nullopt);
      theme.change_mode(dark);
      const Colors colors(theme);
      // Work these out before theme is moved into the window, because colors still refers to it.
      const Expected track = c.track(colors), range = c.range(colors);
      const std::optional<Expected> thumb = c.thumb ? std::optional(c.thumb(colors)) : std::nullopt;
      KitWindow w(std::move(theme), slider_of(c));
      const std::string name = std::string(dark ? "dark " : "light ") + std::to_string(c.variant) + (c.disabled ? " disabled" : "") +
                               (c.high_contrast ? " high contrast" : "");
      // The radii in the table are half of the heights looked for here: 4 for the 8 px bars, 9 for
      // the 18 px thumb.
      const auto track_at = kit_scene::box_of_size(w.scene(), 200, 8);
      // A missing part ends the whole test here, before the dereference below, so later rows are
      // not tried.
      ASSERT_TRUE(track_at) << name;
      kit_scene::expect_painted(w.scene(), *track_at, track, name + " track");
      const auto range_at = kit_scene::box_of_size(w.scene(), 100, 8);
      if (range.fill || !range.shadows.empty()) {
        ASSERT_TRUE(range_at) << name;
        kit_scene::expect_painted(w.scene(), *range_at, range, name + " range");
      } else {
        EXPECT_FALSE(range_at) << name << ": a disabled range shows no fill";
      }
      if (thumb) {
        const auto thumb_at = kit_scene::box_of_size(w.scene(), 18, 18);
        ASSERT_TRUE(thumb_at) << name;
        kit_scene::expect_painted(w.scene(), *thumb_at, *thumb, name + " thumb");
      }
    }
  }
}

TEST(RadicleSlider, TheRootBoxIs12PxAcrossTheAxis) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  headless::components::slider::SliderProps p;
  EXPECT_FLOAT_EQ(radicle_slider_root_style({}, p, t).size.height->definite.value, 12);
  // Across the axis means height for the default orientation but width for a vertical slider, so
  // the other dimension is read from here on.
  p.orientation = headless::components::Axis::Vertical;
  const auto r = radicle_slider_root_style({}, p, t);
  EXPECT_FLOAT_EQ(r.size.width->definite.value, 12);
  EXPECT_EQ(r.justify_content, loom::style::AlignContent::Center);
}

}  // namespace
}  // namespace radicle::components::slider
