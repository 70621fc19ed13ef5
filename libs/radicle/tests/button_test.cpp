/*
 * Checks the Radicle button recipe by two routes. Painted cases open a window with a Theme, put a
 * button into one state and compare what it draws with colours worked out from the same Theme; the
 * others ask the recipe for one state's refinement and look at its fields directly. Expected
 * colours go through Colors, which refers into a Theme, so they are worked out before that Theme
 * is moved into a window. One death test covers a window without a Theme.
 */
#include "radicle/components/button/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"
#include "loom/tests/view_fixture.h"

namespace radicle::components::button {
namespace {

// One state's fill of the kit as a refinement.
loom::style::StyleRefinement state_style(headless::components::button::ButtonState state,
                                         const headless::components::button::Button& b, const theme::Theme& t) {
  // Starts from an empty refinement, so a field the recipe does not touch stays unset and the
  // tests can ask for that with has_value; nothing carries over from one call to the next.
  return headless::components::button::button_state_style(radicle_button_fills(), state, {}, b, t);
}

using color::Hsla;
using kit_scene::Expected;
using kit_scene::KitWindow;
using kit_scene::ShadowSpec;
using kit_scene::State;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;

// The colours a case is stated in, taken from the Theme's scale set.
struct Colors {
  // These are references into the Theme handed to the constructor. It must outlive this object and
  // keep its scales in place, so build Colors after change_mode and finish with it before moving
  // the Theme.
  const theme::ColorScale& accent;
  const theme::ColorScale& gray;
  const std::array<Hsla, 12>& white;
  explicit Colors(const theme::Theme& t)
      : accent(theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary)),
        gray(theme::gray_scale(t.scales)),
        white(t.scales.white_alpha) {}
  Hsla a(int n) const { return accent.alpha_step(n); }
  Hsla g(int n) const { return gray.alpha_step(n); }
  // Steps count from 1 as in alpha_step, the array from 0: w(9) reads white[8]. n must lie between
  // 1 and 12.
  Hsla w(int n) const { return white[static_cast<std::size_t>(n - 1)]; }
  std::vector<ShadowSpec> classic() const {
    // Shared by Classic at rest, hovered and focused. The disabled case repeats it without the
    // accent ring a(9), and the pressed case has its own list.
    return { kit_scene::ring(g(4)), { g(3), 0, -2, 1, 0 }, kit_scene::ring(a(9)), { w(9), 0, 4, 2, -2 }, { w(9), 0, 2, 1, -1 } };
  }
};

struct Case {
  ButtonVariant variant;
  State state;
  // A function instead of a value, because the colours are known only once a Theme exists; one row
  // thus serves light and dark mode.
  std::function<Expected(const Colors&)> expected;
};

const std::vector<Case>& cases() {
  using V = ButtonVariant;
  using S = State;
  // The 35 rows, run in both modes, make 70 windows. Focus rows add an outline in a(8) whose last
  // number depends on the variant: 2 for Classic and Solid, -1 for Soft, Surface, Outline and
  // Ghost, 0 for Link and variant 9.
  static const std::vector<Case> table = {
      { V::Classic, S::Rest, [](const Colors& c) { return Expected { c.accent.step(9), 4, 0, c.classic() }; } },
      { V::Classic, S::Hover, [](const Colors& c) { return Expected { c.accent.step(10), 4, 0, c.classic() }; } },
      { V::Classic, S::Pressed,
        [](const Colors& c) {
          Hsla bg = c.accent.step(9);
          // Pressing moves the alpha 30 % of the way to opaque: 0.5 becomes 0.5 + 0.5 × 0.3 =
          // 0.65, while an opaque colour stays at 1.
          bg.a += (1 - bg.a) * 0.3f;
          return Expected { bg, 4, 0,
                            { { c.g(4), 0, 4, 2, -2 }, { c.g(7), 0, 1, 1, 0 }, kit_scene::ring(c.g(5)), kit_scene::ring(c.a(9)),
                              { c.g(3), 0, 3, 2, 0 }, kit_scene::ring(c.w(7)), { c.w(5), 0, -2, 1, 0 } } };
        } },
      { V::Classic, S::Focus,
        [](const Colors& c) { return Expected { c.accent.step(9), 4, 0, c.classic(), kit_scene::OutlineSpec { c.a(8), 2, 2 } }; } },
      { V::Classic, S::Disabled,
        [](const Colors& c) {
          return Expected { c.gray.step(2), 4, 0,
                            { kit_scene::ring(c.g(4)), { c.g(3), 0, -2, 1, 0 }, { c.w(9), 0, 4, 2, -2 }, { c.w(9), 0, 2, 1, -1 } } };
        } },
      { V::Solid, S::Rest, [](const Colors& c) { return Expected { c.accent.step(9), 4 }; } },
      { V::Solid, S::Hover, [](const Colors& c) { return Expected { c.accent.step(10), 4 }; } },
      { V::Solid, S::Pressed,
        [](const Colors& c) {
          // The pressed Solid colour starts from the hover step 10, not the resting step 9:
          // saturation times 1.1 capped at 1, lightness times 0.92. Saturation 0.95 gives 1.045
          // and so 1; lightness 0.5 gives 0.46.
          const Hsla s10 = c.accent.step(10);
          return Expected { Hsla { s10.h, std::min(s10.s * 1.1f, 1.0f), std::min(s10.l * 0.92f, 1.0f), s10.a }, 4 };
        } },
      { V::Solid, S::Focus,
        [](const Colors& c) { return Expected { c.accent.step(9), 4, 0, {}, kit_scene::OutlineSpec { c.a(8), 2, 2 } }; } },
      { V::Solid, S::Disabled, [](const Colors& c) { return Expected { c.g(3), 4 }; } },
      { V::Soft, S::Rest, [](const Colors& c) { return Expected { c.a(3), 4 }; } },
      { V::Soft, S::Hover, [](const Colors& c) { return Expected { c.a(4), 4 }; } },
      { V::Soft, S::Pressed, [](const Colors& c) { return Expected { c.a(5), 4 }; } },
      { V::Soft, S::Focus, [](const Colors& c) { return Expected { c.a(3), 4, 0, {}, kit_scene::OutlineSpec { c.a(8), 2, -1 } }; } },
      { V::Soft, S::Disabled, [](const Colors& c) { return Expected { c.g(3), 4 }; } },
      { V::Surface, S::Rest, [](const Colors& c) { return Expected { c.accent.surface, 4, 0, { kit_scene::ring(c.a(7)) } }; } },
      { V::Surface, S::Hover, [](const Colors& c) { return Expected { c.accent.surface, 4, 0, { kit_scene::ring(c.a(8)) } }; } },
      { V::Surface, S::Pressed, [](const Colors& c) { return Expected { c.a(3), 4, 0, { kit_scene::ring(c.a(8)) } }; } },
      { V::Surface, S::Focus,
        [](const Colors& c) {
          return Expected { c.accent.surface, 4, 0, { kit_scene::ring(c.a(7)) }, kit_scene::OutlineSpec { c.a(8), 2, -1 } };
        } },
      { V::Surface, S::Disabled, [](const Colors& c) { return Expected { c.g(2), 4, 0, { kit_scene::ring(c.g(6)) } }; } },
      { V::Outline, S::Rest, [](const Colors& c) { return Expected { std::nullopt, 4, 0, { kit_scene::ring(c.a(8)) } }; } },
      { V::Outline, S::Hover, [](const Colors& c) { return Expected { c.a(2), 4, 0, { kit_scene::ring(c.a(8)) } }; } },
      { V::Outline, S::Pressed, [](const Colors& c) { return Expected { c.a(3), 4, 0, { kit_scene::ring(c.a(8)) } }; } },
      { V::Outline, S::Focus,
        [](const Colors& c) {
          return Expected { std::nullopt, 4, 0, { kit_scene::ring(c.a(8)) }, kit_scene::OutlineSpec { c.a(8), 2, -1 } };
        } },
      { V::Outline, S::Disabled, [](const Colors& c) { return Expected { std::nullopt, 4, 0, { kit_scene::ring(c.g(7)) } }; } },
      { V::Ghost, S::Rest, [](const Colors&) { return Expected {}; } },
      { V::Ghost, S::Hover, [](const Colors& c) { return Expected { c.a(3), 4 }; } },
      { V::Ghost, S::Pressed, [](const Colors& c) { return Expected { c.a(4), 4 }; } },
      { V::Ghost, S::Focus, [](const Colors& c) { return Expected { std::nullopt, 4, 0, {}, kit_scene::OutlineSpec { c.a(8), 2, -1 } }; } },
      { V::Ghost, S::Disabled, [](const Colors&) { return Expected {}; } },
      { V::Link, S::Hover, [](const Colors&) { return Expected {}; } },
      { V::Link, S::Focus, [](const Colors& c) { return Expected { std::nullopt, 4, 0, {}, kit_scene::OutlineSpec { c.a(8), 2, 0 } }; } },
      { V::HoverLink, S::Pressed, [](const Colors&) { return Expected {}; } },
      { V::Text, S::Disabled, [](const Colors&) { return Expected {}; } },
      { ButtonVariant { 9 }, S::Focus,
        [](const Colors& c) { return Expected { std::nullopt, 4, 0, {}, kit_scene::OutlineSpec { c.a(8), 2, 0 } }; } },
  };
  return table;
}

// A Primary size-3 button around a 40 × 10 box: 64 × 32 at (10, 10).
// Only the focus case is focusable: a press focuses what it can.
KitWindow::Build primary_button(ButtonVariant variant, State state) {
  // Captures variant and state by value because the window runs this builder after primary_button
  // has returned.
  return [=](const loom::focus::FocusHandle& focus, Window&, App&) {
    auto b = Button::make(ElementId::name("button"));
    b.button.variant = variant;
    b.button.role = theme::ColorRole::Primary;
    b.button.disabled = state == State::Disabled;
    if (state == State::Focus) b.button.base->tracked_focus_handle = focus;
    // The 40 px swatch and 12 px of padding on either side make the 64 px width; the height is the
    // size's own 32 px, not the swatch's 10.
    return std::move(b).child(loom::tests::swatch(40, 10).into_element()).into_element();
  };
}

TEST(RadicleButton, EachVariantAndStatePaintsTheColoursOfTheThemesScales) {
  for (bool dark : { false, true }) {
    for (const Case& c : cases()) {
      theme::Theme theme = theme::Theme::create(0, std::nullopt, std::nullopt);
      theme.change_mode(dark);
      const Colors colors(theme);
      // Worked out here because the next line moves theme away, and colors refers into it.
      const Expected want = c.expected(colors);
      KitWindow w(std::move(theme), primary_button(c.variant, c.state));
      // The point (40, 26) lies inside the button, which spans (10, 10) to (74, 42), so hover and
      // press hit it.
      w.enter(c.state, 40, 26);
      const std::string name = std::string(dark ? "dark " : "light ") + std::to_string(static_cast<int>(c.variant)) + " " +
                               kit_scene::state_name(c.state);
      kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 64, 32), want, name);
    }
  }
}

