/*
 * Checks what a checkbox paints and what its style functions return. The first test runs a table
 * of cases in light and dark mode: it computes the expected paint from a theme, hands that theme
 * to a window, clicks where the case needs it, then compares the painted box and looks for the
 * check mark. The other two tests open no window and call the size, radius, mark and checked-style
 * functions on a box whose fields they set directly.
 */
#include "radicle/components/checkbox/checkbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"

namespace radicle::components::checkbox {
namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using kit_scene::ShadowSpec;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;

// DisabledClicked differs from Disabled only in that the test clicks the box, which must leave its
// paint unchanged.
enum class Shown { Unchecked, Checked, Disabled, DisabledClicked };

// Holds references into the theme it is built from, so it must not outlive that theme or be used
// after the theme is moved away.
struct Colors {
  const theme::Theme& t;
  const theme::ColorScale& accent;
  const theme::ColorScale& gray;
  explicit Colors(const theme::Theme& theme)
      : t(theme),
        accent(theme::scale_for_color(theme.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary)),
        gray(theme::gray_scale(theme.scales)) {}
  Hsla surface() const { return theme::page_surface(t.scales.dark == 1); }
  std::vector<ShadowSpec> level1() const { return kit_scene::level(theme::Theme::overlay_shadows(t.scales)[0]); }
};

struct Case {
  CheckboxVariant variant;
  Shown shown;
  // A function and not a ready value, because the same case is resolved once against the light
  // theme and once against the dark one.
  std::function<Expected(const Colors&)> expected;
};

constexpr float kR = 3;  // radius step 1 at size 1

TEST(RadicleCheckbox, EachVariantUncheckedCheckedAndDisabledPaintsTheThemesScales) {
  using V = CheckboxVariant;
  // The last row casts 7, which no other row uses, and expects the Soft checked paint, so an
  // unlisted variant value has to fall back to Soft. Soft rows carry no ring or shadow, and their
  // fill is the same checked or unchecked, so there only the mark shows the state.
  const std::vector<Case> cases = {
      { V::Classic, Shown::Unchecked,
        [](const Colors& c) { return Expected { c.surface(), kR, 0, kit_scene::concat({ kit_scene::ring(c.gray.alpha_step(3)) }, c.level1()) }; } },
      { V::Classic, Shown::Checked,
        [](const Colors& c) {
          return Expected { c.accent.indicator, kR, 0,
                            { ShadowSpec { c.t.scales.white_alpha[3], 0, 0.5f, 0.5f, 0 },
                              ShadowSpec { c.t.scales.black_alpha[3], 0, -0.5f, 0.5f, 0 } } };
        } },
      { V::Classic, Shown::Disabled, [](const Colors& c) { return Expected { c.gray.alpha_step(3), kR, 0, c.level1() }; } },
      { V::Classic, Shown::DisabledClicked, [](const Colors& c) { return Expected { c.gray.alpha_step(3), kR, 0, c.level1() }; } },
      { V::Surface, Shown::Unchecked, [](const Colors& c) { return Expected { c.surface(), kR, 0, { kit_scene::ring(c.gray.alpha_step(7)) } }; } },
      { V::Surface, Shown::Checked,
        [](const Colors& c) { return Expected { c.accent.indicator, kR, 0, { kit_scene::ring(c.gray.alpha_step(7)) } }; } },
      { V::Surface, Shown::Disabled,
        [](const Colors& c) { return Expected { c.gray.alpha_step(3), kR, 0, { kit_scene::ring(c.gray.alpha_step(6)) } }; } },
      { V::Soft, Shown::Unchecked, [](const Colors& c) { return Expected { c.accent.alpha_step(5), kR }; } },
      { V::Soft, Shown::Checked, [](const Colors& c) { return Expected { c.accent.alpha_step(5), kR }; } },
      { V::Soft, Shown::Disabled, [](const Colors& c) { return Expected { c.gray.alpha_step(3), kR }; } },
      { CheckboxVariant { 7 }, Shown::Checked, [](const Colors& c) { return Expected { c.accent.alpha_step(5), kR }; } },
  };
  for (bool dark : { false, true }) {
    for (const Case& c : cases) {
      theme::Theme theme = theme::Theme::create(0, std::nullopt, std::nullopt);
      theme.change_mode(dark);
      // Must run before the window takes the theme by move below. The temporary Colors dies here,
      // but Expected holds its own values.
      const Expected want = c.expected(Colors(theme));
      const bool disabled = c.shown == Shown::Disabled || c.shown == Shown::DisabledClicked;
      KitWindow w(std::move(theme), [&](const loom::focus::FocusHandle&, Window&, App&) {
        auto box = Checkbox::make(ElementId::name("check"));
        box.variant = c.variant;
        box.disabled = disabled;
        return std::move(box).into_element();
      });
      // The box starts unchecked and is toggled by a real click at its centre: it is 16 px wide
      // from 10, so 10 + 8 = 18. The extra frame paints the state after the click.
      if (c.shown == Shown::Checked || c.shown == Shown::DisabledClicked) {
        w.t.move_to(18, 18);
        w.t.press(18, 18);
        w.t.release(18, 18);
        w.frame();
      }
      const std::string name = std::string(dark ? "dark " : "light ") + std::to_string(static_cast<int>(c.variant)) + " " +
                               std::to_string(static_cast<int>(c.shown));
      kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 16, 16), want, name);
      // Disabled cases expect no mark, so for DisabledClicked this proves that the click did not
      // check the box.
      EXPECT_EQ(w.named("radix-icons/check.svg").has_value(), c.shown == Shown::Checked) << name;
    }
  }
}

