// The input of the real chat window drawn by the GPU renderer under Xvfb
// (Mesa's software rasteriser), over a loopback Ollama server, in both
// kits: the new-conversation card before a model is chosen, with one row
// and with three, the open picker, the conversation's input band and the
// vertical column with the thread's controls, and the toast of an
// installed update over the welcome, the card and the band at the
// window's least width, each cut
// out of the frame and compared per channel with references made on this
// machine (QUORVEL_UPDATE_REFERENCES=1 writes them anew; look at them
// before they are committed).

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/init_app.h"
#include "chat_input_flow_fixture.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/tests/pixel_platform.h"
#include "loom-linux/tests/reference_images.h"
#include "loom-linux/tests/sdl_events.h"
#include "testing/private_display.h"

namespace {

using namespace std::chrono_literals;
using namespace test_fixtures;
using loom_linux::platform::SdlPlatform;
using loom_linux::platform::SdlWindow;
using loom_linux::testing_gl::RgbaImage;
using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;

constexpr const char* kReferences = "app/quorvel-ai-chat/tests/data/reference";

class PixelChat {
 public:
  // `width`: the window's, when not the default one.
  explicit PixelChat(std::uint8_t variant, std::optional<float> width = std::nullopt) : width(width.value_or(900.0f)) {
    auto config = AppConfigState::load_from(home.config_path);
    if (width) {
      config.ai_chat_window_bounds = loom::platform::WindowBounds {
          loom::platform::WindowBoundsKind::Windowed, {{loom::geometry::px(0), loom::geometry::px(0)}, {loom::geometry::px(*width), loom::geometry::px(576)}}};
    }
    config.is_onboard_conversations_created = true;
    config.theme_variant = variant == 1 ? theme::ThemeVariant::ShadowUI : theme::ThemeVariant::Radicle;
    config.app_theme_mode = xstd::AppThemeMode::Light;
    config.ollama_api_url = xstd::SharedString(ollama.server.url(""));
    EXPECT_TRUE(config.save().ok());
    // Its frames are the components' of the kits' pixel suites, which
    // check every partial frame.
    auto created = loom_linux::testing_gl::make_pixel_platform(loom_linux::testing_gl::VerifyPartialFrames::No);
    if (!created.ok()) {
      ADD_FAILURE() << created.error().display_chain();
      return;
    }
    platform = *created;
    cell = loom::app::AppCell::create(platform);
    weak = loom::app::WeakApp(cell, platform->background_executor(), platform->foreground_executor());
    EXPECT_TRUE(weak.update([&](App& app) { started = quorvel_ai_chat::app::init_app(app, home.options()).value(); }).ok());
    EXPECT_TRUE(weak.update_window(started.chat_window, [&](Window& w, App&) { sdl = dynamic_cast<SdlWindow*>(w.platform_window()); })
                    .ok());
    // The model list's first refresh comes a second after the window opened
    // (the bound is against a hang, on a loaded machine).
    wait_for([&] { return has_llama(); }, 30s);
  }
  ~PixelChat() {
    if (!platform) return;
    started = {};
    platform->run([&] { platform->quit(); });
  }
  bool ok() const { return sdl != nullptr && has_llama(); }

  bool has_llama() const {
    bool found = false;
    (void)weak.update([&](App& app) {
      found = quorvel_ai_chat::app::app_state::find_provider_model(xstd::SharedString("ollama"), xstd::SharedString("llama3.2"),
                                                                   started.app_state, app)
                  .has_value();
    });
    return found;
  }
  template <class F>
  void with_state(F&& f) {
    (void)weak.update_window(started.chat_window, [&](Window& w, App& app) {
      auto root = loom::components::window_root::root_entity(w);
      auto view = loom::entity::Entity<chat::AIChatWindow>::from_any(root.read(app).content.entity());
      f(view.read(app).state_entity, app);
    });
  }
  void set_tab(std::uint8_t value) {
    with_state([&](const loom::app::Entity<chat::AIChatWindowState>& s, App& app) {
      s.read(app).ai_chat_content_tab_entity.update(app, [&](chat::AIChatContentTab& t, auto& cx) {
        t.value = value;
        cx.notify();
      });
    });
    settle();
  }
  void choose_llama() {
    with_state([&](const loom::app::Entity<chat::AIChatWindowState>& s, App& app) {
      s.read(app).transient_thread_entity.update(app, [](quorvel_ai_chat::models::thread::TransientThread& t, auto& cx) {
        t.settings.provider_id = xstd::SharedString("ollama");
        t.settings.model_id = xstd::SharedString("llama3.2");
        cx.notify();
      });
    });
    settle();
  }
  void announce_update(const char* version) {
    (void)weak.update([&](App& app) {
      started.app_state.read(app).update_state.update(app, [&](xupdate::UpdateState& s, auto& cx) {
        s.status = xupdate::UpdateStatus::updated(xupdate::SemanticVersion::parse(version).value());
        cx.notify();
      });
    });
    settle(40);  // the toast's entrance
  }
  std::uint8_t tab() {
    std::uint8_t out = 0;
    with_state([&](const loom::app::Entity<chat::AIChatWindowState>& s, App& app) { out = s.read(app).ai_chat_content_tab_entity.read(app).value; });
    return out;
  }

