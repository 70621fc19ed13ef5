// The settings window of the whole program drawn by the GPU renderer in a
// real window under Xvfb (Mesa's software rasteriser): each tab in both
// kits and both modes, compared per channel with reference frames made on
// this machine and looked at.
//
// QUORVEL_UPDATE_REFERENCES=1 writes the references anew (look at them
// before they are committed).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "launch_fixture.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom/components/window/window_root.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/tests/pixel_platform.h"
#include "loom-linux/tests/reference_images.h"
#include "quorvel-ui/xsettings/app_theme_section/app_theme_section.h"
#include "quorvel-ui/xsettings/appearance_section/appearance_section.h"
#include "testing/private_display.h"
#include "windows/settings_window/settings_window.h"
#include "windows/settings_window/xcomponents/settings_sidebar/settings_sidebar.h"
#include "xruntime/xruntime.h"

namespace settings_pixel_test {

using namespace std::chrono_literals;
using namespace test_fixtures;
using loom_linux::platform::SdlPlatform;
using loom_linux::platform::SdlWindow;
using loom_linux::testing_gl::RgbaImage;
using loom::window::Window;
namespace settings = quorvel_ai_chat::windows::settings_window;
using Tab = settings::SettingsContentTab::Value;

constexpr const char* kReferences = "app/quorvel-ai-chat/tests/data/reference";

// The program started on the SDL platform over a home of its own, the
// settings window opened over the chat window.
class SdlSettings {
 public:
  // The config file is saved before init_app because the start is given the same home. Variant 1
  // selects ShadowUI and any other number Radicle. On each early exit m_sdl stays null, which is
  // what ok() reports.
  SdlSettings(std::uint8_t variant, bool dark) {
    auto config = AppConfigState::load_from(m_home.config_path);
    config.is_onboard_conversations_created = true;
    config.theme_variant = variant == 1 ? theme::ThemeVariant::ShadowUI : theme::ThemeVariant::Radicle;
    config.app_theme_mode = dark ? xstd::AppThemeMode::Dark : xstd::AppThemeMode::Light;
    EXPECT_TRUE(config.save().ok());
    // Its frames are the components' of the kits' pixel suites, which
    // check every partial frame.
    auto created = loom_linux::testing_gl::make_pixel_platform(loom_linux::testing_gl::VerifyPartialFrames::No);
    // m_platform is still null on this path, so the destructor returns before it touches the
    // platform or the app.
    if (!created.ok()) {
      ADD_FAILURE() << created.error().display_chain();
      return;
    }
    m_platform = *created;
    m_cell = loom::app::AppCell::create(m_platform);
    m_weak = loom::app::WeakApp(m_cell, m_platform->background_executor(), m_platform->foreground_executor());
    (void)m_weak.update([&](App& app) { m_started = quorvel_ai_chat::app::init_app(app, m_home.options()).value(); });
    // The prompts arrive after init_app has returned, so the platform is pumped until the list
    // holds at least one; opening the window earlier could picture the Prompts tab without its
    // rows.
    pump_until([&] {
      return m_weak.update([&](App& app) { return !m_started.app_state.read(app).prompts.read(app).empty(); }).value_or(false);
    });
    (void)m_weak.update([&](App& app) { settings::SettingsWindow::open(m_started.app_state, app); });
    pump_until([&] { return handle().has_value(); });
    if (auto h = handle()) {
      (void)m_weak.update_window(*h, [&](Window& w, App&) { m_sdl = dynamic_cast<SdlWindow*>(w.platform_window()); });
    }
  }
  // Work still queued is drained while the app cell is alive, and m_started, which holds entities
  // of that app, is emptied before the cell is released.
  ~SdlSettings() {
    if (!m_platform) return;
    m_platform->run([&] { m_platform->quit(); });
    (void)m_weak.update([](App& app) { xruntime::drain(app); });
    m_started = {};
    m_platform.reset();
    m_cell.reset();
  }
  bool ok() const { return m_sdl != nullptr; }

