/*
 * Checks the button's look in two ways: by painting a button in a test window and comparing the
 * scene with a table of expected fills, shadows and outlines, and by reading the style refinements
 * directly. The expected colours are looked up in the same theme the button is drawn with, so the
 * tests pin which role, step or shift is used and not the colour numbers. A theme is moved into
 * the window it dresses, so whatever a test needs from it is taken before that.
 */
#include "shadow-ui/components/button/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"
#include "loom/tests/view_fixture.h"

namespace shadow_ui::components::button {
namespace {

// One state's fill of the kit as a refinement.
loom::style::StyleRefinement state_style(headless::components::button::ButtonState state,
                                         const headless::components::button::Button& b, const theme::Theme& t) {
  // Starts from an empty refinement, so a test sees just what this state sets.
  return headless::components::button::button_state_style(shadow_ui_button_fills(), state, {}, b, t);
}

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using kit_scene::OutlineSpec;
using kit_scene::ShadowSpec;
using kit_scene::State;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using theme::ColorRole;
using theme::Theme;

// A Theme in "Shadow UI" mode, light or dark.
Theme shadow_theme(bool dark) {
  Theme t = Theme::create(1, std::nullopt, std::nullopt);
  t.change_mode(dark);
  return t;
}

// The colours a case is stated in, through the Theme's role lookups on the
// active scheme.
struct Colors {
  // A reference into a Theme, not a copy: the Theme must stay in place while the colours are being
  // read.
  const theme::ShadowUIPolychromy& s;
  ColorRole role;
  Hsla color() const { return Theme::role_color(s, role); }
  Hsla tint() const { return Theme::role_tint(s, role); }
  Hsla border() const { return Theme::role_border_color(s, role); }
  Hsla gray(int n) const { return s.gray_scale.alpha_step(n); }
  Hsla a8() const { return Theme::scheme_role_colors(s, role).alpha_step(8); }
  static Hsla lighten(Hsla c) { return c.shift_lightness(0.1f); }
  std::vector<ShadowSpec> classic() const {
    const Hsla c = color();
    // The classic shadow is the role colour at 0.3 of its alpha, moved 2 px down without blur; an
    // opaque role colour gives alpha 0.3.
    return { ShadowSpec { { c.h, c.s, c.l, c.a * 0.3f }, 0, 2, 0, 0, false } };
  }
};

constexpr float kR = 8;     // medium × radius step 4 at size 2
constexpr float kSE = 0.5f;

// The expectation is a function and not a value, because each row is reused for several roles and
// both modes, and its colours are known only once a Colors is at hand.
struct Case {
  ButtonVariant variant;
  State state;
  std::function<Expected(const Colors&)> expected;
};

const std::vector<Case>& cases() {
  using V = ButtonVariant;
  using S = State;
  // Built once, on the first call. The focus rows expect no shadows, even for Classic, Surface and
  // Outline, which have them at rest. Their outline ends in 2 for Classic and Solid and in -1 for
  // the others. The last row passes a raw 9 in place of a named variant and expects nothing
  // painted.
  static const std::vector<Case> table = {
      { V::Classic, S::Rest, [](const Colors& c) { return Expected { c.color(), kR, kSE, c.classic() }; } },
      { V::Classic, S::Hover, [](const Colors& c) { return Expected { Theme::role_hover_color(c.s, c.role), kR, kSE, c.classic() }; } },
      { V::Classic, S::Pressed,
        [](const Colors& c) { return Expected { Theme::role_pressed_color(c.s, c.role), kR, kSE, c.classic() }; } },
      { V::Classic, S::Focus, [](const Colors& c) { return Expected { c.color(), kR, kSE, {}, OutlineSpec { c.a8(), 2, 2 } }; } },
      { V::Classic, S::Disabled, [](const Colors& c) { return Expected { c.gray(3), kR, kSE }; } },
      { V::Solid, S::Rest, [](const Colors& c) { return Expected { c.color(), kR, kSE }; } },
      { V::Solid, S::Hover, [](const Colors& c) { return Expected { Theme::role_hover_color(c.s, c.role), kR, kSE }; } },
      { V::Solid, S::Pressed, [](const Colors& c) { return Expected { Theme::role_pressed_color(c.s, c.role), kR, kSE }; } },
      { V::Solid, S::Focus, [](const Colors& c) { return Expected { c.color(), kR, kSE, {}, OutlineSpec { c.a8(), 2, 2 } }; } },
      { V::Solid, S::Disabled, [](const Colors& c) { return Expected { c.gray(3), kR, kSE }; } },
      { V::Soft, S::Rest, [](const Colors& c) { return Expected { c.tint(), kR, kSE }; } },
      { V::Soft, S::Hover, [](const Colors& c) { return Expected { Theme::shift_hover(c.s, c.tint()), kR, kSE }; } },
      { V::Soft, S::Pressed, [](const Colors& c) { return Expected { Theme::shift_pressed(c.s, c.tint()), kR, kSE }; } },
      { V::Soft, S::Focus, [](const Colors& c) { return Expected { c.tint(), kR, kSE, {}, OutlineSpec { c.a8(), 2, -1 } }; } },
      { V::Soft, S::Disabled, [](const Colors& c) { return Expected { c.gray(3), kR, kSE }; } },
      { V::Surface, S::Rest,
        [](const Colors& c) { return Expected { Colors::lighten(c.tint()), kR, kSE, { kit_scene::ring(Colors::lighten(c.border())) } }; } },
      { V::Surface, S::Hover,
        [](const Colors& c) {
          // The hover shift comes first and the lightening after it; the ring is the resting one.
          return Expected { Colors::lighten(Theme::shift_hover(c.s, c.tint())), kR, kSE,
                            { kit_scene::ring(Colors::lighten(c.border())) } };
        } },
      { V::Surface, S::Pressed,
        [](const Colors& c) {
          // Pressed leaves out the lightening of the fill but keeps the lightened ring.
          return Expected { Theme::shift_pressed(c.s, c.tint()), kR, kSE, { kit_scene::ring(Colors::lighten(c.border())) } };
        } },
      { V::Surface, S::Focus,
        [](const Colors& c) { return Expected { Colors::lighten(c.tint()), kR, kSE, {}, OutlineSpec { c.a8(), 2, -1 } }; } },
      { V::Surface, S::Disabled, [](const Colors& c) { return Expected { c.gray(2), kR, kSE, { kit_scene::ring(c.gray(6)) } }; } },
      { V::Outline, S::Rest, [](const Colors& c) { return Expected { std::nullopt, kR, kSE, { kit_scene::ring(c.border()) } }; } },
      { V::Outline, S::Hover,
        [](const Colors& c) {
          // The fill is lightened as for Surface, but the ring keeps the plain border colour.
          return Expected { Colors::lighten(Theme::shift_hover(c.s, c.tint())), kR, kSE, { kit_scene::ring(c.border()) } };
        } },
      { V::Outline, S::Pressed,
        [](const Colors& c) { return Expected { Theme::shift_pressed(c.s, c.tint()), kR, kSE, { kit_scene::ring(c.border()) } }; } },
      { V::Outline, S::Focus, [](const Colors& c) { return Expected { std::nullopt, kR, kSE, {}, OutlineSpec { c.a8(), 2, -1 } }; } },
      { V::Outline, S::Disabled, [](const Colors& c) { return Expected { std::nullopt, kR, kSE, { kit_scene::ring(c.gray(7)) } }; } },
      { V::Ghost, S::Rest, [](const Colors&) { return Expected {}; } },
      { V::Ghost, S::Hover, [](const Colors& c) { return Expected { Colors::lighten(Theme::shift_hover(c.s, c.tint())), kR, kSE }; } },
      { V::Ghost, S::Pressed, [](const Colors& c) { return Expected { Theme::shift_pressed(c.s, c.tint()), kR, kSE }; } },
      { V::Ghost, S::Focus, [](const Colors& c) { return Expected { std::nullopt, kR, kSE, {}, OutlineSpec { c.a8(), 2, -1 } }; } },
      { V::Ghost, S::Disabled, [](const Colors&) { return Expected {}; } },
      { V::Link, S::Hover, [](const Colors&) { return Expected {}; } },
      { V::HoverLink, S::Pressed, [](const Colors&) { return Expected {}; } },
      { V::Text, S::Focus, [](const Colors& c) { return Expected { std::nullopt, kR, kSE, {}, OutlineSpec { c.a8(), 2, -1 } }; } },
      { ButtonVariant { 9 }, S::Disabled, [](const Colors&) { return Expected {}; } },
  };
  return table;
}

// Only the focus case is focusable: a press focuses what it can.
KitWindow::Build button_of(ButtonVariant variant, ColorRole role, State state) {
  // Captures by value, since the window calls the builder after this function has returned.
  return [=](const loom::focus::FocusHandle& focus, Window&, App&) {
    auto b = Button::make(ElementId::name("button"));
    b.button.variant = variant;
    b.button.role = role;
    b.button.disabled = state == State::Disabled;
    // With a handle in every case, a pressed button would also take the focus and show an outline
    // its row does not expect.
    if (state == State::Focus) b.button.base->tracked_focus_handle = focus;
    return std::move(b).child(loom::tests::swatch(40, 10).into_element()).into_element();
  };
}

// Two modes, three roles and 34 rows make 204 windows.
TEST(ShadowUIButton, EachVariantAndStatePaintsTheActiveSchemesColours) {
  for (bool dark : { false, true }) {
    for (ColorRole role : { ColorRole::Primary, ColorRole::Secondary, ColorRole::Danger }) {
      for (const Case& c : cases()) {
        // Made anew for each case, because the window takes the theme over.
        Theme theme = shadow_theme(dark);
        // Worked out before the move on the next line, while the scheme that Colors refers to is
        // still in place.
        const Expected want = c.expected(Colors { theme.polychromy(), role });
        KitWindow w(std::move(theme), button_of(c.variant, role, c.state));
        // The point lies inside the button, which spans 10 to 82 across and 10 to 42 down, so
        // hover and press reach it.
        w.enter(c.state, 40, 26);
        // Names mode, role, variant number and state, so that a failure inside the loops can be
        // traced to its row.
        const std::string name = std::string(dark ? "dark " : "light ") + std::string(theme::color_role_name(role)) + " " +
                                 std::to_string(static_cast<int>(c.variant)) + " " + kit_scene::state_name(c.state);
        // Size 2: 32 px high, 16 px side padding around the 40 px box.
        kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 72, 32), want, name);
      }
    }
  }
}