  // Frames for half a second of real time: every motion at rest.
  void settle(int rounds = 25) {
    for (int i = 0; i < rounds; ++i) {
      frames(1);
      std::this_thread::sleep_for(20ms);
    }
  }
  void wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) settle(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform->pump_pending();
      if (sdl) sdl->request_frame(true);
    }
  }
  std::optional<Bounds> named(const std::string& name) {
    std::optional<Bounds> out;
    (void)weak.update_window(started.chat_window, [&](Window& w, App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }
  void click(const std::string& name) {
    auto b = named(name);
    ASSERT_TRUE(b) << name;
    const int x = int(b->origin.x.value + b->size.width.value / 2), y = int(b->origin.y.value + b->size.height.value / 2);
    loom_linux::testing_gl::send_click(*platform, *sdl, x, y);
    settle(5);
  }
  // The pointer away in a corner where nothing reacts to it.
  void park_pointer() {
    loom_linux::testing_gl::send_pointer_move(*platform, *sdl, int(width) - 1, 575);
    settle();
  }
  // No focused input, so no caret: its blink follows the clock. A caret
  // shown when the focus goes stays drawn until the blink's next step (at
  // most half a second) hides it, so this waits a second.
  void blur() {
    (void)weak.update_window(started.chat_window, [](Window& w, App&) { w.blur(); });
    settle(50);
  }
  void type(const char* text) {
    loom_linux::testing_gl::send_text_input(*platform, *sdl, text);
    settle(3);
  }
  void key(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    loom_linux::testing_gl::send_key(*platform, *sdl, scancode, mod);
    settle(3);
  }
  // The part of the frame inside `b`, grown by `margin`, within the frame.
  RgbaImage cut(Bounds b, int margin = 8) {
    frames(1);
    const auto* target = sdl->renderer().renderer().frame_target();
    RgbaImage out;
    if (!target) return out;
    const auto all = target->read_pixels();
    const int width = int(target->size().width);
    const int height = int(target->size().height);
    const int x0 = std::max(0, int(b.origin.x.value) - margin), y0 = std::max(0, int(b.origin.y.value) - margin);
    const int x1 = std::min(width, int(b.origin.x.value + b.size.width.value) + margin);
    const int y1 = std::min(height, int(b.origin.y.value + b.size.height.value) + margin);
    out.width = std::uint32_t(x1 - x0);
    out.height = std::uint32_t(y1 - y0);
    for (int y = y0; y < y1; ++y)
      out.pixels.insert(out.pixels.end(), all.begin() + (std::ptrdiff_t(y) * width + x0) * 4,
                        all.begin() + (std::ptrdiff_t(y) * width + x1) * 4);
    return out;
  }

  float width;
  LoopbackOllama ollama;
  Home home;
  quorvel_ai_chat::app::Started started;

 private:
  std::shared_ptr<SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  loom::app::WeakApp weak;
  SdlWindow* sdl {nullptr};
};

std::string kit_name(std::uint8_t variant) { return variant == 1 ? "_shadow_ui" : "_radicle"; }

void expect_shot(const std::string& name, std::uint8_t variant, const RgbaImage& image) {
  loom_linux::testing_gl::expect_matches_reference_in(kReferences, name + kit_name(variant), image);
}

class ChatInputPixels : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ChatInputPixels, TheCardThePickerTheBandAndTheColumn) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const std::uint8_t variant = GetParam();
  {
    PixelChat w(variant);
    ASSERT_TRUE(w.ok()) << int(variant);
    w.set_tab(1);
    w.park_pointer();
    expect_shot("new_conversation_card_no_model", variant, w.cut(*w.named("new_conversation_box")));
    w.choose_llama();
    w.park_pointer();
    expect_shot("new_conversation_card_one_row", variant, w.cut(*w.named("new_conversation_box")));
    w.click("message_text_area");
    w.type("First line");
    w.key(SDL_SCANCODE_RETURN, KMOD_LSHIFT);
    w.type("Second line");
    w.key(SDL_SCANCODE_RETURN, KMOD_LSHIFT);
    w.type("Third line");
    w.park_pointer();
    w.blur();
    expect_shot("new_conversation_card_three_rows", variant, w.cut(*w.named("new_conversation_box")));
    w.click("model_select_trigger");
    w.type("lla");
    w.park_pointer();
    w.blur();
    const auto trigger = *w.named("model_select_trigger");
    const Bounds around {{loom::geometry::px(trigger.origin.x.value - 20), loom::geometry::px(trigger.origin.y.value - 340)},
                         {loom::geometry::px(420), loom::geometry::px(340 + trigger.size.height.value + 20)}};
    expect_shot("model_picker_open", variant, w.cut(around, 0));
    // The trigger again closes the picker; the box takes the focus back.
    w.click("model_select_trigger");
    ASSERT_FALSE(w.named("model_row_0")) << int(variant);
    w.click("message_text_area");
    w.key(SDL_SCANCODE_RETURN);
    w.wait_for([&] { return w.tab() == 2; }, 30s);
    ASSERT_EQ(w.tab(), 2) << int(variant);
    w.settle(60);  // the band's entrance, 0.75 s
    w.park_pointer();
    w.blur();
    ASSERT_TRUE(w.named("input_band"));
    expect_shot("input_band", variant, w.cut(*w.named("input_band"), 0));
    w.click("layout_toggle_button");
    w.park_pointer();
    w.blur();
    ASSERT_TRUE(w.named("vertical_input"));
    expect_shot("vertical_input", variant, w.cut(*w.named("vertical_input"), 0));
  }
}

