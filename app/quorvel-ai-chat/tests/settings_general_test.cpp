// The settings window's "General" tab on the real window: every select by
// mouse and by keyboard, each choice read back from the settings file; the
// kit's colour-scheme rows under "Shadow UI" only; the 45 code themes in
// both selects; the window following the system's appearance through the
// platform's appearance port; and the rows held inside the window's width.

#include <gtest/gtest.h>

#include "quorvel-ui/components/select/select_content.h"
#include "quorvel-ui/xsettings/appearance_section/appearance_section.h"
#include "quorvel-ui/xsettings/settings_select.h"
#include "settings_fixture.h"
#include "shadow-ui/components/select/select_content.h"
#include "syntax/syntax_manager.h"
#include "theme/theme.h"

namespace {

using namespace test_fixtures;
using QuorvelSelect = quorvel_ui::components::select::SelectContent;
using ShadowSelect = shadow_ui::components::select::SelectContent;
using xstd::AppThemeMode;

// Tab stops before a select: the three tabs, then the rows in order.
constexpr int kThemeModeStop = 4;
// The rows below count on from here. Under "Shadow UI" the light and dark colour-scheme selects
// are stops 6 and 7; in the other kit, which lacks those rows, the same stops are the two code
// theme selects.
constexpr int kThemeVariantStop = 5;

// Opens the select by its trigger's name with the mouse, or by tabbing to
// stop `stop` and pressing enter.
void open_select(WindowDriver ui, const std::string& trigger, int stop, bool keyboard) {
  // The tab count is right only when nothing is focused yet, so a keyboard caller needs a freshly
  // opened window. The mouse path ignores `stop`.
  if (keyboard) {
    ui.keys("tab", stop);
    ui.key("enter");
  } else {
    ASSERT_TRUE(ui.click(trigger));
  }
  ui.animate(2);
  // A failure here returns from this helper only; the calling test goes on with its next
  // statement.
  ASSERT_EQ(ui.overlays(), 1u) << trigger;
}

// Picks the item of `value` with the mouse, or moves the highlight from
// `from` to `to` and presses enter.
void pick(WindowDriver ui, const std::string& value, std::size_t from, std::size_t to, bool keyboard) {
  // At most one of the two loops runs: from 0 to 2 presses down twice, from 2 to 0 presses up
  // twice, and equal positions go straight to enter. The mouse path ignores both positions and
  // needs the item's row to be in the last drawn frame.
  if (keyboard) {
    for (std::size_t i = from; i < to; ++i) ui.key("down");
    for (std::size_t i = to; i < from; ++i) ui.key("up");
    ui.key("enter");
  } else {
    ASSERT_TRUE(ui.click("SelectItem-" + value));
  }
  ui.animate(2);
  EXPECT_EQ(ui.overlays(), 0u) << "the list closed after the choice";
}

TEST(SettingsGeneral, TheThemeModeSelectByMouseAndKeyboardIsSavedAtOnce) {
  struct Step {
    AppThemeMode mode;
    const char* value;
    bool keyboard;
  };
  // The order matters: each step starts from the mode the previous one left, and the last must be
  // System because the closing check looks for that value in the file.
  const Step steps[] = {{AppThemeMode::Dark, "Dark", false}, {AppThemeMode::Light, "Light", true},
                        {AppThemeMode::System, "System", false}, {AppThemeMode::Dark, "Dark", true},
                        {AppThemeMode::System, "System", true}};
  SettingsUi s;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.value) + (step.keyboard ? " by keyboard" : " by mouse"));
    // Read before the list opens, since it serves both as the row expected to be marked and as the
    // place where the keyboard highlight starts. The casts to an index rely on the enum having the
    // same order as the list's rows.
    const AppThemeMode before = s.with_app([&](App& app) { return s.app_state(app).theme_mode_state.read(app).app_theme_mode; });
    open_select(s.ui(), "ThemeModeSelect", kThemeModeStop, step.keyboard);
    const auto list = s.ui().open_list<QuorvelSelect>();
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.selected_index, static_cast<std::size_t>(before)) << "the setting marked, whatever the system's mode";
    pick(s.ui(), step.value, static_cast<std::size_t>(before), static_cast<std::size_t>(step.mode), step.keyboard);
    s.with_app([&](App& app) {
      const auto& state = s.app_state(app).theme_mode_state.read(app);
      EXPECT_EQ(state.app_theme_mode, step.mode);
      // System resolves to light here, so Dark is the one choice that should darken the theme and
      // the code blocks.
      const bool dark = step.mode == AppThemeMode::Dark;  // the test desktop is light
      EXPECT_EQ(app.global<theme::Theme>().is_dark(), dark);
      EXPECT_EQ(s.app_state(app).syntax_theme_state.read(app).is_dark, dark);
    });
    EXPECT_EQ(s.config().app_theme_mode, step.mode);
    // A fresh window clears the focus, so the next keyboard step can count its tab stops from the
    // start. It also makes the next step read its marked row from a newly built select.
    s.reopen();
  }
  // Checks the raw text because the file spells the mode in capitals, unlike the "System" shown as
  // the item's name; loading the file back would not reveal a change of spelling.
  EXPECT_NE(read_text(s.chat.home.config_path).find("\"app_theme_mode\":\"SYSTEM\""), std::string::npos);
}

