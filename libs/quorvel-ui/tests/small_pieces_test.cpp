// The small application-wide pieces: toasts in the kit of their making
// with distinct ids and no timeout, the update toast's text and restart
// click, links, the title bar button preset, the resizer's handle, the
// slider's defaults, the settings section's width cap, the form styles,
// the tooltip look and the window root style; the theme mode's changes;
// the send button's spring arrow.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "headless/components/kit_style.h"
#include "headless/components/resizer/resizer_components.h"
#include "loom/app/app.h"
#include "quorvel-ui/components/button/title_bar_button.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/link/link.h"
#include "quorvel-ui/components/resizer/resizer_init.h"
#include "quorvel-ui/components/send_button/send_button.h"
#include "quorvel-ui/components/slider/slider.h"
#include "quorvel-ui/components/toaster/toast.h"
#include "quorvel-ui/components/window/window_root.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "radicle/components/toaster/toast.h"
#include "shadow-ui/components/toaster/toast.h"
#include "ui_window.h"
#include "xupdate/semantic_version.h"

namespace quorvel_ui::tests {
namespace {

using namespace std::chrono_literals;
namespace toast = components::toaster::toast;
namespace ht = headless::components::toaster;
namespace ks = headless::components::kit_style;

// A toaster at the top right of the window.
struct ToastWindow {
  // Declared before the toaster handle, so it is constructed first and destroyed last; the handle
  // is released while the window still exists.
  UiWindow w;
  std::optional<loom::entity::Entity<ht::Toaster>> toaster;

