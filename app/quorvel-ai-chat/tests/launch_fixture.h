#pragma once
// One start of the whole program on the test platform over a home folder
// kept between starts: the settings file, the data folder and an in-memory
// credential store; the launch waits for the start-up's readers before it
// ends.

#include <filesystem>
#include <memory>
#include <vector>

#include "app/init_app.h"
#include "app_state_fixture.h"
#include "db_fixture.h"
#include "loom-testing/test_platform.h"
#include "loom-testing/test_window.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xkeychain/memory_store.h"

namespace test_fixtures {

using quorvel_ai_chat::app::InitOptions;
using quorvel_ai_chat::app::Started;
using quorvel_ai_chat::app::app_config_state::AppConfigState;
using loom::geometry::Pixels;

// One start of the program over a home folder kept between starts: the
// data base "share" and the configuration base "config".
struct Home {
  testing_support::TempDir dir;
  std::filesystem::path data_dir = dir / "share" / "quorvel-ai-chat";
  std::filesystem::path config_path = dir / "config" / "quorvel-ai-chat" / "app_config.json";
  std::shared_ptr<xkeychain::MemoryCredentialStore> store = std::make_shared<xkeychain::MemoryCredentialStore>();
  // The updater's, when a test gives it a release service.
  std::optional<xupdate::UpdateSettings> update_settings;
  // The store the program uses in place of the in-memory one, when set.
  std::shared_ptr<xkeychain::CredentialStore> credential_store;
  Home() { std::filesystem::create_directories(config_path.parent_path()); }
  InitOptions options() const {
    InitOptions o;
    o.data_dir = data_dir;
    o.config_path = config_path;
    o.credential_store = credential_store ? credential_store : store;
    o.read_github_token_from_environment = false;
    o.update_settings = update_settings;
    return o;
  }
  std::int64_t conversations() {
    auto pool = quorvel_ai_chat::db::xinit(data_dir).pool;
    return count(pool, Statement(Sql("SELECT count(*) FROM conversations")));
  }
  // The database holds the onboarding mark: the start-up's onboarding step
  // has ended.
  bool onboarded() const {
    if (!std::filesystem::exists(quorvel_ai_chat::db::main_db::main_db_path(data_dir))) return false;
    auto pool = quorvel_ai_chat::db::xinit(data_dir).pool;
    return count(pool, Statement(Sql("SELECT count(*) FROM onboarding"))) == 1;
  }
};

struct Launch {
  loom_testing::TestAppContext cx;
  Started started;
  const Home& home;
  // The window state's two lists, told when their readers rebuilt them.
  std::shared_ptr<int> rebuilt_lists = std::make_shared<int>(0);
  std::vector<loom::app::Subscription> subscriptions;
  bool settled { false };
  // `text`: the text system the program lays its text out with; none lays
  // out no text.
  explicit Launch(const Home& h, loom::platform::WindowAppearance desktop = loom::platform::WindowAppearance::Light,
                  std::shared_ptr<loom::text::PlatformTextSystem> text = nullptr)
      : home(h) {
    if (text) cx.platform().set_text_system(std::move(text));
    cx.platform().set_system_appearance(desktop);
    cx.update([&](App& app) {
      subscriptions.push_back(app.observe_new<quorvel_ai_chat::windows::ai_chat_window::AIChatWindowState>(
          [this](quorvel_ai_chat::windows::ai_chat_window::AIChatWindowState& state, loom::window::Window*, auto& c) {
            auto count = [rebuilt = rebuilt_lists](auto, App&) { ++*rebuilt; };
            subscriptions.push_back(c.app().observe(state.conversation_preview_vec_entity, count));
            subscriptions.push_back(c.app().observe(state.bookmarked_message_vec_entity, count));
          }));
    });
    cx.platform().set_displays({std::make_shared<loom_testing::TestDisplay>(
        loom::platform::DisplayId {7}, loom::geometry::Bounds<Pixels> {{Pixels(0), Pixels(0)}, {Pixels(1920), Pixels(1080)}},
        loom::geometry::Bounds<Pixels> {{Pixels(0), Pixels(0)}, {Pixels(1920), Pixels(1040)}})});
    started = cx.update([&](App& app) { return quorvel_ai_chat::app::init_app(app, home.options()).value(); });
  }
  // NOTE: the detached readers of the start-up run on the runtime's
  // threads; they end before the test platform goes.
  void settle() {
    if (settled) return;
    settled = true;
    ASSERT_TRUE(run_until(cx, [&] {
      bool prompts = cx.update([&](App& app) { return !started.app_state.read(app).prompts.read(app).empty(); });
      return prompts && *rebuilt_lists >= 2 && home.onboarded();
    }));
  }
  ~Launch() {
    settle();
    subscriptions.clear();
    started = {};
    cx.release();
  }
  loom_testing::TestPlatformWindow& window() { return *cx.platform().window(started.chat_window); }
};

}  // namespace test_fixtures
