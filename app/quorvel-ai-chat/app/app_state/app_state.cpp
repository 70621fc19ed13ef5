/*
 * Builds the application's state from the settings record and keeps the two in step afterwards.
 * AppState::create loads the record, derives the themes and the provider entities from it, and
 * registers the observers last, once the start-up values are in place. From then on a notification
 * runs one of the sync functions, which copies the observed values into the record and saves the
 * whole of it. A theme mode change travels in two steps: it notifies the syntax theme state, whose
 * own observer then updates the global SyntaxManager.
 */
#include "app/app_state/app_state.h"

#include <fmt/format.h>

#include "app/app_state/provider_table.h"
#include "app/app_state/xcompute_provider_models.h"
#include "loom/app/log_error.h"
#include "syntax/syntax_manager.h"
#include "xapp/app_release.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace quorvel_ai_chat::app::app_state {

using ai::provider::ProviderKind;

namespace {

// Gives the fallback both for an absent name and for one that find_syntax_theme does not know, so
// a theme name in the file that no longer exists still yields a usable theme. The result is a
// copy.
syntax::SyntaxTheme resolve_theme(const std::optional<xstd::SharedString>& name, const syntax::SyntaxTheme& fallback) {
  if (name) {
    if (auto found = syntax::find_syntax_theme(name->view())) return *found;
  }
  return fallback;
}

// The file keeps the user's choice, while the dark flag follows the mode in effect: with
// app_theme_mode System and theme_mode Dark, is_dark becomes true and the file still says
// "SYSTEM".
void sync_theme_mode(const Entity<ThemeModeState>& theme_mode_state, const Entity<SyntaxThemeState>& syntax_theme_state,
                     const Entity<AppConfigState>& app_config_state, loom::app::App& app) {
  // Both values are copied out first, so the updates of the other two entities do not run nested
  // inside this one.
  auto [mode, app_mode] = theme_mode_state.update(app, [](ThemeModeState& state, Context<ThemeModeState>&) {
    XLOG_DEBUG(kTarget, "theme_mode={}", xstd::theme_mode_fmt(state.theme_mode));
    return std::make_pair(state.theme_mode, state.app_theme_mode);
  });
  syntax_theme_state.update(app, [&](SyntaxThemeState& state, Context<SyntaxThemeState>& cx) {
    state.is_dark = mode == xstd::ThemeMode::Dark;
    // Triggers sync_syntax_theme through the observer set in create; without it the SyntaxManager
    // would keep the theme of the previous mode.
    cx.notify();
  });
  app_config_state.update(app, [&](AppConfigState& config, Context<AppConfigState>&) {
    config.app_theme_mode = app_mode;
    // A failed save is logged and the program goes on. The change stays in the record, so the next
    // successful save writes it too.
    loom::app::ok_or_log_error(config.save());
  });
}

// Saves both theme names, whichever theme is in use, so switching between light and dark loses
// neither. If a stored name was unknown at start-up, the fallback theme's name replaces it here.
void sync_syntax_theme(const Entity<SyntaxThemeState>& syntax_theme_state, const Entity<AppConfigState>& app_config_state,
                       loom::app::App& app) {
  auto [in_use, light_name, dark_name] =
      syntax_theme_state.update(app, [](SyntaxThemeState& state, Context<SyntaxThemeState>&) {
        syntax::SyntaxTheme theme = state.theme_in_use();
        XLOG_DEBUG(kTarget, "syntax_theme.name={}", theme.name.view());
        return std::make_tuple(std::move(theme), state.light_theme.name, state.dark_theme.name);
      });
  app.update_global<syntax::SyntaxManager>(
      [&](syntax::SyntaxManager& manager, loom::app::App&) { manager.theme = std::move(in_use); });
  app_config_state.update(app, [&](AppConfigState& config, Context<AppConfigState>&) {
    config.syntax_light_theme_name = light_name;
    config.syntax_dark_theme_name = dark_name;
    loom::app::ok_or_log_error(config.save());
  });
}

// The provider's current base URL into one field of the settings record.
void sync_api_url(const Entity<Provider>& provider, const Entity<AppConfigState>& app_config_state,
                  std::optional<xstd::SharedString> AppConfigState::*field, loom::app::App& app) {
  xstd::SharedString url = provider.read(app).api_url();
  app_config_state.update(app, [&](AppConfigState& config, Context<AppConfigState>&) {
    // The member pointer selects the field. The field is filled even when the URL is the
    // provider's default, so after the first notification it is no longer absent.
    config.*field = url;
    loom::app::ok_or_log_error(config.save());
  });
}

}  // namespace