  // The variant picks the kit the window starts in: 0 is Radicle, 1 is Shadow UI. The toaster
  // entity is made once, and each build only wraps it in a view, so its toasts outlast the frames.
  explicit ToastWindow(std::uint8_t variant) : w(variant) {
    w.with_app([&](App& app) { toaster = ht::Toaster::new_entity(ht::ToastPlacement::TopRight, app); });
    w.set_build([this](Window&, App&) { return loom::components::AnyView::from(*toaster).into_element(); });
  }
  // Makes a toast, gives it a measurable box, takes away its timeout and pushes it, in that order,
  // so the toast is complete when the toaster gets it. The handle returned lets a test read or
  // change the toast afterwards.
  loom::entity::Entity<toast::Toast> show(const char* text) {
    return w.with_app([&](App& app) {
      auto t = toast::Toast::new_entity(app);
      t.update(app, [&](toast::Toast& x, auto&) {
        // from_static expects text that lives as long as the program, which the literals passed by
        // the tests do. The content closure runs in later frames and keeps its own std::string
        // copy for the box's name.
        x.set_text(xstd::SharedString::from_static(text));
        // A box of its own to find it by.
        x.state->borrow_mut()->content = std::make_shared<const std::function<loom::element::AnyElement(Window&, App&)>>(
            [name = std::string(text)](Window&, App&) {
              auto d = loom::components::div().style([](loom::style::StyleRefinement& s) {
                s.size.width = loom::geometry::Length(loom::geometry::px(100));
                s.size.height = loom::geometry::Length(loom::geometry::px(20));
              });
              d.interactivity.bounds_name = name;
              return std::move(d).into_element();
            });
      });
      toast::toast_set_no_duration(t, app);
      toast::push_toast(*toaster, t, app);
      return t;
    });
  }
  // Past the entrance.
  void settle() {
    // One redraw to bring a newly pushed toast in, then 15 steps of 16 ms, 240 ms in all.
    w.redraw();
    for (int i = 0; i < 15; ++i) w.advance(16ms);
  }
  std::size_t count() {
    // Two reads, because the toaster holds its list in an entity of its own.
    return w.with_app([&](App& app) { return toaster->read(app).toasts.read(app).toasts.size(); });
  }
};

// The expected colour comes from the kit's own fill function applied to an empty style, so the
// tests hold no colour values and follow the kits when these change. Variant 1 takes the Shadow UI
// fill, any other the Radicle one, each with a fresh theme of that variant.
color::Hsla toast_box(std::uint8_t variant, const theme::Theme& t) {
  (void)t;
  theme::Theme kit = kit_theme(variant);
  loom::style::StyleRefinement r;
  if (variant == 1) {
    shadow_ui::components::toaster::fill_toast_box(r, kit);
  } else {
    radicle::components::toaster::fill_toast_box(r, kit);
  }
  return r.background->color;
}

TEST(ToastTest, AToastKeepsTheKitOfItsMakingAndANewOneTakesTheNewKit) {
  ToastWindow t(0);
  t.show("first");
  t.settle();
  ASSERT_TRUE(t.w.named("first"));
  const theme::Theme radicle = kit_theme(0);
  EXPECT_TRUE(painted_around(t.w.scene(), *t.w.named("first"), toast_box(0, radicle)));
  // The switch falls between the two toasts, so each is made under a different kit while both are
  // drawn under the second. If toasts took their look from the current theme, the first would
  // change colour here.
  t.w.switch_kit(1);
  t.show("second");
  t.settle();
  EXPECT_TRUE(painted_around(t.w.scene(), *t.w.named("first"), toast_box(0, radicle))) << "still Radicle";
  EXPECT_TRUE(painted_around(t.w.scene(), *t.w.named("second"), toast_box(1, radicle))) << "made in Shadow UI";
}

TEST(ToastTest, ToastsHaveDistinctIdsAndStayUntilClosed) {
  ToastWindow t(0);
  auto a = t.show("a");
  auto b = t.show("b");
  t.w.with_app([&](App& app) {
    EXPECT_NE(a.read(app).state->get().toast_id, b.read(app).state->get().toast_id);
    EXPECT_FALSE(a.read(app).state->get().duration);
  });
  // 20 steps of one second, with a frame after each so that anything due by then could take
  // effect. Both toasts must still be in the list after those 20 seconds.
  for (int i = 0; i < 20; ++i) {
    t.w.cx.platform().advance_clock(1s);
    t.w.frame();
  }
  EXPECT_EQ(t.count(), 2u);
}

TEST(ToastTest, TheUpdateToastReadsTheVersionAndAClickRestarts) {
  const auto version = xupdate::SemanticVersion::parse("0.16.0-beta.1").value();
  // The text function puts the v in front itself, and the pre-release part of the version is kept
  // whole.
  EXPECT_EQ(toast::update_toast_text(version).view(), "Click to update to v0.16.0-beta.1");
  ToastWindow t(0);
  auto shown = t.show("update");
  // The hook is added after the push, to a toast already in the list, and settle() then draws it
  // with the hook in place.
  t.w.with_app([&](App& app) { shown.update(app, [](toast::Toast& x, auto&) { x.set_element_hook(&toast::restart_on_click); }); });
  t.settle();
  auto [x, y] = middle(*t.w.named("update"));
  // Checked before the click as well, so that the restart seen afterwards can only come from the
  // click.
  EXPECT_FALSE(t.w.cx.platform().restarted());
  t.w.click(x, y);
  EXPECT_TRUE(t.w.cx.platform().restarted());
}

TEST(LinkTest, NoRoleIsPrimaryInBothKits) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    // A new context for each kit, so that no theme global is carried over from the previous round.
    loom_testing::TestAppContext cx;
    cx.update([&](App& app) {
      app.set_global(kit_theme(variant));
      const auto none = components::link::render(std::nullopt, app);
      EXPECT_EQ(none, components::link::render(theme::ColorRole::Primary, app));
      // Danger must differ, or the equality with Primary would also hold for a function that
      // ignores the role.
      EXPECT_NE(none, components::link::render(theme::ColorRole::Danger, app));
      EXPECT_TRUE(none.underline);
    });
  }
}

