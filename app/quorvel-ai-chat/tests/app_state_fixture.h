#pragma once
// Test helpers: an application over the headless test platform holding an
// AppState whose settings file lies in a temporary folder.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/app_state/app_state.h"
#include "loom-testing/test_app_context.h"
#include "syntax/syntax_manager.h"
#include "testing/temp_dir.h"

namespace test_fixtures {

using loom::app::App;
using quorvel_ai_chat::app::app_state::AppState;
using quorvel_ai_chat::app::app_state::AppStateOptions;

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The permission bits of a file or folder.
inline unsigned mode_of(const std::filesystem::path& path) {
  return static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::mask);
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Runs the platform until `done` holds: work of the runtime's threads comes
// back through the queues, so the loop also waits a little between runs. The
// bound is against a hang, wide enough for a sanitized build on two loaded
// cores.
inline bool run_until(loom_testing::TestAppContext& cx, const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    cx.run_until_parked();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct AppStateHarness {
  testing_support::TempDir dir;
  std::filesystem::path config_path = dir / "app_config.json";
  loom_testing::TestAppContext cx;
  loom::app::Entity<AppState> state;

  // Builds the state over `client` (no HTTP at all by default).
  void start(std::shared_ptr<http_client::HttpClient> client = std::make_shared<http_client::NoopHttpClient>(),
             std::optional<xstd::SharedString> github_token = std::nullopt) {
    AppStateOptions options;
    options.config_path = config_path;
    options.read_github_token_from_environment = false;
    options.github_token = std::move(github_token);
    state = cx.update([&](App& app) {
      app.set_global(syntax::SyntaxManager {});
      return app.new_entity<AppState>(
          [&](loom::app::Context<AppState>& c) { return AppState::create(client, c, options); });
    });
  }
  // Inside an update only.
  const AppState& read(App& app) { return state.read(app); }
};

}  // namespace test_fixtures