// At the window's least width beside the sidebar: the whole card, its
// send button inside its border.
TEST_P(ChatInputPixels, TheCardAndTheBandAtTheLeastWindowWidth) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const std::uint8_t variant = GetParam();
  PixelChat w(variant, 800.0f);
  ASSERT_TRUE(w.ok()) << int(variant);
  // The named box ends inside the window; its shot.
  auto inside = [&](const char* name, const char* shot, int margin) {
    const auto b = w.named(name);
    ASSERT_TRUE(b) << name;
    EXPECT_LE(b->origin.x.value + b->size.width.value, 800) << name;
    expect_shot(shot, variant, w.cut(*b, margin));
  };
  w.set_tab(1);
  w.choose_llama();
  w.park_pointer();
  inside("new_conversation_box", "new_conversation_card_least_width", 8);
  w.click("message_text_area");
  w.type("Hi");
  w.key(SDL_SCANCODE_RETURN);
  w.wait_for([&] { return w.tab() == 2; }, 30s);
  ASSERT_EQ(w.tab(), 2) << int(variant);
  w.settle(60);
  w.park_pointer();
  w.blur();
  inside("input_band", "input_band_least_width", 0);
}

TEST_P(ChatInputPixels, TheToastOfAnInstalledUpdateOverTheWelcome) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const std::uint8_t variant = GetParam();
  PixelChat w(variant);
  ASSERT_TRUE(w.ok()) << int(variant);
  w.announce_update("0.16.0");
  w.park_pointer();
  const auto toast = w.named("update_toast");
  ASSERT_TRUE(toast) << int(variant);
  expect_shot("update_toast", variant, w.cut(*toast, 16));
}

INSTANTIATE_TEST_SUITE_P(Kits, ChatInputPixels, ::testing::Values(std::uint8_t {0}, std::uint8_t {1}),
                         [](const auto& info) { return std::string(info.param == 1 ? "ShadowUi" : "Radicle"); });

}  // namespace