TEST(SmallPiecesTest, TitleBarButtonsSliderDefaultsAndTheSettingsWidthCap) {
  // The preset changes a button passed in and returns it. BlockAll belongs to the preset too: the
  // button's hitbox blocks what lies behind it in the title bar.
  auto b = components::button::title_bar_button(components::button::Button::make());
  EXPECT_EQ(b.button.size, components::button::ButtonSize::Size4);
  EXPECT_EQ(b.button.role, theme::ColorRole::Muted);
  EXPECT_EQ(b.button.variant, components::button::ButtonVariant::Ghost);
  EXPECT_EQ(b.inner().hitbox_blocking, loom::window::HitboxBlocking::BlockAll);

  const auto slider = components::slider::Slider::make();
  EXPECT_EQ(slider.slider.props.default_value, 0.5f);
  EXPECT_EQ(slider.slider.props.min, 0.0f);
  EXPECT_EQ(slider.slider.props.max, 1.0f);
  EXPECT_FLOAT_EQ(slider.slider.props.step, 0.1f);

  // 1600 px is wider than the cap of 64 × 16 = 1024 px, so the cap and not the window decides the
  // width measured below.
  UiWindow w(0, 1600, 400);
  w.set_build([](Window&, App& app) {
    auto d = components::form::settings_section_content_style(loom::components::div(), app.global<theme::Theme>());
    d.interactivity.bounds_name = "section";
    return std::move(d).into_element();
  });
  EXPECT_FLOAT_EQ(w.named("section")->size.width.value, 64 * 16) << "64 rems at most";
}

TEST(SmallPiecesTest, FormEntriesAndFieldNamesFollowTheSizeAndTheKit) {
  loom_testing::TestAppContext cx;
  cx.update([&](App& app) {
    app.set_global(kit_theme(0));
    // Collects the left, bottom and right padding in pixels for one size. Each side is
    // dereferenced, so the style has to set all three.
    const auto pad = [&](std::uint8_t size) {
      const auto r = components::form::form_entry_style({}, false, size, app);
      return std::tuple(r.padding.left->value, r.padding.bottom->value, r.padding.right->value);
    };
    EXPECT_EQ(pad(0), pad(1));
    EXPECT_EQ(pad(0), std::tuple(16.0f, 16.0f, 16.0f));
    // The sides grow faster than the bottom: from size 0 to size 3 they double from 16 to 32,
    // while the bottom goes from 16 to 24.
    EXPECT_EQ(pad(3), std::tuple(32.0f, 24.0f, 32.0f));
    // The gap depends on the flag alone here: same size and same kit, set with true and left unset
    // with false.
    EXPECT_TRUE(components::form::form_entry_style({}, true, 2, app).gap.width);
    EXPECT_FALSE(components::form::form_entry_style({}, false, 2, app).gap.width);
    const auto radicle = components::form::form_field_name_style({}, app);
    // Changes the kit in the global in place. The style function reads the theme from the app at
    // each call, so the next call gives the Shadow UI look: it sets a text colour where Radicle
    // leaves it unset, with the same size and weight.
    app.update_global<theme::Theme>([](theme::Theme& t, App&) { t.variant = 1; });
    const auto shadow = components::form::form_field_name_style({}, app);
    EXPECT_FALSE(radicle.text.color);
    EXPECT_TRUE(shadow.text.color);
    EXPECT_EQ(radicle.text.font_size, shadow.text.font_size);
    EXPECT_EQ(radicle.text.font_weight, shadow.text.font_weight);
  });
}

TEST(ResizerInitTest, TheHandleLineIsLeftBareInPlaceOfTheLibrarysBlackLine) {
  UiWindow w(0);
  w.update([](Window& win, App& app) {
    using headless::components::resizer::ResizerComponents;
    // Looks the renderer up in the global at every call, so the same lambda shows the handle
    // before and after resizer_init. The opacity of 0.5 marks the div passed in.
    const auto line = [&] {
      auto d = loom::components::div();
      d.interactivity.base_style->opacity = 0.5f;
      return (*app.global<ResizerComponents>().handle_renderer)(std::move(d), win, app);
    };
    EXPECT_TRUE(line().interactivity.base_style->background) << "the library's own line";
    components::resizer::resizer_init(app);
    const auto bare = line();
    EXPECT_FALSE(bare.interactivity.base_style->background);
    // The mark is still there, so the replacement hands back the div it was given with its style,
    // and does not start from an empty one.
    EXPECT_EQ(bare.interactivity.base_style->opacity, 0.5f);
  });
}

TEST(ResizerInitDeathTest, WithoutTheLibrarysGlobalItStops) {
  // The statement runs in a child process, and the message is matched against what that process
  // writes to stderr. A bare test context has no ResizerComponents global, which resizer_init
  // needs to find already set.
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) { components::resizer::resizer_init(app); });
      },
      "no state of type headless::components::resizer::resizer_components::resizer_components::ResizerComponents exists");
}

