/*
 * Checks how a shadow-ui Checkbox is painted and styled. The first test crosses a table of
 * expected looks with both modes and two roles, draws each combination in a window, clicks where
 * needed, then compares the recorded scene with colours computed from the same theme. The other
 * two tests skip the window and call the layout, checked-style and mark-colour functions directly
 * on a Checkbox value.
 */
#include "shadow-ui/components/checkbox/checkbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"

namespace shadow_ui::components::checkbox {
namespace {

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using theme::ColorRole;
using theme::Theme;

enum class Shown { Unchecked, Checked, Disabled };

// Holds a reference into a Theme, so it must be used while that Theme is still in place; the
// expectations built from it are computed before the theme moves into the window.
struct Colors {
  const theme::ShadowUIPolychromy& s;
  ColorRole role;
  Hsla tint() const { return Theme::role_tint(s, role); }
  const theme::PolychromyScale& scale() const { return Theme::scheme_role_colors(s, role); }
  static Hsla lighten(Hsla c) { return c.shift_lightness(0.1f); }
};

struct Case {
  CheckboxVariant variant;
  Shown shown;
  std::function<Expected(const Colors&)> expected;
};

constexpr float kR = 8;  // medium × radius step 4 at size 1
constexpr float kSE = 0.5f;

TEST(ShadowUICheckbox, EachVariantUncheckedCheckedAndDisabledPaintsTheActiveScheme) {
  using V = CheckboxVariant;
  // Expectations are functions, not values, because the colours depend on the mode and role chosen
  // in the loops below. Classic expects a ring unchecked and disabled but none once checked. The
  // raw variant 5 expects the plain tint, like unchecked Soft.
  const std::vector<Case> cases = {
      { V::Classic, Shown::Unchecked,
        [](const Colors& c) {
          return Expected { Colors::lighten(c.tint()), kR, kSE, { kit_scene::ring(Colors::lighten(Theme::role_border_color(c.s, c.role))) } };
        } },
      { V::Classic, Shown::Checked, [](const Colors& c) { return Expected { c.scale().step(9), kR, kSE }; } },
      { V::Classic, Shown::Disabled,
        [](const Colors& c) { return Expected { c.s.gray_scale.alpha_step(3), kR, kSE, { kit_scene::ring(c.s.gray_scale.alpha_step(6)) } }; } },
      { V::Surface, Shown::Checked, [](const Colors& c) { return Expected { c.scale().step(9), kR, kSE }; } },
      { V::Soft, Shown::Unchecked, [](const Colors& c) { return Expected { c.tint(), kR, kSE }; } },
      { V::Soft, Shown::Checked, [](const Colors& c) { return Expected { c.scale().alpha_step(5), kR, kSE }; } },
      { V::Soft, Shown::Disabled, [](const Colors& c) { return Expected { c.s.gray_scale.alpha_step(3), kR, kSE }; } },
      { CheckboxVariant { 5 }, Shown::Unchecked, [](const Colors& c) { return Expected { c.tint(), kR, kSE }; } },
  };
  // 2 modes × 2 roles × 8 cases give 32 windows, each with its own theme and state.
  for (bool dark : { false, true }) {
    for (ColorRole role : { ColorRole::Primary, ColorRole::Muted }) {
      for (const Case& c : cases) {
        Theme theme = Theme::create(1, std::nullopt, std::nullopt);
        theme.change_mode(dark);
        const Expected want = c.expected(Colors { theme.polychromy(), role });
        KitWindow w(std::move(theme), [&](const loom::focus::FocusHandle&, Window&, App&) {
          auto box = Checkbox::make(ElementId::name("check"));
          box.variant = c.variant;
          box.role = role;
          box.disabled = c.shown == Shown::Disabled;
          return std::move(box).into_element();
        });
        // Disabled boxes are clicked too: the missing mark further down then shows that the click
        // did not check them. (18, 18) is the centre of the 16 px box at (10, 10).
        if (c.shown != Shown::Unchecked) {
          w.t.move_to(18, 18);
          w.t.press(18, 18);
          w.t.release(18, 18);
          w.frame();
        }
        const std::string name = std::string(dark ? "dark " : "light ") + std::string(theme::color_role_name(role)) + " " +
                                 std::to_string(static_cast<int>(c.variant)) + " " + std::to_string(static_cast<int>(c.shown));
        kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 16, 16), want, name);
        const auto mark = w.named("lucide-icons/check.svg");
        // Fatal on mismatch, which also ends the remaining combinations.
        ASSERT_EQ(mark.has_value(), c.shown == Shown::Checked) << name;
        if (mark) {
          EXPECT_EQ(*mark, kit_scene::bounds(10, 10, 16, 16)) << name << ": the mark is laid out like the box";
        }
      }
    }
  }
}

TEST(ShadowUICheckbox, SizesBeyondTheTableDrawAsSize2AndRadiiFollowTheCornerKind) {
  const Theme t = Theme::create(1, std::nullopt, std::nullopt);
  struct Row {
    std::uint8_t size;
    theme::RadiusKind radius;
    float side, corner;
  };
  const float kFull = std::numeric_limits<float>::max();
  // Size 3 must give the 20 px side of size 2. The corner scales with the kind: at size 0 Medium
  // gives 6 and Small 3; at size 2 Large gives 24, twice the 12 that size 3 gets with Medium.
  const Row rows[] = {
      { 0, theme::RadiusKind::Medium, 14, 6 }, { 0, theme::RadiusKind::Small, 14, 3 }, { 2, theme::RadiusKind::Large, 20, 24 },
      { 3, theme::RadiusKind::Medium, 20, 12 }, { 1, theme::RadiusKind::Full, 16, kFull }, { 1, theme::RadiusKind::None, 16, 0 },
  };
  for (const Row& row : rows) {
    auto c = Checkbox::make(ElementId::name("c"));
    c.size = row.size;
    c.radius = row.radius;
    const auto r = shadow_ui_checkbox_box_layout({}, c, t);
    // The size is cast because a std::uint8_t would stream as a character.
    EXPECT_FLOAT_EQ(r.size.width->definite.value, row.side) << int(row.size);
    EXPECT_EQ(r.corner_radii.top_left->value, row.corner) << int(row.size);
    EXPECT_EQ(r.corner_superellipse, 0.5f);
  }
}

TEST(ShadowUICheckbox, HighContrastAndTheMarkColour) {
  const Theme t = Theme::create(1, std::nullopt, std::nullopt);
  const auto& scale = Theme::scheme_role_colors(t.polychromy(), ColorRole::Primary);
  auto c = Checkbox::make(ElementId::name("c"));
  c.variant = CheckboxVariant::Classic;
  // High contrast moves the checked fill from step 9 to 12 for Classic, and from alpha step 5 to 6
  // for Soft. The role stays at its default, which has to resolve to the Primary scale here.
  c.high_contrast = true;
  EXPECT_EQ(shadow_ui_checkbox_checked_style({}, c, t).background->color, scale.step(12));
  EXPECT_EQ(shadow_ui_checkbox_mark_color(c, t), scale.step(2));
  c.variant = CheckboxVariant::Soft;
  EXPECT_EQ(shadow_ui_checkbox_checked_style({}, c, t).background->color, scale.alpha_step(6));
  EXPECT_EQ(shadow_ui_checkbox_mark_color(c, t), scale.alpha_step(11));
}

}  // namespace
}  // namespace shadow_ui::components::checkbox
