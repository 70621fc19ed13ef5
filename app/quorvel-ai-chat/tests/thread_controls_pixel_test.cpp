// The thread controls drawn by the GPU renderer in a real window under
// Xvfb (Mesa's software rasteriser): the settings drawer of a saved thread
// with its values set, the new-conversation screen's drawer with every
// value absent, and the reasoning button in its five looks, in both kits
// and both modes, compared per channel with reference frames made on this
// machine and looked at.
//
// QUORVEL_UPDATE_REFERENCES=1 writes the references anew (look at them
// before they are committed).

#include <gtest/gtest.h>

#include "app/app_state/app_state.h"
#include "loom/app/entity_list.h"
#include "models/thread/thread.h"
#include "models/thread/transient_thread.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/tests/pixel_window.h"
#include "syntax/syntax_manager.h"
#include "testing/private_display.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/reasoning_button.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/edit_thread_drawer_content.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/edit_transient_thread_drawer_content.h"

namespace thread_controls_pixel_test {

using quorvel_ai_chat::app::app_state::AppState;
using quorvel_ai_chat::models::thread::Thread;
using quorvel_ai_chat::models::thread::TransientThread;
using quorvel_ui::tests::PixelWindow;
namespace et = quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread;
namespace rb = quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::reasoning_button;
namespace pop = quorvel_ui::components::popover;
using loom::app::App;
using loom::window::Window;

// References are kept per shot, kit and mode in this folder. The size applies to the two drawer
// shots; the reasoning row uses the same width with a height of its own.
constexpr const char* kReferences = "app/quorvel-ai-chat/tests/data/reference";
constexpr int kWidth = 900;
constexpr int kHeight = 780;

enum class Shot { ThreadDrawer, TransientDrawer, Reasoning };

// Builds the file name from shot, kit and mode: ThreadDrawer with variant 1 and dark gives
// "thread_drawer_shadow_ui_dark". Any variant other than 1 is named radicle. Three shots over four
// cases make twelve names, and changing a part here detaches the test from its existing
// references.
std::string reference_name(Shot s, std::uint8_t variant, bool dark) {
  const char* name = s == Shot::ThreadDrawer ? "thread_drawer" : s == Shot::TransientDrawer ? "transient_thread_drawer" : "reasoning";
  return std::string(name) + (variant == 1 ? "_shadow_ui" : "_radicle") + (dark ? "_dark" : "_light");
}

// What the shots read: the app state's model list, a saved thread with
// its values set, a thread of the new-conversation screen with none.
struct Models {
  // The handles are empty until setup() runs inside the window's app. They must be released while
  // that app is still alive, which is why release() exists.
  testing_support::TempDir dir;
  loom::app::Entity<AppState> app_state;
  loom::app::Entity<Thread> thread;
  loom::app::Entity<TransientThread> transient;