  // Gives nullopt both when no settings window is recorded in the app state and when the app can't
  // be updated.
  std::optional<loom::app::AnyWindowHandle> handle() {
    return m_weak.update([&](App& app) { return m_started.app_state.read(app).settings_window; }).value_or(std::nullopt);
  }
  // Call only after ok() has returned true: the handle is dereferenced here, and m_sdl is set only
  // once a handle existed.
  void show(Tab tab) {
    auto h = *handle();
    (void)m_weak.update_window(h, [&](Window& w, App& app) {
      // The window root keeps its content untyped, so the view is cast back to SettingsWindow to
      // reach the content_tab entity. The tab is then selected through the sidebar's own function,
      // without a pointer event.
      auto root = loom::components::window_root::root_entity(w);
      auto view = loom::entity::Entity<settings::SettingsWindow>::from_any(root.read(app).content.entity());
      settings::xcomponents::settings_sidebar::select_tab(view.read(app).state.read(app).content_tab, tab, app);
    });
    settle();
  }
  // Frames for half a second of real time: every motion and load at rest.
  void settle() {
    // 25 rounds of one frame and a 20 ms sleep take at least 500 ms.
    for (int i = 0; i < 25; ++i) {
      frames(1);
      std::this_thread::sleep_for(20ms);
    }
  }
  // One more frame is drawn first, so the read-back shows the current state. Without a frame
  // target the image keeps its width and height but has no pixels.
  RgbaImage pixels() {
    frames(1);
    const auto size = m_sdl->content_size();
    RgbaImage out {std::uint32_t(size.width.value), std::uint32_t(size.height.value), {}};
    if (const auto* target = m_sdl->renderer().renderer().frame_target()) out.pixels = target->read_pixels();
    return out;
  }

 private:
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Pending work runs before the frame is requested, so that frame can show its results.
      m_platform->pump_pending();
      if (m_sdl) m_sdl->request_frame(true);
    }
  }
  // A timeout after 30 s records a failure but doesn't stop the caller, so callers still check
  // what they waited for. The condition is evaluated once more at the end and must bear repeated
  // calls.
  void pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      m_platform->pump_pending();
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(done());
  }

  // Declared first and so destroyed last, after the members that were started over its paths.
  Home m_home;
  std::shared_ptr<SdlPlatform> m_platform;
  std::shared_ptr<loom::app::AppCell> m_cell;
  loom::app::WeakApp m_weak;
  quorvel_ai_chat::app::Started m_started;
  // Borrowed from the loom window, never deleted here; null until the constructor has found the
  // open window.
  SdlWindow* m_sdl { nullptr };
};

struct PixelCase {
  std::uint8_t variant;
  bool dark;
};

// Tab "general" with {1, true} gives "settings_general_shadow_ui_dark". Three tabs in four cases
// make twelve names, and changing a part of one means renaming its stored reference.
std::string reference_name(const char* tab, const PixelCase& c) {
  return std::string("settings_") + tab + (c.variant == 1 ? "_shadow_ui" : "_radicle") + (c.dark ? "_dark" : "_light");
}

class SettingsPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(SettingsPixels, EachTabMatchesItsReference) {
  // Declared before the settings object, so the display outlives the window drawn on it.
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const PixelCase c = GetParam();
  SdlSettings s(c.variant, c.dark);
  ASSERT_TRUE(s.ok());
  struct Shot {
    Tab tab;
    const char* name;
  };
  // One window serves all three shots, so each tab is pictured after the ones before it have been
  // shown.
  for (const Shot shot : {Shot {Tab::General, "general"}, Shot {Tab::AIProviders, "providers"}, Shot {Tab::Prompts, "prompts"}}) {
    s.show(shot.tab);
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(shot.name, c), s.pixels());
  }
}

INSTANTIATE_TEST_SUITE_P(KitsAndModes, SettingsPixels,
                         ::testing::Values(PixelCase {0, false}, PixelCase {0, true}, PixelCase {1, false}, PixelCase {1, true}),
                         [](const auto& info) {
                           // {1, false} becomes "ShadowUiLight"; GoogleTest needs these suffixes
                           // unique and made of letters, digits or underscores.
                           return std::string(info.param.variant == 1 ? "ShadowUi" : "Radicle") + (info.param.dark ? "Dark" : "Light");
                         });

}  // namespace settings_pixel_test
