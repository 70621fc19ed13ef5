// The chat window drawn by the GPU renderer in a real window under Xvfb
// (Mesa's software rasteriser), the whole program on the SDL platform over a
// real database file: an open conversation of two threads with their pills,
// a user's bubble under the pointer (its actions shown) and a reply with its
// actions, in both kits; and the bookmarks drawer. Compared per channel with
// reference frames made on this machine.
//
// QUORVEL_UPDATE_REFERENCES=1 writes the references anew (look at them
// before they are committed).

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "app/init_app.h"
#include "db/xinit.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/tests/reference_images.h"
#include "loom-linux/tests/sdl_events.h"
#include "loom/components/window/window_root.h"
#include "testing/private_display.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/conversation_preview_section.h"
#include "xkeychain/memory_store.h"

namespace threads_pixel_test {

using namespace std::chrono_literals;
using loom::app::App;
using loom::geometry::px;
using loom::window::Window;
using loom_linux::platform::SdlPlatform;
using loom_linux::platform::SdlWindow;
using loom_linux::testing_gl::RgbaImage;
namespace chat = quorvel_ai_chat::windows::ai_chat_window;

constexpr const char* kReferences = "app/quorvel-ai-chat/tests/data/reference";
constexpr int kWidth = 1100;
constexpr int kHeight = 640;
// Has to stay equal to the id that seed() writes into its SQL text.
constexpr std::int64_t kConversation = 7;

void seed(xdb::sqlite::Pool& pool) {
  // The content column holds JSON, so the doubled backslashes leave \n escapes in the stored text,
  // which become line breaks only when the JSON is read.
  const char* reply =
      "\"## A short answer\\n\\nThe picture shows **three** things:\\n\\n- a red kite\\n- a beach\\n- two people\\n\\n"
      "```python\\nprint('kite')\\n```\"";
  (void)pool.run_blocking([&](xdb::sqlite::Connection& c) -> xstd::Result<void> {
    using xdb::sqlite::Sql;
    using xdb::sqlite::Statement;
    using xdb::sqlite::Value;
    // Ids are written out instead of generated, because the tests look up names made from them,
    // such as message_700 and bookmark_701. TRY leaves the lambda at the first failing insert, so
    // the rows after it are not written.
    TRY(c.execute(Statement(Sql("INSERT INTO conversations (id, name) VALUES (7, 'Kites')"))));
    TRY(c.execute(Statement(Sql("INSERT INTO threads (id, conversation_id, provider_id, model_id) VALUES (70, 7, 'open-ai', 'no-such-model')"))));
    TRY(c.execute(Statement(Sql("INSERT INTO threads (id, conversation_id, provider_id, model_id) VALUES (71, 7, 'open-ai', 'no-such-model')"))));
    TRY(c.execute(Statement(Sql("INSERT INTO messages (id, thread_id, role, content) VALUES (700, 70, 'User', '\"What is in this picture?\"')"))));
    // The one pinned message of the seed. The constructor waits until the bookmark list is no
    // longer empty, and the drawer test looks for this row, so both depend on is_pinned being 1.
    TRY(c.execute(Statement(Sql("INSERT INTO messages (id, thread_id, role, content, is_pinned) VALUES (701, 70, 'Assistant', ?, 1)"),
                            {Value(std::string(reply))})));
    TRY(c.execute(Statement(Sql("INSERT INTO messages (id, thread_id, role, content) VALUES (710, 71, 'User', '\"What is in this picture?\"')"))));
    TRY(c.execute(Statement(Sql("INSERT INTO messages (id, thread_id, role, content) VALUES (711, 71, 'Assistant', '\"A kite on a beach.\"')"))));
    return xstd::ok();
  });
}

// Runs the whole program in its own temporary directory, opens the seeded conversation and leaves
// the window at rest. The constructor reports a failure and returns early instead of throwing, so
// a test checks ok() before it uses anything else.
class PixelProgram {
 public:
  explicit PixelProgram(std::uint8_t variant) {
    // Set before the platform is created, since Mesa reads it when it picks a driver. The two
    // loads after it try different places for the same library and ignore a miss; RTLD_NODELETE
    // keeps what was loaded mapped until the process ends.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    (void)dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    auto config = quorvel_ai_chat::app::app_config_state::AppConfigState::load_from(home / "config" / "app_config.json");
    config.is_onboard_conversations_created = true;
    // Fixes the size of the window, and with it the size of the picture that is compared.
    config.ai_chat_window_bounds = loom::platform::WindowBounds {loom::platform::WindowBoundsKind::Windowed,
                                                                 {{px(0), px(0)}, {px(kWidth), px(kHeight)}}};
    config.theme_variant = variant == 1 ? quorvel_ai_chat::app::app_config_state::ThemeVariant::ShadowUI
                                        : quorvel_ai_chat::app::app_config_state::ThemeVariant::Radicle;
    // The directory has to exist before the save, and the save has to come before init_app, which
    // is given the same path.
    std::filesystem::create_directories(home / "config");
    EXPECT_TRUE(config.save().ok());
    {
      // The inner block drops this pool before the program opens the database in the same
      // directory.
      auto pool = quorvel_ai_chat::db::xinit(home / "share").pool;
      seed(pool);
    }
    loom_linux::platform::SdlPlatformOptions options;
    options.frame_interval = std::chrono::milliseconds(0);
    options.use_portal = false;
    options.pool_threads = 1;
    // At scale 1 a layout pixel is an image pixel, so bounds can be used directly as pointer
    // coordinates.
    options.scale_override = 1.0f;
    auto created = SdlPlatform::create(options);
    if (!created.ok()) {
      // The platform pointer stays null on this path, which the destructor takes as nothing to
      // shut down.
      ADD_FAILURE() << created.error().display_chain();
      return;
    }
    platform = *created;
    cell = loom::app::AppCell::create(platform);
    weak = loom::app::WeakApp(cell, platform->background_executor(), platform->foreground_executor());
    quorvel_ai_chat::app::InitOptions init;
    init.data_dir = home / "share";
    init.config_path = home / "config" / "app_config.json";
    // Credentials stay in memory and no token is read from the environment, so the pictures do not
    // depend on the account that runs the test.
    init.credential_store = std::make_shared<xkeychain::MemoryCredentialStore>();
    init.read_github_token_from_environment = false;
    EXPECT_TRUE(weak.update([&](App& app) { started = quorvel_ai_chat::app::init_app(app, init).value(); }).ok());
    EXPECT_TRUE(weak.update_window(started.chat_window, [&](Window& w, App& a) {
                      auto root = loom::components::window_root::root_entity(w);
                      state = loom::entity::Entity<chat::AIChatWindow>::from_any(root.read(a).content.entity()).read(a).state_entity;
                      // The cast gives null when the window is not an SdlWindow, and ok() is then
                      // false.
                      chat_sdl = dynamic_cast<SdlWindow*>(w.platform_window());
                    }).ok());
    // The readers of the start fill the lists.
    if (!until([&] { return !weak.update([&](App& app) { return state.read(app).bookmarked_message_vec_entity.read(app).empty(); }).value(); })) {
      ADD_FAILURE() << "the start's readers did not fill the bookmarks";
      return;
    }
    quorvel_ai_chat::models::ConversationPreview preview;
    // The conversation is selected by a preview built here instead of a click in the sidebar, so
    // its id has to be that of the seeded row.
    preview.id = kConversation;
    preview.name = xstd::SharedString("Kites");
    (void)weak.update([&](App& app) {
      chat::xcomponents::ai_chat_sidebar::conversation_preview_section::select_conversation_preview(preview, state, app);
    });
    if (!until([&] { return weak.update([&](App& app) { return state.read(app).conversation_entity.read(app).id == kConversation; }).value(); })) {
      ADD_FAILURE() << "the conversation did not open";
      return;
    }
    view = started.chat_window;
    // Set only after every wait has succeeded, which is what lets ok() tell a complete start from
    // one that returned early. Both pointers then name the same window.
    sdl = chat_sdl;
    settle();
  }
  ~PixelProgram() {
    // The order matters: pending work settles first, then the entity handles are let go while the
    // app still exists, and last the loop is entered just to quit it.
    if (!platform) return;
    settle();
    state = {};
    started = {};
    platform->run([&] { platform->quit(); });
  }
  bool ok() const { return sdl && chat_sdl; }