  void setup(App& app) {
    app.set_global(syntax::SyntaxManager {});
    quorvel_ai_chat::app::app_state::AppStateOptions options;
    // A config file in a fresh temporary folder, and no token from the environment: the settings
    // of the machine's user must not change the pictures.
    options.config_path = dir / "app_config.json";
    options.read_github_token_from_environment = false;
    app_state = app.new_entity<AppState>([&](loom::app::Context<AppState>& c) {
      return AppState::create(std::make_shared<http_client::NoopHttpClient>(), c, options);
    });
    // DeepSeek with a key offers its catalogue, so the thread's model is found.
    app_state.read(app).provider(ai::provider::ProviderKind::DeepSeek).update(app, [](ai::provider::Provider& p, auto& cx) {
      p.set_api_key(xstd::SharedString("sk-pixels-0123456789"));
      cx.notify();
    });
    // The thread is built in memory with no database behind it. Its provider and model must be
    // among those the app state offers, or the drawer could not show the choice.
    thread = app.new_entity<Thread>([&](auto&) {
      Thread t;
      t.row.id = 1;
      t.row.provider_id = xstd::SharedString("deep-seek");
      t.row.model_id = xstd::SharedString("deepseek-reasoner");
      t.row.reasoning_effort = xstd::SharedString("TWO");
      t.row.message_context_limit = 5;
      t.row.output_token_limit = 4096;
      t.row.system_prompt = xstd::SharedString("Answer in short sentences.\nQuote your sources.");
      // The values are floats widened to double, so 0.7f is held as about 0.69999999, not as the
      // double nearest 0.7. The same goes for the two below.
      t.row.temperature = static_cast<double>(0.7f);
      t.row.presence_penalty = static_cast<double>(-0.3f);
      t.row.top_p = static_cast<double>(0.9f);
      // The thread gets a real, though empty, message list entity, so code that reads the list has
      // one to read.
      t.message_vec_entity = app.new_entity<quorvel_ai_chat::models::thread::MessageList>([](auto&) {
        return quorvel_ai_chat::models::thread::MessageList {};
      });
      return t;
    });
    transient = app.new_entity<TransientThread>([](auto&) { return TransientThread {}; });
  }
  // Assigning empty handles drops the references. The test calls this through the window before
  // the window goes out of scope.
  void release() {
    app_state = {};
    thread = {};
    transient = {};
  }
};

// A popover whose trigger is a plain button and whose content is built on request. The flag picks
// the saved thread's drawer or the new-conversation one. The builder keeps a reference to the
// models, so they must outlive the scene.
loom::element::AnyElement drawer_scene(Models& m, bool saved) {
  auto root = pop::popover_root_new_drawer<quorvel_ui::components::drawer::DrawerContent>();
  auto opener = quorvel_ui::components::button::Button::make();
  // The name the test presses to open the drawer.
  opener.inner().bounds_name = "opener";
  root.trigger = pop::button_root_trigger<quorvel_ui::components::drawer::DrawerContent>(std::move(opener).child_str("Thread"));
  root.content_builder = pop::make_content_builder<quorvel_ui::components::drawer::DrawerContent>([&m, saved](Window&, App& app) {
    if (saved) return std::optional(et::new_edit_thread_drawer_content_entity(m.thread, std::nullopt, m.app_state, app));
    return std::optional(et::new_edit_transient_thread_drawer_content_entity(m.transient, m.app_state, app));
  });
  return loom::components::div()
      .style([](loom::style::StyleRefinement& s) { s.padding.left = loom::geometry::DefiniteLength(loom::geometry::px(16)); })
      .child(std::move(root).into_element())
      .into_element();
}

// Unsupported (an image model), then none, low, medium and high.
loom::element::AnyElement reasoning_scene(Models& m, App& app) {
  using quorvel_ai_chat::models::thread::ReasoningEffort;
  auto row = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(12));
    s.padding.left = loom::geometry::DefiniteLength(loom::geometry::px(16));
    s.padding.top = loom::geometry::DefiniteLength(loom::geometry::px(16));
  });
  const auto reasoner = std::optional(xstd::SharedString("deepseek-reasoner"));
  const auto deep_seek = std::optional(xstd::SharedString("deep-seek"));
  // An effort is passed although the model does not support one, so the shot shows that the
  // unsupported look wins over the effort.
  row.children.push_back(rb::reasoning_button(quorvel_ui::components::button::Button::make(), std::optional(xstd::SharedString("open-ai")),
                                              std::optional(xstd::SharedString("gpt-image-1")), ReasoningEffort::Two, m.app_state, app)
                             .into_element());
  for (auto effort : {ReasoningEffort::None, ReasoningEffort::One, ReasoningEffort::Two, ReasoningEffort::Three}) {
    auto b = quorvel_ui::components::button::Button::make();
    // Four like buttons stand side by side, so each gets an id made from its effort's number; with
    // a shared id they could not be told apart as elements.
    b.inner().element_id = loom::element::ElementId::named_integer(xstd::SharedString::from_static("reasoning"),
                                                                    static_cast<std::uint64_t>(effort));
    row.children.push_back(rb::reasoning_button(std::move(b), deep_seek, reasoner, effort, m.app_state, app).into_element());
  }
  return std::move(row).into_element();
}

// One kit and mode: variant 1 is Shadow UI, 0 is Radicle.
struct PixelCase {
  std::uint8_t variant;
  bool dark;
};

class ThreadControlsPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ThreadControlsPixels, EachShotMatchesItsReference) {
  // The display comes first and lasts for the whole test, since the windows below open on it.
  // Without one the test is skipped, not failed.
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const auto [variant, dark] = GetParam();
  for (const Shot shot : {Shot::ThreadDrawer, Shot::TransientDrawer, Shot::Reasoning}) {
    // Each shot gets new models and a new window, so an open drawer or a focused button cannot
    // carry over into the next picture. The models are declared outside the window's block and so
    // outlive the window, whose scene refers to them.
    Models m;
    {
      // The reasoning shot is a single row of buttons, so 120 pixels of height are enough; the
      // drawers get the full height. The models are set up through the callback, as their entities
      // need the window's app.
      PixelWindow w(variant, dark, kWidth, shot == Shot::Reasoning ? 120 : kHeight, [&](App& app) { m.setup(app); });
      ASSERT_TRUE(w.ok());
      if (shot == Shot::Reasoning) {
        w.show([&m](Window&, App& app) { return reasoning_scene(m, app); });
        w.settle();
      } else {
        w.show([&m, shot](Window&, App&) { return drawer_scene(m, shot == Shot::ThreadDrawer); });
        // The drawer is closed at first; pressing the opener runs the content builder and brings
        // it up for the picture.
        w.press("opener");
      }
      // The pixels are compared before the release, while the entities behind the scene still
      // exist.
      loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(shot, variant, dark), w.pixels());
      w.with_app([&](App&) { m.release(); });
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KitsAndModes, ThreadControlsPixels,
                         ::testing::Values(PixelCase {0, false}, PixelCase {0, true}, PixelCase {1, false}, PixelCase {1, true}),
                         [](const auto& info) {
                           // Gives readable case names such as ShadowUiDark. GoogleTest wants
                           // these unique and without spaces or punctuation, so a new kit needs a
                           // word of its own here.
                           return std::string(info.param.variant == 1 ? "ShadowUi" : "Radicle") + (info.param.dark ? "Dark" : "Light");
                         });

}  // namespace thread_controls_pixel_test