TEST(RadicleButton, HighContrastChangesOnlyTheSolidBackgroundsAndTheText) {
  theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const Colors c(t);
  auto b = HeadlessButton::make(ElementId::name("b"));
  b.role = theme::ColorRole::Primary;
  b.high_contrast = true;
  b.variant = ButtonVariant::Solid;
  auto base = state_style(headless::components::button::ButtonState::Base, b, t);
  EXPECT_EQ(base.background->color, c.accent.step(12));
  EXPECT_EQ(base.text.color, c.accent.step(1));
  const Hsla s12 = c.accent.step(12);
  // High contrast hovers by filtering step 12: saturation times 1.1, and lightness pulled towards
  // the middle by 0.88, then brightened by 1.1. Lightness 0.2 gives (0.2 - 0.5) × 0.88 + 0.5 =
  // 0.236, then 0.2596.
  const Hsla filtered { s12.h, std::clamp(s12.s * 1.1f, 0.0f, 1.0f),
                        std::clamp(std::clamp((s12.l - 0.5f) * 0.88f + 0.5f, 0.0f, 1.0f) * 1.1f, 0.0f, 1.0f), s12.a };
  EXPECT_EQ(state_style(headless::components::button::ButtonState::Hover, b, t).background->color, filtered);
  b.variant = ButtonVariant::Soft;
  base = state_style(headless::components::button::ButtonState::Base, b, t);
  EXPECT_EQ(base.background->color, c.a(3));
  EXPECT_EQ(base.text.color, c.accent.step(12));
}