TEST(ShadowUIButton, TheDefaultButtonIsASolidMutedSize2MediumButton) {
  Theme theme = shadow_theme(false);
  const auto& s = theme.polychromy();
  // Both colours are copied out here, since s refers into the theme that is moved away below.
  const Hsla bg = s.secondary;
  const Hsla text = s.secondary_foreground;
  KitWindow w(std::move(theme), [](const loom::focus::FocusHandle&, Window&, App&) {
    return Button::make(ElementId::name("default")).child(loom::tests::swatch(40, 10).into_element()).into_element();
  });
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 72, 32), Expected { bg, 8, kSE }, "default");
  // The painted check covers the box and its fill; text colour and padding are read from the base
  // state instead, with a second theme because the first is gone.
  const auto r = state_style(headless::components::button::ButtonState::Base, HeadlessButton::make(ElementId::name("b")), shadow_theme(false));
  EXPECT_EQ(r.text.color, text);
  EXPECT_FLOAT_EQ(r.padding.left->value, 16);
}

TEST(ShadowUIButton, SizesRadiiAndIconOnlySquares) {
  struct Row {
    ButtonSize size;
    theme::RadiusKind radius;
    bool icon_only;
    float height, padding, gap, font, corner;
  };
  // A full radius is expected as the largest float, not as half the height.
  const float kFull = std::numeric_limits<float>::max();
  using K = theme::RadiusKind;
  // The corner depends on size and radius kind together: at 40 px high Medium gives 12 and Large
  // 24, at 32 px the theme's default gives 8 and Small 4. The raw size 9 expects the measures of
  // Size4. The icon-only row's zero padding and gap are fillers that the loop does not read.
  const Row rows[] = {
      { ButtonSize::Size1, K::Medium, false, 20, 4, 4, 12, 6 },
      { ButtonSize::Size2, K::Small, false, 24, 12, 4, 14, 3 },
      { ButtonSize::Size3, K::Small, false, 32, 16, 8, 16, 4 },
      { ButtonSize::Size4, K::Large, false, 40, 16, 8, 20, 24 },
      { ButtonSize::Size4, K::Full, false, 40, 16, 8, 20, kFull },
      { ButtonSize::Size1, K::Full, true, 20, 0, 0, 12, kFull },
      { ButtonSize::Size3, K::None, false, 32, 16, 8, 16, 0 },
      { ButtonSize::Size3, K::ThemeDefault, false, 32, 16, 8, 16, 8 },
      { ButtonSize { 9 }, K::Medium, false, 40, 16, 8, 20, 12 },
  };
  const Theme t = shadow_theme(false);
  for (const Row& row : rows) {
    auto b = HeadlessButton::make(ElementId::name("b"));
    b.size = row.size;
    b.radius = row.radius;
    b.icon_only = row.icon_only;
    const auto r = shadow_ui_button_layout_style({}, b, t);
    const std::string name = std::to_string(static_cast<int>(row.size)) + "/" + std::to_string(static_cast<int>(row.radius));
    // Minimum and maximum are both checked, as the height is fixed only when they agree.
    EXPECT_FLOAT_EQ(r.min_size.height->definite.value, row.height) << name;
    EXPECT_FLOAT_EQ(r.max_size.height->definite.value, row.height) << name;
    // An icon-only button is square, so its width must equal its height, and its side padding must
    // be left unset, not set to zero.
    if (row.icon_only) {
      EXPECT_FLOAT_EQ(r.min_size.width->definite.value, row.height) << name;
      EXPECT_FALSE(r.padding.left.has_value()) << name;
    } else {
      EXPECT_FLOAT_EQ(r.padding.left->value, row.padding) << name;
      EXPECT_FLOAT_EQ(r.gap.height->value, row.gap) << name;
    }
    EXPECT_EQ(r.corner_radii.top_left->value, row.corner) << name;
    EXPECT_EQ(r.corner_superellipse, 0.5f) << name;
    // The font size is set by the state style and not by the layout recipe, so it is read from the
    // base state.
    EXPECT_FLOAT_EQ(state_style(headless::components::button::ButtonState::Base, b, t).text.font_size->value, row.font) << name;
  }
}