AppState AppState::create(std::shared_ptr<http_client::HttpClient> client, Context<AppState>& cx,
                          AppStateOptions options) {
  loom::app::App& app = cx.app();

  // The settings file: read here and nowhere else.
  auto app_config_state = app.new_entity<AppConfigState>(
      [&](Context<AppConfigState>&) { return AppConfigState::load_from(options.config_path); });
  // A reference into the entity: what is needed further down is copied into locals, so nothing
  // holds on to the record while other entities are created and updated.
  const AppConfigState& config = app_config_state.read(app);
  const std::optional<xstd::AppThemeMode> stored_theme_mode = config.app_theme_mode;

  syntax::SyntaxTheme light_theme = resolve_theme(config.syntax_light_theme_name, syntax::default_light_syntax_theme());
  syntax::SyntaxTheme dark_theme = resolve_theme(config.syntax_dark_theme_name, syntax::default_dark_syntax_theme());
  const std::optional<xstd::SharedString> lm_studio_api_url = config.lm_studio_api_url;
  const std::optional<xstd::SharedString> ollama_api_url = config.ollama_api_url;

  auto syntax_theme_state = app.new_entity<SyntaxThemeState>([&](Context<SyntaxThemeState>&) {
    return SyntaxThemeState {
        std::move(light_theme),
        std::move(dark_theme),
        {syntax::default_light_syntax_theme().name, syntax::default_dark_syntax_theme().name},
        syntax::syntax_themes(),
        false,
    };
  });

  auto theme_mode_state = app.new_entity<ThemeModeState>([](Context<ThemeModeState>&) { return ThemeModeState {}; });
  xstd::ThemeMode effective = theme_mode_state.update(app, [&](ThemeModeState& state, Context<ThemeModeState>&) {
    // Without a stored choice the default of ThemeModeState stands.
    if (stored_theme_mode) state.app_theme_mode = *stored_theme_mode;
    XLOG_DEBUG(kTarget, "theme_mode={}", xstd::theme_mode_fmt(state.theme_mode));
    return state.theme_mode;
  });
  // Unlike sync_theme_mode this does not notify: the value comes from what was just loaded and
  // needs no saving.
  syntax_theme_state.update(app, [&](SyntaxThemeState& state, Context<SyntaxThemeState>&) {
    state.is_dark = effective == xstd::ThemeMode::Dark;
  });

  // The provider table, in creation order.
  std::optional<xstd::SharedString> github_token =
      options.read_github_token_from_environment ? github_token_from_environment() : options.github_token;
  AppState state;
  for (ProviderKind kind : provider_creation_order()) {
    auto entity = app.new_entity<Provider>(
        [&](Context<Provider>&) { return make_table_provider(kind, client, github_token); });
    // Null for kinds without a stored URL, hence the two tests below: first the pointer, then the
    // optional. For Ollama with no ollama_api_url the pointer is set but the optional is empty,
    // and the provider keeps the URL it was made with.
    const std::optional<xstd::SharedString>* stored = kind == ProviderKind::LMStudio ? &lm_studio_api_url
                                                    : kind == ProviderKind::Ollama   ? &ollama_api_url
                                                                                     : nullptr;
    if (stored && *stored) {
      entity.update(app, [&](Provider& provider, Context<Provider>&) { provider.set_api_url(**stored); });
    }
    state.provider(kind) = std::move(entity);
  }
  // Needs the loop above to have filled the slots. The list holds the same entities as the named
  // members, only in display order, so a change to a provider shows through both.
  EntityList<Provider> display;
  for (ProviderKind kind : provider_display_order()) display.push_back(state.provider(kind));
  state.providers = app.new_entity<EntityList<Provider>>([&](auto&) { return std::move(display); });
  state.prompts = app.new_entity<EntityList<models::prompt::Prompt>>([](auto&) { return EntityList<models::prompt::Prompt> {}; });
  state.provider_models = app.new_entity<EntityList<ProviderModel>>([](auto&) { return EntityList<ProviderModel> {}; });

  const xapp::AppRelease& release = xapp::build_release();
  auto version = xupdate::SemanticVersion::parse(release.version.view());
  // A malformed version is a mistake in the build, not a condition to recover from, so start-up
  // stops before the value is taken out below.
  if (version.is_error()) xstd::panic("app version should be valid");
  state.update_state = app.new_entity<xupdate::UpdateState>([&](Context<xupdate::UpdateState>&) {
    return xupdate::UpdateState {xstd::SharedString(std::string(kReleaseAppId)), xstd::SharedString("Quorvel AI Chat"),
                                 std::move(version).value(), release.channel, xupdate::UpdateStatus::idle()};
  });

  // Observers: every provider rebuilds the offered models; the theme
  // states and the two local servers write the settings file.
  for (const Entity<Provider>& provider : state.providers.read(app)) {
    // The lambda captures entity handles by value, since a reference to the local state would
    // dangle once create returns. The models are recomputed from the whole list, so it does not
    // matter which provider notified.
    state.subscriptions.push_back(app.observe(
        provider, [providers = state.providers, provider_models = state.provider_models](Entity<Provider>, loom::app::App& app) {
          xcompute_provider_models(app, providers, provider_models);
        }));
  }
  state.subscriptions.push_back(
      app.observe(theme_mode_state, [syntax_theme_state, app_config_state](Entity<ThemeModeState> observed, loom::app::App& app) {
        sync_theme_mode(observed, syntax_theme_state, app_config_state, app);
      }));
  state.subscriptions.push_back(
      app.observe(syntax_theme_state, [app_config_state](Entity<SyntaxThemeState> observed, loom::app::App& app) {
        sync_syntax_theme(observed, app_config_state, app);
      }));
  // This observer is separate from the one that rebuilds the models: one notification from a local
  // server can cause both a rebuild and a save.
  state.subscriptions.push_back(
      app.observe(state.lm_studio_provider, [app_config_state](Entity<Provider> observed, loom::app::App& app) {
        sync_api_url(observed, app_config_state, &AppConfigState::lm_studio_api_url, app);
      }));
  state.subscriptions.push_back(
      app.observe(state.ollama_provider, [app_config_state](Entity<Provider> observed, loom::app::App& app) {
        sync_api_url(observed, app_config_state, &AppConfigState::ollama_api_url, app);
      }));

  // Moved only now, because the lambdas above copy these handles; moved earlier, they would
  // capture emptied ones.
  state.syntax_theme_state = std::move(syntax_theme_state);
  state.app_config_state = std::move(app_config_state);
  state.theme_mode_state = std::move(theme_mode_state);
  (void)cx;
  return state;
}

