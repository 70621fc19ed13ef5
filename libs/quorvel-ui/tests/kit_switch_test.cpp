// The application's components choose their kit at every layout by the
// Theme's variant byte (only 1 is "Shadow UI"): a switch between frames
// restyles them and keeps what they hold: hover, focus, a field's text and
// selection. Button defaults, the tab-order setter and the status icon.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "headless/components/kit_style.h"
#include "quorvel-ui/components/async_status_icon/async_status_icon.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "radicle/components/button/button.h"
#include "shadow-ui/components/button/button.h"
#include "ui_window.h"

namespace quorvel_ui::tests {
namespace {

using components::button::Button;
using components::button::ButtonSize;
using components::button::ButtonVariant;
using components::button::HeadlessButton;
namespace ks = headless::components::kit_style;

// Flattens a list of modifiers into one refinement, so that the outcome can be compared field by
// field.
loom::style::StyleRefinement fold(const loom::style::StyleModifiers& list) { return loom::style::fold_style_modifiers(list); }

TEST(ButtonTest, ANewButtonHasTheDefaults) {
  Button b = Button::make();
  EXPECT_EQ(b.button.radius, theme::RadiusKind::Medium);
  EXPECT_EQ(b.button.size, ButtonSize::Size3);
  EXPECT_EQ(b.button.role, theme::ColorRole::Muted);
  EXPECT_EQ(b.button.variant, ButtonVariant::Solid);
  EXPECT_EQ(b.button.color, theme::ScaleColor::ByRole);
  EXPECT_FALSE(b.button.disabled);
  EXPECT_FALSE(b.button.selected);
  EXPECT_FALSE(b.button.icon_only);
  // The id is the call site's.
  ASSERT_TRUE(b.button.base->element_id);
  EXPECT_EQ(b.button.base->element_id->kind(), loom::element::ElementId::Kind::CodeLocation);
}

// Each variant byte gets a fresh context. The same default button is styled three times, once
// through the application's own choice and once by each kit directly, and the first must match the
// kit expected for that byte; 2 and 255 fall to Radicle like 0.
TEST(ButtonTest, OnlyTheVariantByteOneDrawsShadowUi) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2), std::uint8_t(255)}) {
    loom_testing::TestAppContext cx;
    cx.update([&](App& app) {
      app.set_global(kit_theme(variant));
      const theme::Theme& t = app.global<theme::Theme>();
      HeadlessButton styled = Button::make().button;
      Button::styles(styled, app);
      HeadlessButton radicle = Button::make().button;
      radicle::components::button::radicle_button_styles(radicle, t);
      HeadlessButton shadow = Button::make().button;
      shadow_ui::components::button::shadow_ui_button_styles(shadow, t);
      const auto expected = variant == 1 ? fold(shadow.base_modifiers) : fold(radicle.base_modifiers);
      EXPECT_EQ(fold(styled.base_modifiers).background, expected.background) << int(variant);
      // Keeps the check above meaningful: if both kits gave the same background, it would pass
      // whichever one was chosen.
      EXPECT_NE(fold(radicle.base_modifiers).background, fold(shadow.base_modifiers).background);
    });
  }
}

TEST(ButtonTest, ALoneIconMakesItSquareAndALabelBesideItDoesNot) {
  loom_testing::TestAppContext cx;
  cx.update([&](App& app) {
    app.set_global(kit_theme(0));
    auto icon = Button::make().icon(tabler_icons::TablerIcon::X);
    auto both = Button::make().icon(tabler_icons::TablerIcon::X).child_str("Close");
    Button::styles(icon.button, app);
    Button::styles(both.button, app);
    const auto square = fold(icon.button.base_modifiers);
    const auto wide = fold(both.button.base_modifiers);
    // Needed before the comparisons, since two unset sizes would compare equal and pass as a
    // square.
    ASSERT_TRUE(square.min_size.width);
    EXPECT_EQ(square.min_size.width, square.min_size.height);
    EXPECT_EQ(square.max_size.width, square.max_size.height);
    // The labelled button is free to grow: it has no minimum width and gets its room from padding
    // instead.
    EXPECT_FALSE(wide.min_size.width);
    EXPECT_TRUE(wide.padding.left);
  });
}

TEST(ButtonTest, TheTabOrderSetterReachesAFocusHandleAlreadyMade) {
  loom_testing::TestAppContext cx;
  cx.update([&](App& app) {
    Button b = Button::make();
    // The handle is put in place before the setter runs, so the setter has to write the index
    // twice: on the element, for handles made later, and on this existing handle.
    b.inner().tracked_focus_handle = app.focus_handle();
    Button set = std::move(b).set_value_with_flags(10);
    EXPECT_TRUE(set.inner().focusable);
    EXPECT_TRUE(set.inner().tab_stop);
    EXPECT_EQ(set.inner().tab_index, 10);
    EXPECT_EQ(set.inner().tracked_focus_handle->tab_index(), 10);
  });
}

// The base is optional, and inner() needs it; an emptied one must end the process with this
// message rather than be read.
TEST(ButtonDeathTest, TheElementBaseOnceTakenStops) {
  EXPECT_DEATH(
      {
        Button b = Button::make();
        b.button.base.reset();
        (void)b.inner();
      },
      "default option value must be present");
}