TEST(WindowRootStyleTest, TheRootTakesTheThemesFontColoursAndBackgroundAtEveryFrame) {
  UiWindow w(0, 200, 100);
  // Finds the root's background by size, as the first quad that covers the full 200 by 100 window.
  // With no such quad it gives a default colour, which then fails the comparison.
  const auto root_fill = [&] {
    for (const auto& q : w.scene().quads()) {
      if (q.bounds.size.width.value == 200 && q.bounds.size.height.value == 100) return q.fill.color;
    }
    return color::Hsla {};
  };
  EXPECT_EQ(root_fill(), kit_theme(0).page_background());
  // The dark mode set here stays on through the kit switch that follows, so the last check expects
  // the dark page background of the second kit.
  w.change_theme([](theme::Theme& t) { t.change_mode(true); });
  EXPECT_EQ(root_fill(), kit_theme(0, true).page_background());
  w.switch_kit(1);
  EXPECT_EQ(root_fill(), kit_theme(1, true).page_background());
}

TEST(TooltipStyleTest, TheLookFollowsTheKitWhenItShows) {
  UiWindow w(0);
  w.update([&](Window& win, App& app) {
    const auto& t = app.global<theme::Theme>();
    // The container function is stored in the theme but gets the app, so it can look up the kit
    // when it is called. The second call follows a change of variant alone and must give the other
    // look.
    const auto radicle = (*t.tooltip_container)(loom::components::div(), win, app);
    app.update_global<theme::Theme>([](theme::Theme& th, App&) { th.variant = 1; });
    const auto& t2 = app.global<theme::Theme>();
    const auto shadow = (*t2.tooltip_container)(loom::components::div(), win, app);
    // Both looks use step 12, but from different scales: the theme's gray one in Radicle, the
    // muted one in Shadow UI.
    EXPECT_EQ(radicle.interactivity.base_style->background, ks::solid(theme::gray_scale(t.scales).step(12)));
    EXPECT_EQ(shadow.interactivity.base_style->background, ks::solid(t2.polychromy().muted_scale.step(12)));
  });
}

// ---- Theme mode
using xtheme::ThemeModeState;
using xstd::AppThemeMode;
using xstd::ThemeMode;

TEST(ThemeModeTest, TheModeInEffectIsTheSettingOrTheSystemsAndReachesTheTheme) {
  struct Case {
    AppThemeMode setting;
    ThemeMode system;
    ThemeMode effect;
  };
  const Case cases[] = {
      {AppThemeMode::Light, ThemeMode::Dark, ThemeMode::Light},
      {AppThemeMode::Dark, ThemeMode::Light, ThemeMode::Dark},
      {AppThemeMode::System, ThemeMode::Light, ThemeMode::Light},
      {AppThemeMode::System, ThemeMode::Dark, ThemeMode::Dark},
  };
  // A fixed setting wins over the system: Light with a dark system gives Light. With System the
  // system's mode decides.
  for (const auto& c : cases) {
    loom_testing::TestAppContext cx;
    cx.update([&](App& app) {
      app.set_global(kit_theme(0));
      // The mode in effect starts as Light in each case, so the cases that end in Dark show that
      // change_theme_mode writes it.
      ThemeModeState s {c.system, ThemeMode::Light, c.setting};
      xtheme::change_theme_mode(s, app);
      EXPECT_EQ(s.theme_mode, c.effect);
      const auto& t = app.global<theme::Theme>();
      EXPECT_EQ(t.is_dark(), c.effect == ThemeMode::Dark);
      EXPECT_EQ(t.scales.dark, c.effect == ThemeMode::Dark ? 1 : 0) << "the scales of the mode";
    });
  }
}

