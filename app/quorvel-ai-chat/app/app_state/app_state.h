#pragma once
// AppState: the application's central state, one entity for the life of the
// process. It owns the settings record, the theme-mode and code-theme
// states, the updater's state, the fourteen providers and the lists the
// windows fill (providers, offered models, saved prompts), and keeps the
// settings file in step with them through its observers.
//
//   auto state = app.new_entity<AppState>([&](Context<AppState>& cx) {
//     return AppState::create(http_client, cx);   // reads the settings file, builds the providers
//   });
//   auto models = read_provider_models(app, state.read(app).provider_models);
//
// Building it is the only place where the settings file is read. Nothing
// here reads the credential store: keys are loaded when the chat window opens.

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ai/provider/provider.h"
#include "ai/provider/provider_model.h"
#include "app/app_config_state/app_config_state.h"
#include "http-client/http_client.h"
#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/prompt/prompt.h"
#include "quorvel-ui/xtheme/syntax_theme_state.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "xupdate/update_state.h"

namespace quorvel_ai_chat::app::app_state {

inline constexpr std::string_view kTarget = "quorvel_ai_chat::app::app_state::app_state";
// The application's id at the release service (deployment configuration).
inline constexpr std::string_view kReleaseAppId = "5f0c3a8e-1b7d-4c2e-9a6f-3d8b2e7c4a19";

using ai::provider::Provider;
using ai::provider::ProviderModel;
using app_config_state::AppConfigState;
using loom::app::Context;
using loom::app::Entity;
using loom::app::EntityList;
using quorvel_ui::xtheme::SyntaxThemeState;
using quorvel_ui::xtheme::ThemeModeState;

struct AppStateOptions {
  // Where the settings file is read and written.
  std::filesystem::path config_path = AppConfigState::default_path();
  // GitHub Copilot's key; "GITHUB_TOKEN" by default.
  std::optional<xstd::SharedString> github_token;
  bool read_github_token_from_environment { true };
};

struct AppState {
  std::vector<loom::app::Subscription> subscriptions;
  Entity<SyntaxThemeState> syntax_theme_state;
  Entity<AppConfigState> app_config_state;
  Entity<ThemeModeState> theme_mode_state;
  Entity<xupdate::UpdateState> update_state;

  Entity<Provider> open_ai_provider;
  Entity<Provider> hugging_face_provider;
  Entity<Provider> stability_provider;
  Entity<Provider> open_router_provider;
  Entity<Provider> anthropic_provider;
  Entity<Provider> google_ai_provider;
  Entity<Provider> x_ai_provider;
  Entity<Provider> vercel_provider;
  Entity<Provider> ollama_provider;
  Entity<Provider> lm_studio_provider;
  Entity<Provider> github_copilot_provider;
  Entity<Provider> deep_seek_provider;
  Entity<Provider> kling_ai_provider;
  Entity<Provider> replicate_provider;

  // The fourteen providers in display order.
  Entity<EntityList<Provider>> providers;
  // The models offered to the user; rebuilt whenever a provider changes.
  Entity<EntityList<ProviderModel>> provider_models;
  Entity<EntityList<models::prompt::Prompt>> prompts;

  std::optional<loom::app::AnyWindowHandle> ai_chat_window;
  std::optional<loom::app::AnyWindowHandle> settings_window;

  static AppState create(std::shared_ptr<http_client::HttpClient> client, Context<AppState>& cx,
                         AppStateOptions options = {});

  // The provider field of a kind in the table; Amazon Bedrock has none.
  const Entity<Provider>& provider(ai::provider::ProviderKind kind) const;
  Entity<Provider>& provider(ai::provider::ProviderKind kind) {
    return const_cast<Entity<Provider>&>(std::as_const(*this).provider(kind));
  }
};

// The offered models, in list order; valid while the application is not
// changed. Reading while the list is being updated stops the program.
std::vector<const ProviderModel*> read_provider_models(loom::app::App& app,
                                                       const Entity<EntityList<ProviderModel>>& provider_models);

// A copy of the first offered model of that provider id and model id, or none.
std::optional<ProviderModel> find_provider_model(const std::optional<xstd::SharedString>& provider_id,
                                                         const std::optional<xstd::SharedString>& model_id,
                                                         const Entity<AppState>& app_state, loom::app::App& app);

}  // namespace quorvel_ai_chat::app::app_state
