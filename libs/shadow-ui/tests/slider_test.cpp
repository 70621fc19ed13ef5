/*
 * Paints a slider for each listed variant, disabled state and contrast setting, in both modes, and
 * compares its track, range and thumb with expected fills, radii and shadows. A Case holds the
 * settings and two functions that work out the expected track and range from the Colors of the
 * current Theme. The test computes these values first, then moves the Theme into the window, finds
 * the three parts by their size and checks each one.
 */
#include "shadow-ui/components/slider/slider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"
#include "theme/color_palette.h"

namespace shadow_ui::components::slider {
namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using kit_scene::ShadowSpec;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using theme::ColorRole;
using theme::Theme;

// Holds references into a Theme and no copies, so it may be used only while that Theme is alive
// and has not been moved from.
struct Colors {
  const Theme& t;
  const theme::ShadowUIPolychromy& s;
  explicit Colors(const Theme& theme) : t(theme), s(theme.polychromy()) {}
  Hsla muted(int n) const { return s.muted_scale.alpha_step(n); }
  const theme::PolychromyScale& role() const { return Theme::scheme_role_colors(s, ColorRole::Primary); }
  static Hsla light_gray(int n) {
    // Steps count from 1 and the array from 0, so light_gray(2) reads index 1. The light palette
    // is read in both modes, so these shadow colours do not change in dark mode.
    return theme::color_palette()[theme::PaletteIndex::Gray].light_alpha[static_cast<std::size_t>(n - 1)];
  }
  Expected thumb() const {
    // A radius of 9 is half of the 18 px thumb, which makes it a circle.
    return Expected { kit_scene::opaque_white(), 9, 0,
                      { ShadowSpec { light_gray(2), 0, 1, 2, 0, false }, kit_scene::ring(muted(5), false) } };
  }
};

struct Case {
  std::uint8_t variant;
  bool disabled;
  bool high_contrast;
  // Functions and not fixed values, because the expected colours differ between light and dark and
  // are worked out again for each Theme.
  std::function<Expected(const Colors&)> track, range;
};

KitWindow::Build slider_of(const Case& c) {
  // The case is captured by value, so the closure does not depend on the caller's Case staying
  // alive.
  return kit_scene::slider_box(c.disabled, [c](SliderProps& p, const Theme& t) {
    shadow_ui_slider_styles(p, SliderAppearance { c.variant, ColorRole::Primary, c.high_contrast }, t);
  });
}

TEST(ShadowUISlider, TrackRangeAndThumbOfEachVariantAndTheDisabledSlider) {
  const std::vector<Case> cases = {
      { 0, false, false,
        [](const Colors& c) { return Expected { c.muted(3), 4, 0, kit_scene::level(Theme::shadows_from_scale(c.s)[0]) }; },
        [](const Colors& c) {
          return Expected { c.s.primary, 4, 0,
                            { kit_scene::ring(c.muted(3)), kit_scene::ring(c.role().alpha_step(4)), kit_scene::ring(Colors::light_gray(1)),
                              ShadowSpec { Colors::light_gray(2), 0, 1.5f, 2, 0 } } };
        } },
      { 0, false, true,
        [](const Colors& c) { return Expected { c.muted(3), 4, 0, kit_scene::level(Theme::shadows_from_scale(c.s)[0]) }; },
        [](const Colors& c) {
          return Expected { c.s.primary, 4, 0,
                            { kit_scene::ring(c.muted(3)), kit_scene::ring(Colors::light_gray(2)), ShadowSpec { Colors::light_gray(2), 0, 1.5f, 2, 0 } } };
        } },
      { 1, false, false, [](const Colors& c) { return Expected { c.muted(3), 4, 0, { kit_scene::ring(c.muted(5)) } }; },
        [](const Colors& c) { return Expected { c.s.primary, 4, 0, { kit_scene::ring(c.muted(5)) } }; } },
      { 2, false, false, [](const Colors& c) { return Expected { c.muted(4), 4 }; },
        [](const Colors& c) { return Expected { c.role().step(6), 4 }; } },
      { 2, true, false,
        [](const Colors& c) { return Expected { c.s.gray_scale.step(2), 4, 0, { kit_scene::ring(c.muted(4)) } }; },
        [](const Colors& c) { return Expected { c.s.gray_scale.step(5), 4 }; } },
  };
  for (bool dark : { false, true }) {
    for (const Case& c : cases) {
      Theme theme = Theme::create(1, std::nullopt, std::nullopt);
      theme.change_mode(dark);
      const Colors colors(theme);
      // Both are worked out before the Theme is moved into the window below; after that move,
      // colors must not be used.
      const Expected track = c.track(colors), range = c.range(colors);
      Expected thumb = colors.thumb();
      // A disabled slider has a thumb of its own in gray, while its track and range are already
      // given by the case.
      if (c.disabled) thumb = Expected { theme.polychromy().gray_scale.step(2), 9, 0, { kit_scene::ring(theme.polychromy().gray_scale.step(6), false) } };
      KitWindow w(std::move(theme), slider_of(c));
      const std::string name = std::string(dark ? "dark " : "light ") + std::to_string(c.variant) + (c.disabled ? " disabled" : "") +
                               (c.high_contrast ? " high contrast" : "");
      // The parts are told apart by size alone: a 200 by 8 track, a range over half of it and an
      // 18 px thumb. The radius of 4 in the cases is half the 8 px height, so the ends are fully
      // round.
      const auto track_at = kit_scene::box_of_size(w.scene(), 200, 8);
      const auto range_at = kit_scene::box_of_size(w.scene(), 100, 8);
      const auto thumb_at = kit_scene::box_of_size(w.scene(), 18, 18);
      // Stops before the empty results would be dereferenced, and names the case that did not
      // paint all three parts.
      ASSERT_TRUE(track_at && range_at && thumb_at) << name;
      kit_scene::expect_painted(w.scene(), *track_at, track, name + " track");
      kit_scene::expect_painted(w.scene(), *range_at, range, name + " range");
      kit_scene::expect_painted(w.scene(), *thumb_at, thumb, name + " thumb");
    }
  }
}

}  // namespace
}  // namespace shadow_ui::components::slider