TEST(ShadowUIButton, ADisabledButtonsTextIsTheHalfWayMixAlongTheShorterArc) {
  // Hue is a circle: from 0.9 to 0.1 the short way is 0.2 across the wrap, and its middle, 1.0,
  // reads as 0. A plain average would give 0.5.
  EXPECT_FLOAT_EQ(half_way_mix({ 0.9f, 0, 0, 0 }, { 0.1f, 0, 0, 0 }).h, 0.0f);
  // The short way from 0.8 up to the wrap is 0.2, so the middle is 0.9 where an average would give
  // 0.4.
  EXPECT_FLOAT_EQ(half_way_mix({ 0.8f, 0, 0, 0 }, { 0.0f, 0, 0, 0 }).h, 0.9f);
  // No wrap here: the hues are 0.2 apart and the plain middle is right.
  EXPECT_FLOAT_EQ(half_way_mix({ 0.2f, 0.2f, 0.4f, 1 }, { 0.4f, 0.6f, 0.8f, 0 }).h, 0.3f);
  const Hsla m = half_way_mix({ 0.2f, 0.2f, 0.4f, 1 }, { 0.4f, 0.6f, 0.8f, 0 });
  // Saturation, lightness and alpha are plain averages, not weighted by alpha: (0.2 + 0.6) / 2 is
  // 0.4, and alpha 1 with 0 gives 0.5.
  EXPECT_FLOAT_EQ(m.s, 0.4f);
  EXPECT_FLOAT_EQ(m.l, 0.6f);
  EXPECT_FLOAT_EQ(m.a, 0.5f);

  const Theme t = shadow_theme(true);
  auto b = HeadlessButton::make(ElementId::name("b"));
  b.variant = ButtonVariant::Classic;
  b.role = ColorRole::Danger;
  b.disabled = true;
  const auto r = state_style(headless::components::button::ButtonState::Base, b, t);
  const auto& s = t.polychromy();
  // The disabled text mixes the role's colour with gray alpha step 8, so the role still shows
  // through.
  EXPECT_EQ(r.text.color, half_way_mix(s.danger, s.gray_scale.alpha_step(8)));
  EXPECT_EQ(r.mouse_cursor, loom::style::CursorStyle::OperationNotAllowed);
  // Unset is not the same as empty: an unset list leaves the shadows beneath alone, while the
  // empty list of the focus style below clears them.
  EXPECT_FALSE(r.box_shadow.has_value());
  // The disabled focus ring is gray and still empties the shadows.
  const auto f = state_style(headless::components::button::ButtonState::Focus, b, t);
  EXPECT_EQ(f.outline_color, s.gray_scale.alpha_step(8));
  EXPECT_TRUE(f.box_shadow->empty());
  EXPECT_EQ(f.border_widths.left->value, 0);
}