  // Pumps until `done` holds; false once a generous minute has gone (a
  // count of pumps bounds nothing where a pump costs nothing).
  bool until(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + 60s;
    // The condition is asked before the clock, so one that already holds costs no pump, and what
    // the last pump finished still counts when the minute is over.
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      platform->pump_pending();
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  // The named bounds once a frame has laid them out, drawing frames while
  // it waits: a loaded machine may need more than the settling's frames.
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> drawn(loom::window::AnyWindowHandle handle, SdlWindow* window,
                                                                      const std::string& name) {
    std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> out;
    (void)until([&] {
      // The assignment inside the condition is meant: it keeps the bounds for the return. Each
      // miss asks for another frame, because named() sees only what has been rendered. If the time
      // runs out, the result is nullopt.
      if ((out = named(handle, name))) return true;
      window->request_frame(true);
      return false;
    });
    return out;
  }
  // Frames for half a second of real time: every motion at rest.
  void settle() {
    // 25 rounds of 20 ms make the half second. Pumping comes before the frame request, so that
    // queued pointer events can show in that frame. The null checks matter when the constructor
    // returned early and the destructor still settles.
    for (int i = 0; i < 25; ++i) {
      platform->pump_pending();
      if (sdl) sdl->request_frame(true);
      if (chat_sdl && chat_sdl != sdl) chat_sdl->request_frame(true);
      std::this_thread::sleep_for(20ms);
    }
  }
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> named(loom::window::AnyWindowHandle handle, const std::string& name) {
    std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> out;
    (void)weak.update_window(handle, [&](Window& w, App&) {
      // Looks once at the last rendered frame and does not wait; use drawn() where the element may
      // still be on its way.
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }
  void move(SdlWindow* window, int x, int y) { loom_linux::testing_gl::send_pointer_move(*platform, *window, x, y); }
  void click(SdlWindow* window, int x, int y) { loom_linux::testing_gl::send_click(*platform, *window, x, y); }
  RgbaImage pixels(SdlWindow* window) {
    // Asks for a frame before reading, and takes the size from the frame target instead of
    // assuming kWidth by kHeight.
    window->request_frame(true);
    RgbaImage out;
    if (const auto* target = window->renderer().renderer().frame_target()) {
      out.width = std::uint32_t(target->size().width);
      out.height = std::uint32_t(target->size().height);
      out.pixels = target->read_pixels();
    }
    return out;
  }

  // Declared first and so destroyed last: the directory outlives the platform and the app that
  // have files in it.
  testing_support::TempDir home;
  std::shared_ptr<SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  loom::app::WeakApp weak;
  quorvel_ai_chat::app::Started started;
  loom::app::Entity<chat::AIChatWindowState> state;
  loom::window::AnyWindowHandle view;
  SdlWindow* sdl {nullptr};
  SdlWindow* chat_sdl {nullptr};
};

class ThreadsPixels : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ThreadsPixels, TwoThreadsWithTheirPillsAndAHoveredBubble) {
  // Comes before the program, which needs a display to open its window, and therefore also
  // outlives it.
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const std::uint8_t variant = GetParam();
  PixelProgram p(variant);
  ASSERT_TRUE(p.ok());
  // Waits for the bubble instead of looking once, since its bounds decide where the pointer goes.
  auto bubble = p.drawn(p.view, p.sdl, "message_700");
  ASSERT_TRUE(bubble);
  // Near the bubble's lower edge: a taller reply scrolls its top under the title bar.
  p.move(p.sdl, int(bubble->origin.x.value + bubble->size.width.value - 20), int(bubble->origin.y.value + bubble->size.height.value - 12));
  // The move is only sent so far; settling pumps it and draws the frames in which the actions
  // appear.
  p.settle();
  EXPECT_TRUE(p.named(p.view, "message_700_copy")) << "the hovered bubble's actions";
  loom_linux::testing_gl::expect_matches_reference_in(kReferences, variant == 1 ? "threads_shadow_ui" : "threads_radicle",
                                                      p.pixels(p.sdl));
}

// Variant 0 is Radicle and 1 is ShadowUI, as in the constructor. The names become part of the test
// names, where gtest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kits, ThreadsPixels, ::testing::Values(std::uint8_t {0}, std::uint8_t {1}),
                         [](const auto& info) { return std::string(info.param == 1 ? "ShadowUi" : "Radicle"); });

TEST(BookmarksDrawerPixels, TheDrawerListsTheBookmarkWithItsButtons) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  PixelProgram p(0);
  ASSERT_TRUE(p.ok());
  auto button = p.named(p.started.chat_window, "bookmarks_button");
  ASSERT_TRUE(button);
  p.click(p.chat_sdl, int(button->origin.x.value + button->size.width.value / 2), int(button->origin.y.value + button->size.height.value / 2));
  // The click left the pointer on the button, so it is moved away to keep the button's hover look
  // out of the picture.
  p.move(p.chat_sdl, 2, 300);
  p.settle();
  // Stops here when the row is absent, so no picture of a drawer without its bookmark is compared
  // or written as a reference.
  ASSERT_TRUE(p.named(p.started.chat_window, "bookmark_701"));
  loom_linux::testing_gl::expect_matches_reference_in(kReferences, "bookmarks_drawer_radicle",
                                                      p.pixels(p.chat_sdl));
}

}  // namespace threads_pixel_test