TEST(RadicleButton, SizesTakeTheSpaceTableAndSize4TakesFont5) {
  struct Row {
    ButtonSize size;
    float height, padding, gap, font;
  };
  theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const Row rows[] = {
      { ButtonSize::Size1, 16, 4, 4, 12 },
      { ButtonSize::Size2, 24, 8, 8, 14 },
      { ButtonSize::Size3, 32, 12, 8, 16 },
      { ButtonSize::Size4, 40, 16, 12, 20 },
      { ButtonSize { 7 }, 40, 16, 12, 20 },  // beyond the table: the largest
  };
  for (bool condensed : { false, true }) {
    // Condensed spacing scales height, padding and gap but not the font: size 3 goes from 32 to
    // 26.4 high, from 12 to 9.9 in padding and from 8 to 6.6 in gap, with its text still 16.
    const float k = condensed ? 0.825f : 1.0f;
    for (const Row& row : rows) {
      auto b = HeadlessButton::make(ElementId::name("b"));
      b.size = row.size;
      if (condensed) b.spacing = false;
      const auto r = state_style(headless::components::button::ButtonState::Base, b, t);
      const int n = static_cast<int>(row.size);
      // Minimum and maximum both equal the row's height, which pins it without help from vertical
      // padding.
      EXPECT_FLOAT_EQ(r.min_size.height->definite.value, row.height * k) << n;
      EXPECT_FLOAT_EQ(r.max_size.height->definite.value, row.height * k) << n;
      EXPECT_FLOAT_EQ(r.padding.left->value, row.padding * k) << n;
      EXPECT_FLOAT_EQ(r.gap.width->value, row.gap * k) << n;
      EXPECT_FALSE(r.padding.top.has_value());
      EXPECT_FLOAT_EQ(r.text.font_size->value, row.font) << n;
      EXPECT_EQ(r.text.white_space, loom::style::WhiteSpace::Nowrap);
    }
  }
}