TEST(RadicleCheckbox, SizesScaleTheSpaceAndRadiusSteps) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  // Each radius is 3/16 of the side: 14 gives 2.625, 16 gives 3 and 20 gives 3.75. Size 9 expects
  // the same numbers as size 2, so larger values clamp to the largest size.
  const std::tuple<std::uint8_t, float, float> rows[] = { { 0, 14, 2.625f }, { 1, 16, 3 }, { 2, 20, 3.75f }, { 9, 20, 3.75f } };
  for (auto [size, side, radius] : rows) {
    auto c = Checkbox::make(ElementId::name("c"));
    c.size = size;
    EXPECT_FLOAT_EQ(radicle_checkbox_side(c, t), side) << int(size);
    EXPECT_FLOAT_EQ(radicle_checkbox_radius(c, t), radius) << int(size);
  }
}

TEST(RadicleCheckbox, TheMarkTakesTheContrastColourOrTheAlphaStepOfSoft) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const Colors c(t);
  // One box is changed step by step, so each expectation depends on the fields left by the lines
  // before it. Moving a line changes what is tested.
  auto box = Checkbox::make(ElementId::name("c"));
  box.variant = CheckboxVariant::Classic;
  EXPECT_EQ(radicle_checkbox_mark_color(box, t), c.accent.contrast);
  box.high_contrast = true;
  EXPECT_EQ(radicle_checkbox_mark_color(box, t), c.accent.step(1));
  box.variant = CheckboxVariant::Soft;
  EXPECT_EQ(radicle_checkbox_mark_color(box, t), c.accent.step(12));
  box.high_contrast = false;
  EXPECT_EQ(radicle_checkbox_mark_color(box, t), c.accent.alpha_step(11));
  box.disabled = true;
  // The variant is still Soft here, so this shows that disabled wins over the variant and switches
  // from the accent to the gray scale.
  EXPECT_EQ(radicle_checkbox_mark_color(box, t), c.gray.alpha_step(8));
  box.disabled = false;
  box.variant = CheckboxVariant::Surface;
  box.high_contrast = true;
  // High contrast moves the fill of a checked Surface box to step 12, where the table above
  // expects the plain indicator colour.
  EXPECT_EQ(radicle_checkbox_checked_style({}, box, t).background->color, c.accent.step(12));
}

}  // namespace
}  // namespace radicle::components::checkbox