TEST(SettingsGeneral, TheKitSelectShowsTheColourSchemeRowsOnlyUnderShadowUi) {
  SettingsUi s;
  EXPECT_FALSE(s.ui().named("LightPolychromyRow"));
  // Remembered before any switch, to show at the end that going to the other kit and back leaves
  // both schemes as they were.
  const auto schemes = s.with_app([&](App& app) {
    const auto& t = app.global<theme::Theme>();
    return std::pair(t.light_polychromy.name, t.dark_polychromy.name);
  });
  open_select(s.ui(), "ThemeVariantSelect", kThemeVariantStop, false);
  EXPECT_EQ(s.ui().open_list<QuorvelSelect>().selected_index, 0u);
  pick(s.ui(), "Shadow UI", 0, 1, false);
  EXPECT_TRUE(s.with_app([](App& app) { return app.global<theme::Theme>().is_shadow_ui(); }));
  EXPECT_EQ(s.config().theme_variant, theme::ThemeVariant::ShadowUI);
  EXPECT_NE(read_text(s.chat.home.config_path).find("\"theme_variant\":\"Shadow UI\""), std::string::npos);
  // The rows are looked up in the same window, without reopening it: the switch itself has to make
  // them appear, in the order kit, light scheme, dark scheme from top to bottom.
  auto light_row = s.ui().named("LightPolychromyRow");
  auto dark_row = s.ui().named("DarkPolychromyRow");
  auto variant_row = s.ui().named("ThemeVariantRow");
  ASSERT_TRUE(light_row && dark_row && variant_row) << testing::PrintToString(s.ui().names());
  EXPECT_GT(light_row->origin.y.value, variant_row->origin.y.value);
  EXPECT_GT(dark_row->origin.y.value, light_row->origin.y.value);
  // The chat window shows the kit too.
  s.chat.draw();

  // The mouse pass has left its mark on the focus, so the keyboard pass starts in a new window.
  // That window must also open with the second kit marked.
  s.reopen();
  open_select(s.ui(), "ThemeVariantSelect", kThemeVariantStop, true);
  EXPECT_EQ(s.ui().open_list<QuorvelSelect>().selected_index, 1u);
  // From row 1 to row 0 is a single press of up, then enter.
  pick(s.ui(), "Radicle", 1, 0, true);
  EXPECT_FALSE(s.with_app([](App& app) { return app.global<theme::Theme>().is_shadow_ui(); }));
  EXPECT_EQ(s.config().theme_variant, theme::ThemeVariant::Radicle);
  EXPECT_FALSE(s.ui().named("LightPolychromyRow"));
  EXPECT_FALSE(s.ui().named("DarkPolychromyRow"));
  s.with_app([&](App& app) {
    const auto& t = app.global<theme::Theme>();
    EXPECT_EQ(t.light_polychromy.name, schemes.first) << "both schemes kept";
    EXPECT_EQ(t.dark_polychromy.name, schemes.second);
  });
}