TEST(ThemeModeTest, TheBinaryToggleLeavesSystemForTheOppositeAndNotifies) {
  struct Case {
    AppThemeMode setting;
    ThemeMode system;
    AppThemeMode after;
  };
  const Case cases[] = {
      {AppThemeMode::Light, ThemeMode::Light, AppThemeMode::Dark},
      {AppThemeMode::Dark, ThemeMode::Light, AppThemeMode::Light},
      {AppThemeMode::System, ThemeMode::Light, AppThemeMode::Dark},
      {AppThemeMode::System, ThemeMode::Dark, AppThemeMode::Light},
  };
  // The stored mode in effect starts as Light even where the setting or the system says Dark. A
  // toggle that trusted it would turn a Dark setting to Dark again; the expected Light shows that
  // it works from the setting and the system.
  for (const auto& c : cases) {
    UiWindow w(0);
    int notified = 0;
    w.with_app([&](App& app) {
      auto state = app.new_entity<ThemeModeState>([&](auto&) { return ThemeModeState {c.system, ThemeMode::Light, c.setting}; });
      auto sub = app.observe(state, [&](auto, App&) { ++notified; });
      // Detaching keeps the observer in place without the subscription handle.
      sub.detach();
      xtheme::change_binary_app_theme_mode(state, app);
      // Delivers the queued notification, so that the count can be checked after the block.
      app.flush_effects();
      EXPECT_EQ(state.read(app).app_theme_mode, c.after);
      EXPECT_EQ(app.global<theme::Theme>().is_dark(), c.after == AppThemeMode::Dark);
    });
    EXPECT_EQ(notified, 1);
    // Every window is drawn again.
    const auto before = w.draws();
    w.frame();
    // One frame has to add exactly one draw, so the window was already due for one through the
    // mode change and nothing else had to ask for it.
    EXPECT_EQ(w.draws(), before + 1);
  }
}

TEST(ThemeModeTest, TheToggleTooltipNamesTheOtherMode) {
  EXPECT_EQ(xtheme::theme_mode_toggle_text(ThemeMode::Light), "Dark mode");
  EXPECT_EQ(xtheme::theme_mode_toggle_text(ThemeMode::Dark), "Light mode");
}

// ---- Send button
TEST(SendButtonTest, HoverStretchesTheArrowFromItsBaseOnASpringClippedByTheButton) {
  UiWindow w(0);
  w.set_build([](Window& win, App& app) {
    auto b = components::button::Button::make();
    b.inner().bounds_name = "send";
    return components::send_button::send_button_element(loom::components::div(), std::move(b), win, app).into_element();
  });
  // The arrow is the only monochrome sprite in the scene. It is fetched anew at each call, since
  // every frame makes a new scene.
  const auto arrow = [&] {
    EXPECT_EQ(w.scene().monochrome_sprites().size(), 1u);
    return w.scene().monochrome_sprites().front();
  };
  const auto send = *w.named("send");
  EXPECT_FLOAT_EQ(send.size.width.value, send.size.height.value) << "a round icon button";
  EXPECT_FLOAT_EQ(arrow().transformation.m11, 1);
  // The y of the arrow's bottom edge at rest. A scale s about that line needs a shift of base × (1
  // - s): with a base of 100 and a scale of 1.2 the shift is -20, and 1.2 × 100 - 20 is 100 again.
  const float base = arrow().bounds.origin.y.value + arrow().bounds.size.height.value;
  auto [x, y] = middle(send);
  w.move_to(x, y);
  float highest = 1;
  // 60 steps of 16 ms are 960 ms. The geometry is checked at each step, so it has to hold during
  // the overshoot too, and the peak is kept because the final value alone would not show it.
  for (int i = 0; i < 60; ++i) {
    w.advance(16ms);
    const auto a = arrow();
    highest = std::max(highest, a.transformation.m11);
    // Stretched from its base: the bottom edge stays where it was.
    EXPECT_NEAR(a.transformation.ty, base * (1 - a.transformation.m11), 1e-3);
    EXPECT_EQ(a.content_mask.bounds, send) << "clipped by the button";
    EXPECT_FLOAT_EQ(a.transformation.m00, 1) << "only upward";
  }
  EXPECT_GT(highest, components::send_button::kHoveredArrowScale) << "the spring overshoots";
  EXPECT_NEAR(arrow().transformation.m11, components::send_button::kHoveredArrowScale, 0.02);
  // 200 px away on both axes is well outside the button, so the hover ends. The 90 steps give the
  // spring 1440 ms to come back to a scale of 1.
  w.move_to(x + 200, y + 200);
  for (int i = 0; i < 90; ++i) w.advance(16ms);
  EXPECT_NEAR(arrow().transformation.m11, 1, 0.01);
}

}  // namespace
}  // namespace quorvel_ui::tests