TEST(RadicleButton, ALoneIconMakesASquareThatKeepsItsPadding) {
  for (auto [size, side] : { std::pair { ButtonSize::Size1, 16.0f }, { ButtonSize::Size4, 40.0f } }) {
    // The init-capture gives the builder its own copy of size; a plain capture of a structured
    // binding is not valid before C++20.
    KitWindow w(theme::Theme::create(0, std::nullopt, std::nullopt), [size = size](const loom::focus::FocusHandle&, Window&, App&) {
      auto b = Button::make(ElementId::name("icon"));
      b.button.size = size;
      return std::move(b).icon(radix_icons::RadixIcon::Check).into_element();
    });
    const auto icon = w.named("radix-icons/check.svg");
    ASSERT_TRUE(icon.has_value());
    // The button is the Solid Muted background quad at (10, 10).
    const loom::scene::Quad* box = nullptr;
    // Matches by origin alone, and a later quad at the same corner would win; the assertion after
    // the loop guards the reads of box when none matches.
    for (const auto& q : w.scene().quads()) {
      if (q.bounds.origin == loom::geometry::Point<loom::geometry::Pixels> { kit_scene::px(10), kit_scene::px(10) }) box = &q;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->bounds.size.width.value, side);
    EXPECT_EQ(box->bounds.size.height.value, side);
  }
  auto b = HeadlessButton::make(ElementId::name("b"));
  // With icon_only set on the headless button the recipe leaves side padding and gap unset, unlike
  // the sized buttons tested above.
  b.icon_only = true;
  const auto r = state_style(headless::components::button::ButtonState::Base, b, theme::Theme::create(0, std::nullopt, std::nullopt));
  EXPECT_FALSE(r.padding.left.has_value());
  EXPECT_FALSE(r.gap.width.has_value());
}