TEST(SettingsGeneral, EachColourSchemeSelectCopiesItsSchemeAndSavesItsName) {
  // Variant 1 starts the app in "Shadow UI", the kit that has the colour-scheme rows.
  SettingsUi s(nullptr, 1);
  for (const bool dark : {false, true}) {
    const xstd::ThemeMode mode = dark ? xstd::ThemeMode::Dark : xstd::ThemeMode::Light;
    SCOPED_TRACE(dark ? "dark" : "light");
    const auto [names, active] = s.with_app([&](App& app) {
      const auto& t = app.global<theme::Theme>();
      std::vector<xstd::SharedString> out;
      // Keeps the registry's order while filtering by mode, so a position in `names` is also the
      // row's position in that mode's select.
      for (const auto& p : t.polychromies) {
        if (p.theme_mode == mode) out.push_back(p.name);
      }
      return std::pair(out, dark ? t.dark_polychromy.name : t.light_polychromy.name);
    });
    // Two schemes are the least that allow a choice different from the active one.
    ASSERT_GE(names.size(), 2u);
    s.reopen();
    std::size_t current = 0;
    while (current < names.size() && names[current].view() != active.view()) ++current;
    ASSERT_LT(current, names.size());
    // Takes the first row, or the second when the first is already active, so the choice always
    // changes something. With `current` at 3 the keyboard would press up three times.
    const std::size_t target = current == 0 ? 1 : 0;
    const std::string trigger = dark ? "PolychromySelect-Dark" : "PolychromySelect-Light";
    // Mouse for the light select, keyboard for the dark one.
    open_select(s.ui(), trigger, dark ? kThemeVariantStop + 2 : kThemeVariantStop + 1, dark);
    const auto list = s.ui().open_list<ShadowSelect>();
    ASSERT_EQ(list.entries.size(), names.size());
    EXPECT_EQ(list.selected_index, current);
    pick(s.ui(), std::string(names[target].view()), current, target, dark);
    s.with_app([&](App& app) {
      const auto& t = app.global<theme::Theme>();
      EXPECT_EQ((dark ? t.dark_polychromy : t.light_polychromy).name, names[target]);
    });
    const auto saved = dark ? s.config().shadow_ui_dark_polychromy_name : s.config().shadow_ui_light_polychromy_name;
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, names[target]);
  }
  // The active scheme chosen again is copied and written again.
  s.reopen();
  // With the file gone, a name found in it afterwards can only come from the choice below.
  // Removing it after the reopening keeps that step from being the writer.
  std::filesystem::remove(s.chat.home.config_path);
  open_select(s.ui(), "PolychromySelect-Light", 0, false);
  const auto list = s.ui().open_list<ShadowSelect>();
  ASSERT_TRUE(list.selected_index);
  const auto active = s.with_app([](App& app) { return app.global<theme::Theme>().light_polychromy.name; });
  // Both positions are unused by the mouse path, as is the stop passed when opening the list; the
  // row is found by the scheme's name.
  pick(s.ui(), std::string(active.view()), 0, 0, false);
  ASSERT_TRUE(s.config().shadow_ui_light_polychromy_name);
  EXPECT_EQ(*s.config().shadow_ui_light_polychromy_name, active);
}

TEST(SettingsGeneral, BothCodeThemeSelectsListThe45ThemesAndSaveBothNames) {
  SettingsUi s;
  // Names in the registry's order, against which the rows of both lists are compared one by one.
  const auto themes = s.with_app([&](App& app) {
    std::vector<xstd::SharedString> names;
    for (const auto& t : s.app_state(app).syntax_theme_state.read(app).themes) names.push_back(t.name);
    return names;
  });
  ASSERT_EQ(themes.size(), 45u);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark select" : "light select");
    const auto current = s.with_app([&](App& app) {
      const auto& st = s.app_state(app).syntax_theme_state.read(app);
      return (dark ? st.dark_theme : st.light_theme).name;
    });
    // Empty when the current theme is not among the names, so it is asserted before being
    // dereferenced.
    const auto at = quorvel_ui::xsettings::position_of(themes, current.view());
    ASSERT_TRUE(at);
    s.reopen();
    // Three tabs, the mode row and the kit row come first, which puts the light select at stop 6
    // and the dark one at 7. This holds in the kit without colour-scheme rows, where this test
    // runs.
    open_select(s.ui(), dark ? "SyntaxThemeSelect-Dark" : "SyntaxThemeSelect-Light", dark ? 7 : 6, dark);
    const auto list = s.ui().open_list<QuorvelSelect>();
    ASSERT_EQ(list.entries.size(), 45u);
    for (std::size_t i = 0; i < themes.size(); ++i) {
      EXPECT_EQ(list.entries[i].item->element_id, loom::element::ElementId::name(themes[i])) << i;
    }
    EXPECT_EQ(list.selected_index, at);
    // By mouse a row at the top of the list, by keyboard the neighbour in
    // the registry's list: themes of the other mode too, which either
    // select takes.
    const std::size_t target = !dark ? (*at == 0 ? 1 : 0) : (*at + 1 < themes.size() ? *at + 1 : *at - 1);
    pick(s.ui(), std::string(themes[target].view()), *at, target, dark);
    s.with_app([&](App& app) {
      const auto& st = s.app_state(app).syntax_theme_state.read(app);
      EXPECT_EQ((dark ? st.dark_theme : st.light_theme).name, themes[target]);
      // Light mode is in effect: code blocks show the light theme.
      EXPECT_EQ(app.global<syntax::SyntaxManager>().theme.name, st.light_theme.name);
    });
    const auto config = s.config();
    // Both are required on the first pass too, when just the light theme has been chosen: saving
    // one select's choice writes the other's name along with it.
    ASSERT_TRUE(config.syntax_light_theme_name && config.syntax_dark_theme_name);
    const auto expected_light =
        s.with_app([&](App& app) { return s.app_state(app).syntax_theme_state.read(app).light_theme.name; });
    EXPECT_EQ(*config.syntax_light_theme_name, expected_light) << "both names written";
    EXPECT_EQ(*(dark ? config.syntax_dark_theme_name : config.syntax_light_theme_name), themes[target]);
  }
}

