#pragma once
// init_app: the one-shot init routine that turns an empty application
// context into the running chat client, in a fixed order: fingerprint,
// HTTP client, application state, updater, keychain, app actions, async
// runtime, code highlighting, main database (blocking until migrated), key
// bindings and quit hooks, onboarding, menus and the chat window. A code
// block's highlight configuration is built when one first shows it.
// A settings folder that cannot be written and a database that cannot be
// opened or migrated end the routine with the text the launch failure box
// shows (nothing is opened then); other steps the program cannot do
// without stop it with fixed messages.
//
//   platform->run([&] { auto started = init_app(app); ... });

#include <filesystem>
#include <memory>
#include <optional>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "xkeychain/credential_store.h"
#include "xstd/result.h"
#include "xupdate/update_manager.h"

namespace quorvel_ai_chat::app {

struct InitOptions {
  // The data folder ("quorvel-ai-chat" in the data base folder by default).
  std::optional<std::filesystem::path> data_dir;
  // The settings file (in the configuration folder by default).
  std::optional<std::filesystem::path> config_path;
  // The credential store under the keychain; the Secret Service by default.
  std::shared_ptr<xkeychain::CredentialStore> credential_store;
  bool read_github_token_from_environment { true };
  // Where the updater looks; the build's own (no release service unless it
  // names one) by default.
  std::optional<xupdate::UpdateSettings> update_settings;
};

// What the routine leaves for its caller.
struct Started {
  loom::app::Entity<app_state::AppState> app_state;
  loom::app::AnyWindowHandle chat_window;
};

xstd::Result<Started> init_app(loom::app::App& app, InitOptions options = {});

}  // namespace quorvel_ai_chat::app