TEST(RadicleButton, ADisabledButtonGetsTheNotAllowedCursorAndNoFocusOutlineButKeepsItsStateLists) {
  theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const Colors c(t);
  auto b = HeadlessButton::make(ElementId::name("b"));
  b.role = theme::ColorRole::Primary;
  b.disabled = true;
  b.variant = ButtonVariant::Classic;
  const auto base = state_style(headless::components::button::ButtonState::Base, b, t);
  EXPECT_EQ(base.mouse_cursor, loom::style::CursorStyle::OperationNotAllowed);
  EXPECT_EQ(base.text.color, c.g(8));
  const auto focus = state_style(headless::components::button::ButtonState::Focus, b, t);
  EXPECT_FALSE(focus.outline_width.has_value());
  EXPECT_FALSE(focus.outline_color.has_value());
  // The hover fill still answers step 10 for a disabled Classic button; the recipe keeps that
  // state's look and does not blank it.
  EXPECT_EQ(state_style(headless::components::button::ButtonState::Hover, b, t).background->color, c.accent.step(10));
  // An existing list is extended, not replaced.
  loom::style::push_modifier(b.hover_modifiers, loom::style::modifier([](loom::style::StyleRefinement r) { return r; }));
  radicle_button_styles(b, t);
  // Two steps: the pass-through pushed above and the recipe's own. The base and selected lists
  // began empty, so they hold the recipe's step alone.
  EXPECT_EQ(b.hover_modifiers->size(), 2u);
  EXPECT_EQ(b.base_modifiers->size(), 1u);
  EXPECT_EQ(b.selected_modifiers->size(), 1u);
}

TEST(RadicleButton, TextLikeVariantsUnderlineAndPointAsTheirKindSays) {
  theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const Colors c(t);
  auto b = HeadlessButton::make(ElementId::name("b"));
  b.role = theme::ColorRole::Primary;
  b.variant = ButtonVariant::Link;
  EXPECT_TRUE(state_style(headless::components::button::ButtonState::Base, b, t).text.underline.has_value());
  b.variant = ButtonVariant::HoverLink;
  // Link is underlined at rest, HoverLink only once hovered, where it also gets the hand cursor
  // and accent a(12) text.
  EXPECT_FALSE(state_style(headless::components::button::ButtonState::Base, b, t).text.underline.has_value());
  const auto hover = state_style(headless::components::button::ButtonState::Hover, b, t);
  EXPECT_EQ(hover.mouse_cursor, loom::style::CursorStyle::PointingHand);
  EXPECT_EQ(hover.text.underline->thickness.value, 1);
  EXPECT_EQ(hover.text.color, c.a(12));
  // Variant 9, given by number, is expected to hover like Text: the refinement sets no underline,
  // cursor or background.
  for (auto v : { ButtonVariant::Text, ButtonVariant { 9 } }) {
    b.variant = v;
    const auto h = state_style(headless::components::button::ButtonState::Hover, b, t);
    EXPECT_FALSE(h.text.underline.has_value());
    EXPECT_FALSE(h.mouse_cursor.has_value());
    EXPECT_FALSE(h.background.has_value());
  }
}

TEST(RadicleButton, SelectedShowsTheSelectedBackgroundAtRestAndNoPressedStyle) {
  theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const Colors c(t);
  const Hsla s10 = c.accent.step(10);
  // The selected colour also starts from step 10, but with factors 1.15 and 0.88 instead of the
  // pressed 1.1 and 0.92: saturation 0.9 gives 1.035 and so 1, lightness 0.5 gives 0.44. It is
  // held by value, so moving t into the window below does not affect it.
  const Hsla selected { s10.h, std::min(s10.s * 1.15f, 1.0f), std::min(s10.l * 0.88f, 1.0f), s10.a };
  KitWindow w(std::move(t), [](const loom::focus::FocusHandle&, Window&, App&) {
    auto b = Button::make(ElementId::name("selected"));
    b.button.role = theme::ColorRole::Primary;
    b.button.selected = true;
    return std::move(b).child(loom::tests::swatch(40, 10).into_element()).into_element();
  });
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 64, 32), Expected { selected, 4 }, "selected");
  // Pressing a selected button must leave the same colour; the pressed factors 1.1 and 0.92 would
  // give another one and fail the comparison.
  w.enter(State::Pressed, 40, 26);
  kit_scene::expect_painted(w.scene(), kit_scene::bounds(10, 10, 64, 32), Expected { selected, 4 }, "selected, pressed");
}

TEST(RadicleButtonDeathTest, AMissingThemeStops) {
  // The statement runs in a child process, which must die with this message on its error output.
  // Building the window and drawing the frame are both inside it, so a stop in either counts.
  // Googletest runs suites whose names end in DeathTest ahead of the others.
  EXPECT_DEATH(
      {
        loom::tests::ViewWindow t([](Window&, App&) { return Button::make(ElementId::name("b")).into_element(); });
        t.frame();
      },
      "no global of type theme::Theme exists");
}

}  // namespace
}  // namespace radicle::components::button