// The switch has no default, so a compiler that checks enumerations can report a newly added kind.
// Amazon Bedrock has no slot and panics, so callers must not ask for it. The reference points into
// this AppState and lives no longer than it.
const Entity<Provider>& AppState::provider(ProviderKind kind) const {
  switch (kind) {
    case ProviderKind::OpenAI: return open_ai_provider;
    case ProviderKind::HuggingFace: return hugging_face_provider;
    case ProviderKind::Stability: return stability_provider;
    case ProviderKind::OpenRouter: return open_router_provider;
    case ProviderKind::Anthropic: return anthropic_provider;
    case ProviderKind::GoogleAI: return google_ai_provider;
    case ProviderKind::XAI: return x_ai_provider;
    case ProviderKind::LMStudio: return lm_studio_provider;
    case ProviderKind::Vercel: return vercel_provider;
    case ProviderKind::GithubCopilot: return github_copilot_provider;
    case ProviderKind::Ollama: return ollama_provider;
    case ProviderKind::KlingAI: return kling_ai_provider;
    case ProviderKind::DeepSeek: return deep_seek_provider;
    case ProviderKind::Replicate: return replicate_provider;
    case ProviderKind::AmazonBedrock: break;
  }
  xstd::panic("Amazon Bedrock is not in the provider table");
}

// The pointers do not own the models; a caller that keeps one for later should copy it, as
// find_provider_model does.
std::vector<const ProviderModel*> read_provider_models(loom::app::App& app,
                                                       const Entity<EntityList<ProviderModel>>& provider_models) {
  return loom::app::read_entity_list(app, provider_models);
}

// Both ids must match, because two providers may offer the same model id: with entries (a, m) and
// (b, m), asking for b and m passes over the first and returns the second. Of equal entries the
// first in list order wins.
std::optional<ProviderModel> find_provider_model(const std::optional<xstd::SharedString>& provider_id,
                                                 const std::optional<xstd::SharedString>& model_id,
                                                 const Entity<AppState>& app_state, loom::app::App& app) {
  // An unset selection is an ordinary case and gives none without reading the list.
  if (!provider_id || !model_id) return std::nullopt;
  for (const ProviderModel* model : read_provider_models(app, app_state.read(app).provider_models)) {
    if (model->provider_id() == *provider_id && model->model_id() == *model_id) return *model;
  }
  return std::nullopt;
}

}  // namespace quorvel_ai_chat::app::app_state
