/*
 * Drives an AppState from its settings file through to what it writes back, and follows its list
 * of offered models as providers change. Cases about the state write a settings file first if they
 * need stored values, then start the harness and let the platform run until parked, since
 * notifications reach their subscribers through its queue. The state's parts are entities, so
 * reading or changing one happens inside an update of the test context. What was saved is checked
 * by loading the file again from disk. The provider table is tested on its own, without an
 * application.
 */
#include "app/app_state/app_state.h"

#include <gtest/gtest.h>

#include "app/app_state/provider_table.h"
#include "app_state_fixture.h"
#include "xlog/xlog.h"

namespace {

using namespace test_fixtures;
using ai::provider::Provider;
using ai::provider::ProviderKind;
using ai::provider::ProviderModel;
using loom::app::Context;
using loom::app::EntityList;
using loom::app::ListChangeEvent;

// The ids are copied into strings inside the update, so the result points at nothing in the
// entities once the update has ended. The list's own order is kept, and the caller compares it
// exactly.
std::vector<std::string> provider_ids(AppStateHarness& h) {
  return h.cx.update([&](App& app) {
    std::vector<std::string> ids;
    for (const Provider* p : loom::app::read_entity_list(app, h.read(app).providers)) ids.push_back(p->id().into_string());
    return ids;
  });
}

TEST(AppState, FreshStartHasFourteenProvidersDefaultsAndWritesNothing) {
  AppStateHarness h;
  // Set up ahead of start, so that lines logged during startup are caught for the check at the
  // end.
  xlog::ScopedCapture capture;
  h.start();
  // Queued work must run first; otherwise a settings write still waiting in the queue would escape
  // the check that no file exists.
  h.cx.run_until_parked();
  EXPECT_EQ(provider_ids(h), (std::vector<std::string> {"open-ai", "hugging-face", "stability", "anthropic", "google-ai",
                                                        "x-ai", "vercel", "open-router", "ollama", "lm-studio",
                                                        "github-copilot", "deep-seek", "kling-ai", "replicate"}));
  h.cx.update([&](App& app) {
    const AppState& s = h.state.read(app);
    const auto& mode = s.theme_mode_state.read(app);
    // The chosen mode and the mode in effect are separate fields: System is the choice, Light is
    // what applies.
    EXPECT_EQ(mode.app_theme_mode, xstd::AppThemeMode::System);
    EXPECT_EQ(mode.theme_mode, xstd::ThemeMode::Light);
    const auto& themes = s.syntax_theme_state.read(app);
    EXPECT_EQ(themes.light_theme.name, "macOS Classic Light");
    EXPECT_EQ(themes.dark_theme.name, "macOS Classic Dark");
    EXPECT_EQ(themes.default_theme_names, (std::vector<xstd::SharedString> {"macOS Classic Light", "macOS Classic Dark"}));
    EXPECT_FALSE(themes.is_dark);
    EXPECT_EQ(s.lm_studio_provider.read(app).api_url(), "http://localhost:1234");
    EXPECT_EQ(s.ollama_provider.read(app).api_url(), "http://localhost:11434");
    // The harness turns off reading the token from the environment, so this holds even on a
    // machine where one is set.
    EXPECT_FALSE(s.github_copilot_provider.read(app).api_key());
    for (const Provider* p : loom::app::read_entity_list(app, s.providers)) EXPECT_FALSE(p->api_key()) << p->id().view();
    EXPECT_TRUE(s.provider_models.read(app).empty());
    EXPECT_TRUE(s.prompts.read(app).empty());
    EXPECT_FALSE(s.ai_chat_window);
    const auto& update = s.update_state.read(app);
    EXPECT_EQ(update.app_id.size(), 36u);
    EXPECT_EQ(update.app_name, "Quorvel AI Chat");
    EXPECT_EQ(update.app_version.to_string(), "0.15.0");
    EXPECT_EQ(update.status, xupdate::UpdateStatus::idle());
    // An exact count: adding or dropping a subscription in AppState means changing this number
    // too.
    EXPECT_EQ(s.subscriptions.size(), 18u);
  });
  // The defaults stay in memory; a start without any change leaves no settings file behind.
  EXPECT_FALSE(std::filesystem::exists(h.config_path));
  EXPECT_TRUE(capture.contains(quorvel_ai_chat::app::app_state::kTarget, "theme_mode=Light"));
}

TEST(AppState, TheTableHoldsHelpTextsUrlsAndCatalogues) {
  using namespace quorvel_ai_chat::app::app_state;
  EXPECT_EQ(provider_creation_order().size(), 14u);
  // AmazonBedrock is a value of the enum that the display order leaves out, so code going through
  // the display order never meets it.
  for (ProviderKind kind : provider_display_order()) EXPECT_NE(kind, ProviderKind::AmazonBedrock);
  EXPECT_EQ(provider_instructions(ProviderKind::OpenAI),
            "Enter your OpenAI API key to use ChatGPT models.\n[How to get OpenAI API key](https://platform.openai.com/api-keys).");
  EXPECT_EQ(provider_instructions(ProviderKind::Ollama), "Set the URL for your custom Ollama server.");
  EXPECT_EQ(provider_instructions(ProviderKind::GithubCopilot),
            "Uses your GitHub Copilot token for AI models.\nRequires a valid GITHUB_TOKEN environment variable.");
  for (ProviderKind kind : provider_display_order()) {
    auto url = default_api_url(kind);
    // A base URL ending in a slash would give a double slash when joined with a path that begins
    // with one.
    EXPECT_FALSE(url.view().ends_with("/")) << url.view();
  }
  EXPECT_TRUE(default_api_url(ProviderKind::Stability).view().ends_with("/v2beta/stable-image"));
  EXPECT_TRUE(default_api_url(ProviderKind::GoogleAI).view().ends_with("/v1beta"));
  EXPECT_TRUE(default_api_url(ProviderKind::Replicate).view().ends_with("/v1"));
  auto client = std::make_shared<http_client::NoopHttpClient>();
  Provider open_ai = make_table_provider(ProviderKind::OpenAI, client);
  // Until a model list has been set, a provider offers exactly one entry, its placeholder.
  EXPECT_EQ(open_ai.models(), std::vector<ai::provider::ModelEntry> {open_ai.placeholder()});
  EXPECT_EQ(open_ai.http_client(), client);
  Provider copilot = make_table_provider(ProviderKind::GithubCopilot, client, xstd::SharedString(""));
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(copilot.api_key());
  EXPECT_EQ(*copilot.api_key(), "");
}

TEST(AppState, StoredValuesAreTakenAndAStoredDarkModeWaitsForTheThemeCode) {
  AppStateHarness h;
  // The closing brace is left off here and added where the text is written and compared. The mode
  // is in capitals and still read as Dark, while the light theme's name differs from a known one
  // only in case and the dark one matches no theme.
  const std::string stored =
      R"({"app_theme_mode":"DARK","syntax_light_theme_name":"macos classic light","syntax_dark_theme_name":"Gone Theme",)"
      R"("ollama_api_url":"http://192.0.2.7:9999","lm_studio_api_url":"http://127.0.0.1:5/")";
  write_text(h.config_path, stored + "}");
  h.start(std::make_shared<http_client::NoopHttpClient>(), xstd::SharedString("gh-token-123"));
  h.cx.run_until_parked();
  h.cx.update([&](App& app) {
    const AppState& s = h.state.read(app);
    EXPECT_EQ(s.theme_mode_state.read(app).app_theme_mode, xstd::AppThemeMode::Dark);
    // Loading records the choice of Dark but does not apply it: the mode in effect and the syntax
    // theme's is_dark both stay light until something changes them.
    EXPECT_EQ(s.theme_mode_state.read(app).theme_mode, xstd::ThemeMode::Light);
    EXPECT_FALSE(s.syntax_theme_state.read(app).is_dark);
    // Exact, case-sensitive names: both fall back to the defaults.
    EXPECT_EQ(s.syntax_theme_state.read(app).light_theme.name, "macOS Classic Light");
    EXPECT_EQ(s.syntax_theme_state.read(app).dark_theme.name, "macOS Classic Dark");
    EXPECT_EQ(s.ollama_provider.read(app).api_url(), "http://192.0.2.7:9999");
    // The trailing slash survives, so a stored URL is taken as written and not normalised.
    EXPECT_EQ(s.lm_studio_provider.read(app).api_url(), "http://127.0.0.1:5/");
    EXPECT_EQ(*s.github_copilot_provider.read(app).api_key(), "gh-token-123");
  });
  // Byte for byte the same file: falling back from the two unusable theme names does not write the
  // replacements to disk.
  EXPECT_EQ(read_text(h.config_path), stored + "}");
}

TEST(AppState, ThemeModeChangeWritesTheModeAndTheCodeThemesThrough) {
  AppStateHarness h;
  // A name that matches no theme is stored so that the later write can be seen to replace it.
  write_text(h.config_path, R"({"syntax_dark_theme_name":"Gone Theme"})");
  h.start();
  h.cx.update([&](App& app) {
    h.read(app).theme_mode_state.update(app, [](quorvel_ui::xtheme::ThemeModeState& m, Context<quorvel_ui::xtheme::ThemeModeState>& c) {
      // Both fields are set by hand, as nothing here derives one from the other. The notify is
      // what makes the subscribers act; without it the new values would stay unseen and nothing
      // would be saved.
      m.app_theme_mode = xstd::AppThemeMode::Dark;
      m.theme_mode = xstd::ThemeMode::Dark;
      c.notify();
    });
  });
  h.cx.run_until_parked();
  auto config = quorvel_ai_chat::app::app_config_state::AppConfigState::load_from(h.config_path);
  EXPECT_EQ(config.app_theme_mode, xstd::AppThemeMode::Dark);
  // One mode change saves both code theme names as well. The light name was absent from the file
  // and the dark one was "Gone Theme"; both now hold the names in use.
  EXPECT_EQ(config.syntax_light_theme_name->view(), "macOS Classic Light");
  EXPECT_EQ(config.syntax_dark_theme_name->view(), "macOS Classic Dark");
  // Only the theme's fields are written; a server URL nobody touched stays absent.
  EXPECT_FALSE(config.ollama_api_url);
  h.cx.update([&](App& app) {
    EXPECT_TRUE(h.read(app).syntax_theme_state.read(app).is_dark);
    // The change must reach the global SyntaxManager too, not just the entity.
    EXPECT_EQ(app.global<syntax::SyntaxManager>().theme.name, "macOS Classic Dark");
  });
}

TEST(AppState, ANotifiedLocalServerStoresItsUrlEvenWhenDefault) {
  AppStateHarness h;
  h.start();
  h.cx.update([&](App& app) {
    // No field is changed: the bare notification is enough to have the URL stored, even though it
    // equals the default.
    h.read(app).ollama_provider.update(app, [](Provider&, Context<Provider>& c) { c.notify(); });
  });
  h.cx.run_until_parked();
  auto config = quorvel_ai_chat::app::app_config_state::AppConfigState::load_from(h.config_path);
  EXPECT_EQ(config.ollama_api_url->view(), "http://localhost:11434");
  // Saving one provider's URL must not fill in the fields of the other local server or the theme.
  EXPECT_FALSE(config.lm_studio_api_url);
  EXPECT_FALSE(config.app_theme_mode);
}

TEST(AppState, AnyProviderNotificationRebuildsTheOfferedModels) {
  AppStateHarness h;
  h.start();
  // Declared before the subscription, so it is destroyed after it and the callback's reference
  // stays valid. The subscription handle is kept in a local so that it lasts through the changes
  // below.
  std::vector<ListChangeEvent<ProviderModel>> events;
  auto subscription = h.cx.update([&](App& app) {
    return app.subscribe<EntityList<ProviderModel>, ListChangeEvent<ProviderModel>>(
        h.read(app).provider_models,
        [&](loom::app::Entity<EntityList<ProviderModel>>, const ListChangeEvent<ProviderModel>& e, App&) { events.push_back(e); });
  });
  h.cx.update([&](App& app) {
    h.read(app).deep_seek_provider.update(app, [](Provider& p, Context<Provider>& c) {
      p.set_api_key(xstd::SharedString("sk-deepseek"));
      c.notify();
    });
    h.read(app).ollama_provider.update(app, [](Provider& p, Context<Provider>& c) {
      // An empty fetched list is not the same as none: it means the server offers nothing, so even
      // the placeholder goes away. LM Studio, with no list set, keeps its disabled placeholder.
      p.set_fetched_models({});
      c.notify();
    });
  });
  h.cx.run_until_parked();
  h.cx.update([&](App& app) {
    // The pointers lead into entities of the list, so they are used only within this update.
    auto models = quorvel_ai_chat::app::app_state::read_provider_models(app, h.read(app).provider_models);
    std::map<std::string, std::vector<const ProviderModel*>> by_provider;
    for (const ProviderModel* m : models) by_provider[m->provider_id().into_string()].push_back(m);
    // Ollama's empty fetched list: no entry at all.
    EXPECT_FALSE(by_provider.contains("ollama"));
    ASSERT_EQ(by_provider["deep-seek"].size(), 2u);
    for (const ProviderModel* m : by_provider["deep-seek"]) EXPECT_TRUE(m->model.is_enabled());
    ASSERT_EQ(by_provider["open-router"].size(), 1u);
    EXPECT_FALSE(by_provider["open-router"][0]->model.is_enabled());
    EXPECT_EQ(*by_provider["open-router"][0]->model.description(),
              "Provide your OpenRouter API key in settings to continue");
    ASSERT_EQ(by_provider["lm-studio"].size(), 1u);
    EXPECT_FALSE(by_provider["lm-studio"][0]->model.is_enabled());
    EXPECT_EQ(by_provider["lm-studio"][0]->model.description(), Provider(h.read(app).lm_studio_provider.read(app)).placeholder().description());
    // Fourteen providers less Ollama. Indexing the map adds a missing key, which would distort
    // this count; the keys indexed above were each found with entries, and Ollama was asked about
    // with contains.
    EXPECT_EQ(by_provider.size(), 13u);
    ASSERT_FALSE(events.empty());
    // The last rebuild: Cleared once, then every index in order.
    auto last_clear = std::find(events.rbegin(), events.rend(), ListChangeEvent<ProviderModel>::cleared());
    ASSERT_NE(last_clear, events.rend());
    std::size_t index = 0;
    // The base of a reverse iterator is the element after the one found, so the walk starts just
    // behind the last Cleared. With Cleared, Inserted 0, Cleared, Inserted 0, Inserted 1 it sees
    // only the final two, and index ends at 2.
    for (auto it = last_clear.base(); it != events.end(); ++it) EXPECT_EQ(*it, ListChangeEvent<ProviderModel>::inserted(index++));
    EXPECT_EQ(index, models.size());

    auto found = quorvel_ai_chat::app::app_state::find_provider_model(xstd::SharedString("deep-seek"),
                                                                       xstd::SharedString("deepseek-reasoner"), h.state, app);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->model_id(), "deepseek-reasoner");
    // Without a model id nothing is found, even though the provider has models on offer.
    EXPECT_FALSE(quorvel_ai_chat::app::app_state::find_provider_model(xstd::SharedString("deep-seek"), std::nullopt, h.state, app));
  });
  // Clearing the key makes that provider's models unavailable again.
  h.cx.update([&](App& app) {
    h.read(app).deep_seek_provider.update(app, [](Provider& p, Context<Provider>& c) {
      p.record().api_key.reset();
      c.notify();
    });
  });
  h.cx.run_until_parked();
  h.cx.update([&](App& app) {
    for (const ProviderModel* m : quorvel_ai_chat::app::app_state::read_provider_models(app, h.read(app).provider_models)) {
      if (m->provider_id() != "deep-seek") continue;
      EXPECT_FALSE(m->model.is_enabled());
      EXPECT_EQ(*m->model.description(), "Provide your DeepSeek API key in settings to continue");
    }
  });
}

TEST(AppStateDeathTest, ReadingTheModelListWhileItIsUpdatedStops) {
  // This style runs the test binary anew for the child instead of going on from a bare fork, in
  // which only the calling thread would survive.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        AppStateHarness h;
        h.start();
        h.cx.update([&](App& app) {
          // The same read outside the list's update works, which shows that the nesting below is
          // what stops the program.
          EXPECT_TRUE(quorvel_ai_chat::app::app_state::read_provider_models(app, h.read(app).provider_models).empty());
          h.read(app).provider_models.update(app, [&](EntityList<ProviderModel>&, Context<EntityList<ProviderModel>>&) {
            (void)quorvel_ai_chat::app::app_state::read_provider_models(app, h.read(app).provider_models);
          });
        });
      },
      "cannot read .*ProviderModel.* while it is already being updated");
}

}  // namespace