TEST(ShadowUIButton, OnSolidTextAndTextLikeStatesByRole) {
  const Theme t = shadow_theme(false);
  const auto& s = t.polychromy();
  auto b = HeadlessButton::make(ElementId::name("b"));
  b.variant = ButtonVariant::Solid;
  // Role names and foreground fields do not pair up by name: Secondary takes the accent's
  // foreground, Muted takes the secondary one, and Link shares Primary's.
  const std::pair<ColorRole, Hsla> solid[] = {
      { ColorRole::Primary, s.primary_foreground }, { ColorRole::Secondary, s.accent_foreground },
      { ColorRole::Muted, s.secondary_foreground }, { ColorRole::Link, s.primary_foreground },
      { ColorRole::Success, s.success_foreground }, { ColorRole::Warning, s.warning_foreground },
      { ColorRole::Danger, s.danger_foreground },
  };
  for (const auto& [role, text] : solid) {
    b.role = role;
    EXPECT_EQ(state_style(headless::components::button::ButtonState::Base, b, t).text.color, text) << theme::color_role_name(role);
  }
  // Fixes the role, so the shifts expected in the loop all start from the scheme's link colour.
  b.role = ColorRole::Link;
  // The text-like variants and a raw 9 must agree on everything but the underline.
  for (auto v : { ButtonVariant::Link, ButtonVariant::HoverLink, ButtonVariant::Text, ButtonVariant { 9 } }) {
    b.variant = v;
    const auto base = state_style(headless::components::button::ButtonState::Base, b, t);
    EXPECT_EQ(base.text.underline.has_value(), v == ButtonVariant::Link);
    const auto hover = state_style(headless::components::button::ButtonState::Hover, b, t);
    // These variants answer hover with their text colour alone, so a fill must not appear.
    EXPECT_FALSE(hover.background.has_value());
    EXPECT_EQ(hover.text.color, Theme::shift_hover(s, s.link));
    // HoverLink gains its underline here. Link has it from the base state already, so its hover
    // style leaves the field unset.
    EXPECT_EQ(hover.text.underline.has_value(), v == ButtonVariant::HoverLink);
    EXPECT_EQ(state_style(headless::components::button::ButtonState::Pressed, b, t).text.color, Theme::shift_pressed(s, s.link));
    EXPECT_EQ(state_style(headless::components::button::ButtonState::Selected, b, t).text.color, Theme::shift_selected(s, s.link));
  }
  b.variant = ButtonVariant::Soft;
  b.role = ColorRole::Secondary;
  // Selected builds on pressed: the tint is shifted for pressed first and that result is shifted
  // again for selected.
  EXPECT_EQ(state_style(headless::components::button::ButtonState::Selected, b, t).background->color,
            Theme::shift_selected(s, Theme::shift_pressed(s, Theme::role_tint(s, b.role))));
}

