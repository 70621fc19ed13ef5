// The welcome screen drawn by the GPU renderer in a real window under Xvfb,
// in both kits and both modes, its title risen, compared per channel with
// reference frames made on this machine (QUORVEL_UPDATE_REFERENCES=1
// writes them anew: look at them before they are committed).

#include <gtest/gtest.h>

#include <string>

#include "loom-linux/tests/reference_images.h"
#include "quorvel-ui/tests/pixel_window.h"
#include "testing/private_display.h"
#include "windows/ai_chat_window/xcomponents/welcome_section/welcome_section.h"

namespace welcome_pixel_test {

using quorvel_ui::tests::App;
using quorvel_ui::tests::PixelWindow;
using quorvel_ui::tests::Window;
namespace window_ns = quorvel_ai_chat::windows::ai_chat_window;

constexpr const char* kReferences = "app/quorvel-ai-chat/tests/data/reference";

// Variant 1 is the shadow_ui kit and 0 the radicle kit. The body and the name generator both test
// for 1, so another value would pass as radicle and reuse its reference.
struct PixelCase {
  std::uint8_t variant;
  bool dark;
};

class WelcomePixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(WelcomePixelTest, TheRisenWelcomeMatchesItsReference) {
  // Declared before the window, so it is destroyed after it and the window never outlives its
  // display.
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const auto [variant, dark] = GetParam();
  PixelWindow w(variant, dark, 640, 420);
  ASSERT_TRUE(w.ok());
  // Both handles live outside the update closure because the render closure below captures them by
  // reference and may run again until it is replaced.
  loom::entity::Entity<window_ns::AIChatWindowState> window_state;
  loom::entity::Entity<quorvel_ai_chat::app::app_state::AppState> app_state;
  w.update([&](App& app) {
    window_state = app.new_entity<window_ns::AIChatWindowState>([](auto&) { return window_ns::AIChatWindowState {}; });
    app_state = app.new_entity<quorvel_ai_chat::app::app_state::AppState>([](auto&) { return quorvel_ai_chat::app::app_state::AppState {}; });
  });
  w.show([&](Window&, App&) {
    // The outer div takes the full width and height, so the section is laid out against the whole
    // 640 by 420 window.
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
          s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
        })
        .child(window_ns::xcomponents::welcome_section::WelcomeSection(window_state, app_state).into_element())
        .into_element();
  });
  // The pixels are read after settling, because the reference shows the title at the end of its
  // rise.
  w.settle();
  // The name picks the reference: variant 1 with dark gives welcome_shadow_ui_dark.
  const std::string name = std::string("welcome_") + (variant == 1 ? "shadow_ui" : "radicle") + (dark ? "_dark" : "_light");
  loom_linux::testing_gl::expect_matches_reference_in(kReferences, name, w.pixels());
  // Replaces the renderer while window_state and app_state are still alive, since the old closure
  // refers to them.
  w.show({});
}

INSTANTIATE_TEST_SUITE_P(KitsAndModes, WelcomePixelTest,
                         ::testing::Values(PixelCase {0, false}, PixelCase {0, true}, PixelCase {1, false}, PixelCase {1, true}),
                         [](const auto& info) {
                           return std::string(info.param.variant == 1 ? "ShadowUi" : "Radicle") + (info.param.dark ? "Dark" : "Light");
                         });

}  // namespace welcome_pixel_test