// A button, a field and a trigger in one window; hover, focus, text and a
// selection made in "Radicle" are there after the switch to "Shadow UI".
TEST(KitSwitchTest, HoverFocusTextAndSelectionOutlastASwitch) {
  // Shared because the build closure and the input callbacks it makes outlive single statements
  // here; they all write to the one string that the test reads.
  auto seen = std::make_shared<std::string>();
  UiWindow w(0);
  w.set_build([seen](Window&, App&) {
    auto b = Button::make();
    b.inner().bounds_name = "button";
    auto field = components::text_field::TextField::make();
    field.inner().bounds_name = "field";
    field.field.config.input_callbacks.push_back(
        [seen](headless::components::text_input::TextInputRenderer& r) { *seen = r.text(); });
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.display = loom::style::Display::Flex;
          s.flex_direction = loom::style::FlexDirection::Column;
          s.align_items = loom::style::AlignItems::Start;
          s.size.width = loom::geometry::Length(loom::geometry::px(300));
        })
        .child(std::move(b).child_str("Send").into_element())
        .child(std::move(field).into_element())
        .into_element();
  });
  const auto field = w.named("field");
  ASSERT_TRUE(field);
  auto [fx, fy] = middle(*field);
  w.click(fx, fy);
  w.type("hello");
  EXPECT_EQ(*seen, "hello");
  const auto focus = w.focused();
  ASSERT_TRUE(focus);
  // Selects "hello" before the switch. Nothing checks the selection here; it shows later, when a
  // typed character replaces the text.
  w.key("ctrl-a");
  const auto button = w.named("button");
  ASSERT_TRUE(button);
  auto [bx, by] = middle(*button);
  // Moves without a click, so the button is hovered while the field keeps the focus; the frame
  // after it paints the hover fill.
  w.move_to(bx, by);
  w.frame();

  // Works out the expected colour from the kit's own fill table for a default button in the hover
  // state, so the test holds no colour values. A style without a background gives a default Hsla.
  const auto hover_fill = [&](std::uint8_t variant) {
    return w.with_app([&](App& app) {
      theme::Theme t = kit_theme(variant);
      HeadlessButton probe = Button::make().button;
      const auto& fills = variant == 1 ? shadow_ui::components::button::shadow_ui_button_fills()
                                       : radicle::components::button::radicle_button_fills();
      auto r = headless::components::button::button_state_style(fills, headless::components::button::ButtonState::Hover, {},
                                                                 probe, t);
      (void)app;
      return r.background ? r.background->color : color::Hsla {};
    });
  };
  EXPECT_EQ(fill_at(w.scene(), *w.named("button")), hover_fill(0));

  // The pointer does not move after this, so the hover fill of the other kit can only come from
  // hover state that was kept.
  w.switch_kit(1);
  EXPECT_EQ(fill_at(w.scene(), *w.named("button")), hover_fill(1)) << "still hovered, in the other kit";
  EXPECT_EQ(w.focused(), focus);
  // The whole text still selected: one character replaces it.
  w.type("X");
  // With the selection lost, the typed character would have joined "hello" instead of replacing
  // it.
  EXPECT_EQ(*seen, "X");
  w.switch_kit(0);
  w.type("Y");
  // The second switch keeps the caret after "X", so "Y" is appended; a caret put back to the start
  // would give "YX".
  EXPECT_EQ(*seen, "XY");
  EXPECT_EQ(w.focused(), focus);
}

TEST(AsyncStatusIconTest, HiddenUntilKnownThenTheCheckOrTheAlertInItsRoleColour) {
  using components::async_status_icon::AsyncStatus;
  struct Case {
    AsyncStatus status;
    bool hidden;
    theme::ColorRole role;
    tabler_icons::TablerIcon icon;
  };
  // The two hidden states still have a defined look, the Danger colour and the alert icon, so all
  // four rows check every column.
  const Case cases[] = {
      {AsyncStatus::initial(), true, theme::ColorRole::Danger, tabler_icons::TablerIcon::AlertCircle},
      {AsyncStatus::awaiting(), true, theme::ColorRole::Danger, tabler_icons::TablerIcon::AlertCircle},
      {AsyncStatus::errored(xstd::SharedString("Invalid API key")), false, theme::ColorRole::Danger,
       tabler_icons::TablerIcon::AlertCircle},
      {AsyncStatus::succeeded(), false, theme::ColorRole::Success, tabler_icons::TablerIcon::Check},
  };
  // Runs all four states in both kits. The expected colour is step 10 of the role's scale, taken
  // from the same theme that is passed to the style function.
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    const theme::Theme t = kit_theme(variant);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.status.debug_name()) + " in kit " + std::to_string(variant));
      const auto s = components::async_status_icon::async_status_style(c.status, t);
      EXPECT_EQ(s.visibility == loom::style::Visibility::Hidden, c.hidden);
      EXPECT_EQ(s.text.color, t.role_colors(c.role).step(10));
      EXPECT_EQ(components::async_status_icon::async_status_icon(c.status), c.icon);
    }
  }
}

}  // namespace
}  // namespace quorvel_ui::tests