TEST(ShadowUIButton, ALoneIconMakesASquareOf20PxAtSize0) {
  KitWindow w(shadow_theme(false), [](const loom::focus::FocusHandle&, Window&, App&) {
    auto b = Button::make(ElementId::name("icon"));
    b.button.size = ButtonSize::Size1;
    // The icon-only flag is not set by the test; an icon without other children has to be enough
    // to get the square.
    return std::move(b).icon(lucide_icons::LucideIcon::Check).into_element();
  });
  // A second theme made the same way supplies the expected colour, the first having moved into the
  // window.
  const Theme t = shadow_theme(false);
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 20, 20), Expected { t.polychromy().secondary, 6, kSE }, "icon only");
  // The fill check cannot tell whether the icon was drawn, so its asset is looked for by name.
  EXPECT_TRUE(w.named("lucide-icons/check.svg").has_value());
}

TEST(ShadowUIButtonDeathTest, AMissingThemeStops) {
  // The block runs in a child process, and the text is matched against what that process writes to
  // standard error as it dies. This window is given no Theme, unlike the KitWindow of the other
  // tests.
  EXPECT_DEATH(
      {
        loom::tests::ViewWindow t([](Window&, App&) { return Button::make(ElementId::name("b")).into_element(); });
        t.frame();
      },
      "no global of type theme::Theme exists");
}

}  // namespace
}  // namespace shadow_ui::components::button