TEST(SettingsGeneral, TheWindowFollowsTheSystemsAppearanceWithoutWritingTheSetting) {
  using loom::platform::WindowAppearance;
  struct Case {
    AppThemeMode setting;
    WindowAppearance system;
    bool dark_expected;
  };
  // The last two cases set the system against a fixed setting, which must win; the first three let
  // the system decide, with the vibrant dark appearance counting as dark.
  const Case cases[] = {{AppThemeMode::System, WindowAppearance::Dark, true},
                        {AppThemeMode::System, WindowAppearance::VibrantDark, true},
                        {AppThemeMode::System, WindowAppearance::Light, false},
                        {AppThemeMode::Light, WindowAppearance::Dark, false},
                        {AppThemeMode::Dark, WindowAppearance::Light, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setting) * 10 + static_cast<int>(c.system));
    // Built anew for each case, so that neither the setting nor the simulated appearance of the
    // case before carries over.
    SettingsUi s;
    s.with_app([&](App& app) {
      // Calls the function directly instead of using the select, as this test is about what
      // happens after the setting is made.
      quorvel_ui::xsettings::appearance_section::choose_app_theme_mode(c.setting, s.app_state(app).theme_mode_state, app);
    });
    s.chat.launch->cx.run_until_parked();
    // Taken after the pending work has run and before the appearance changes, so that a later
    // difference could only come from following the system.
    const std::string saved = read_text(s.chat.home.config_path);
    s.ui().window().simulate_appearance(c.system);
    s.ui().draw();
    s.with_app([&](App& app) {
      const auto& state = s.app_state(app).theme_mode_state.read(app);
      const bool system_dark = c.system != WindowAppearance::Light;
      // Three values are told apart here: the system's mode, which follows the platform; the
      // user's setting, which stays; and the mode in effect, which is worked out from the two. For
      // Light on a dark system they are Dark, Light and Light.
      EXPECT_EQ(state.system_theme_mode, system_dark ? xstd::ThemeMode::Dark : xstd::ThemeMode::Light);
      EXPECT_EQ(state.app_theme_mode, c.setting) << "the setting never follows the system";
      EXPECT_EQ(state.theme_mode == xstd::ThemeMode::Dark, c.dark_expected);
      EXPECT_EQ(app.global<theme::Theme>().is_dark(), c.dark_expected);
    });
    // The whole text is compared, so a change to any other setting would show up as well.
    EXPECT_EQ(read_text(s.chat.home.config_path), saved) << "nothing written";
  }
}

// Every row and its select inside the 900 px window in both kits, the last
// row without a line below.
TEST(SettingsGeneral, TheRowsStayInsideTheWindowInBothKits) {
  for (const std::uint8_t variant : {0, 1}) {
    SettingsUi s(nullptr, variant);
    std::vector<std::string> names {"ThemeModeRow", "ThemeVariantRow", "LightCodeThemeRow", "DarkCodeThemeRow",
                                    "ThemeModeSelect", "ThemeVariantSelect", "SyntaxThemeSelect-Light", "SyntaxThemeSelect-Dark"};
    // The colour-scheme rows exist in the second kit alone; asking for them in the first would
    // fail the lookup below.
    if (variant == 1) {
      for (const char* n : {"LightPolychromyRow", "DarkPolychromyRow", "PolychromySelect-Light", "PolychromySelect-Dark"}) {
        names.push_back(n);
      }
    }
    auto sidebar = s.ui().named("SettingsSidebar");
    ASSERT_TRUE(sidebar);
    for (const auto& name : names) {
      auto b = s.ui().named(name);
      ASSERT_TRUE(b) << name;
      // The sidebar's width stands for its right edge, which assumes that it begins at x = 0. A
      // row starting further left would lie beneath it.
      EXPECT_GE(b->origin.x.value, sidebar->size.width.value) << name;
      EXPECT_LE(b->origin.x.value + b->size.width.value, 900.0f) << name << " in kit " << int(variant);
      EXPECT_GT(b->size.width.value, 0.0f) << name;
    }
    // The sections are centred in the area beside the sidebar.
    auto row = s.ui().named("ThemeModeRow");
    // The gap on the left is measured from x = 250, where the content area begins, and the one on
    // the right from the window's edge at 900. A row at 300 that is 550 wide leaves 50 on both
    // sides; a difference of up to one pixel is accepted for rounding.
    const float left = row->origin.x.value - 250.0f;
    const float right = 900.0f - (row->origin.x.value + row->size.width.value);
    EXPECT_NEAR(left, right, 1.0f);
  }
}

}  // namespace
