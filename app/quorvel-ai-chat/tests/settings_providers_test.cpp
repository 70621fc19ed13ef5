// The settings window's "AI Providers" tab on the real window: a form per
// provider of the table with the fields each takes; Save and Reset of keys
// against the map store, the real Secret Service of the test session and
// the debug keychain file (save, replace, reset, an empty key, a restart);
// Save's model step for LM Studio and Ollama against loopback servers
// under base URLs with and without a trailing slash or a path, a server
// that is down and a text that is no URL, the fetched list reaching the
// chat window's models.

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/app_state/provider_table.h"
#include "app/app_state/xschedule_update_models.h"
#include "settings_fixture.h"
#include "testing/db_child_process.h"
#include "testing/http_server.h"
#include "xkeychain/keychain.h"
#include "xkeychain/secret_service.h"
#include "theme/theme.h"
#include "windows/xtoaster/xtoaster.h"
#include "xlog/xlog.h"

namespace {

using namespace test_fixtures;
using ai::provider::Provider;
using ai::provider::ProviderKind;
using testing_support::HttpServer;
using testing_support::Reply;

constexpr const char* kService = "#quorvel-ai-chat";

struct ProvidersUi {
  SettingsUi s;
  ProvidersUi() {
    show();
    // The models refresh that follows the start reads each provider's
    // address when its timer ends: let it read the defaults now, or it
    // reads a test server's address later and sends a request of its own
    // among those of the Saves.
    s.chat.launch->cx.advance_clock(quorvel_ai_chat::app::app_state::kFirstModelsRefresh);
  }
  // A window tall enough for every form, on the providers' tab.
  void show() {
    s.ui().window().simulate_resize({loom::geometry::px(900), loom::geometry::px(2600)});
    EXPECT_TRUE(s.ui().click("SettingsTab-AI Providers"));
    s.ui().draw();
  }
  loom::app::Entity<Provider> provider(ProviderKind kind) {
    return s.with_app([&](App& app) { return s.app_state(app).provider(kind); });
  }
  Provider read(ProviderKind kind) {
    auto p = provider(kind);
    return s.with_app([&](App& app) { return p.read(app); });
  }
  std::string id(ProviderKind kind) { return std::string(ai::provider::provider_kind_id(kind)); }
  void replace_field(const std::string& name, const std::string& text) {
    ASSERT_TRUE(s.ui().click(name));
    s.ui().key("ctrl-a");
    s.ui().key("backspace");
    if (!text.empty()) s.ui().type(text);
  }
  // The status icon the form shows: the check in the success colour, the
  // alert in the danger colour, or nothing.
  std::string shown_status(ProviderKind kind) {
    auto box = s.ui().named("status_" + id(kind));
    if (!box) return "no status box";
    const auto [success, danger] = s.with_app([](App& app) {
      const auto& t = app.global<theme::Theme>();
      return std::pair(t.role_colors(theme::ColorRole::Success).step(10), t.role_colors(theme::ColorRole::Danger).step(10));
    });
    for (const auto& sprite : s.ui().window().last_scene().monochrome_sprites()) {
      const loom::geometry::Point<Pixels> at {Pixels(sprite.bounds.origin.x.value), Pixels(sprite.bounds.origin.y.value)};
      if (!box->contains_point(at)) continue;
      if (sprite.color == success) return "Succeeded";
      if (sprite.color == danger) return "Errored";
    }
    return "";
  }
  // Save, then the runtime's work until the form shows its outcome.
  std::string save(ProviderKind kind) {
    EXPECT_TRUE(s.ui().click("save_" + id(kind)));
    // NOTE: drawing every form of the tall window is slow under the
    // sanitizers, and the awaiting icon asks for a frame on each round: the
    // rounds in between only run the work.
    auto last_frame = std::chrono::steady_clock::now();
    EXPECT_TRUE(run_until(s.chat.launch->cx, [&] {
      if (std::chrono::steady_clock::now() - last_frame < std::chrono::milliseconds(25)) return false;
      s.ui().window().simulate_frame();
      last_frame = std::chrono::steady_clock::now();
      return !shown_status(kind).empty();
    }, std::chrono::seconds(60)));
    return shown_status(kind);
  }
  // The shown status gone three seconds later.
  void hold_passes(ProviderKind kind) {
    s.chat.launch->cx.platform().advance_clock(std::chrono::seconds(3));
    s.ui().draw();
    EXPECT_EQ(shown_status(kind), "") << "held three seconds";
  }
  std::vector<std::string> offered_model_ids(const std::string& provider_id) {
    return s.with_app([&](App& app) {
      std::vector<std::string> out;
      for (const auto* m : quorvel_ai_chat::app::app_state::read_provider_models(app, s.app_state(app).provider_models)) {
        if (m->provider_id().view() == provider_id) out.push_back(std::string(m->model_id().view()));
      }
      return out;
    });
  }
};

TEST(SettingsProviders, AFormPerProviderOfTheTableWithItsFields) {
  ProvidersUi p;
  float last_y = -1;
  for (ProviderKind kind : quorvel_ai_chat::app::app_state::provider_display_order()) {
    const std::string id = p.id(kind);
    SCOPED_TRACE(id);
    auto form = p.s.ui().named("provider_form_" + id);
    ASSERT_TRUE(form);
    EXPECT_GT(form->origin.y.value, last_y) << "in the table's order";
    last_y = form->origin.y.value;
    const bool local = kind == ProviderKind::LMStudio || kind == ProviderKind::Ollama;
    EXPECT_EQ(p.s.ui().named("api_url_field_" + id).has_value(), local);
    EXPECT_EQ(p.s.ui().named("api_key_field_" + id).has_value(), !local);
    EXPECT_TRUE(p.s.ui().named("save_" + id) && p.s.ui().named("reset_" + id));
    auto body = p.s.ui().named("provider_form_body_" + id);
    ASSERT_TRUE(body);
    EXPECT_LE(body->origin.x.value + body->size.width.value, 900.0f) << "inside the window";
  }
  // Amazon Bedrock is not in the table, so it has no form.
  EXPECT_FALSE(p.s.ui().named("provider_form_amazon-bedrock"));
}

TEST(SettingsProviders, SavingAnOllamaAddressFetchesItsModelsIntoTheChatWindowsList) {
  HttpServer server;
  const std::string tags = R"({"models":[{"name":"llama3:8b","modified_at":"x","size":1},{"name":"qwen2","modified_at":"x","size":2}]})";
  for (const char* path : {"/api/tags", "/ollama/api/tags"}) server.route("GET", path, Reply::json(tags));
  struct Case {
    const char* base_path;
    const char* requested;
  };
  const Case cases[] = {{"", "/api/tags"}, {"/", "/api/tags"}, {"/ollama", "/ollama/api/tags"}, {"/ollama/", "/ollama/api/tags"}};
  ProvidersUi p;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_path);
    const std::size_t requests = server.requests().size();
    const std::string url = server.url(c.base_path);
    p.replace_field("api_url_field_ollama", url);
    EXPECT_EQ(p.save(ProviderKind::Ollama), "Succeeded");
    ASSERT_EQ(server.requests().size(), requests + 1) << "one request per Save";
    EXPECT_EQ(server.requests().back().path, c.requested);
    EXPECT_EQ(p.read(ProviderKind::Ollama).api_url(), xstd::SharedString(url));
    EXPECT_EQ(p.offered_model_ids("ollama"), (std::vector<std::string> {"llama3:8b", "qwen2"})) << "in the chat window's list";
    ASSERT_TRUE(p.s.config().ollama_api_url);
    EXPECT_EQ(*p.s.config().ollama_api_url, xstd::SharedString(url)) << "kept in the settings file";
    EXPECT_TRUE(p.s.chat.home.store->targets().empty()) << "Ollama takes no key";
    p.hold_passes(ProviderKind::Ollama);
  }
}

TEST(SettingsProviders, LmStudioFailuresShowTheErrorAndKeepWhatWasThere) {
  HttpServer server;
  server.route("GET", "/lms/api/v0/models",
               Reply::json(R"({"object":"list","data":[{"id":"qwen-7b","object":"model","type":"llm","publisher":"p","arch":"a",)"
                           R"("compatibility_type":"gguf","quantization":"Q4","state":"loaded","max_context_length":4096}]})"));
  ProvidersUi p;
  p.replace_field("api_url_field_lm-studio", server.url("/lms/"));
  EXPECT_EQ(p.save(ProviderKind::LMStudio), "Succeeded");
  EXPECT_EQ(p.offered_model_ids("lm-studio"), std::vector<std::string> {"qwen-7b"});
  p.hold_passes(ProviderKind::LMStudio);

  // A server that is down: the URL is stored, the list stays as it was.
  int closed_port = 0;
  {
    HttpServer gone;
    closed_port = gone.port();
  }
  const std::string down = "http://127.0.0.1:" + std::to_string(closed_port);
  p.replace_field("api_url_field_lm-studio", down);
  EXPECT_EQ(p.save(ProviderKind::LMStudio), "Errored");
  EXPECT_EQ(p.read(ProviderKind::LMStudio).api_url(), xstd::SharedString(down));
  EXPECT_EQ(p.offered_model_ids("lm-studio"), std::vector<std::string> {"qwen-7b"});
  p.hold_passes(ProviderKind::LMStudio);

  // No URL at all: nothing stored, nothing requested.
  const std::size_t requests = server.requests().size();
  p.replace_field("api_url_field_lm-studio", "nowhere");
  EXPECT_EQ(p.save(ProviderKind::LMStudio), "Errored");
  EXPECT_EQ(p.read(ProviderKind::LMStudio).api_url(), xstd::SharedString(down));
  EXPECT_EQ(server.requests().size(), requests);
  p.hold_passes(ProviderKind::LMStudio);

  // Reset: the loopback default on port 1234, no key written.
  ASSERT_TRUE(p.s.ui().click("reset_lm-studio"));
  EXPECT_EQ(p.read(ProviderKind::LMStudio).api_url(), quorvel_ai_chat::app::app_state::default_api_url(ProviderKind::LMStudio));
  EXPECT_TRUE(p.s.chat.home.store->targets().empty());
}

// Save, replace, an empty key, a restart and Reset of OpenAI's key in the
// map store and in the Secret Service of the test session. The Secret
// Service is shared with other tests: the provider gets a base URL of this
// run's own.
void keys_are_saved_replaced_kept_over_a_restart_and_reset(const bool secret_service) {
  {
    ProvidersUi p;
    std::shared_ptr<xkeychain::CredentialStore> store = p.s.chat.home.store;
    std::string url = std::string(quorvel_ai_chat::app::app_state::default_api_url(ProviderKind::OpenAI).view());
    if (secret_service) {
      store = std::make_shared<xkeychain::SecretServiceStore>(std::chrono::seconds(20));
      p.s.chat.home.credential_store = store;
      url = "https://api.settings-test-" + std::to_string(::getpid()) + ".example";
      auto openai = p.provider(ProviderKind::OpenAI);
      p.s.with_app([&](App& app) {
        app.set_global(xkeychain::Keychain::platform(store, xstd::SharedString("quorvel-ai-chat")));
        openai.update(app, [&](Provider& provider, auto&) { provider.set_api_url(xstd::SharedString(url)); });
      });
    }
    auto stored = [&]() -> std::optional<std::string> {
      auto entry = store->read_credentials(url + kService);
      EXPECT_TRUE(entry.ok());
      if (!entry.ok() || !entry.value()) return std::nullopt;
      EXPECT_EQ(entry.value()->user_name, "Bearer");
      return std::string(entry.value()->secret.begin(), entry.value()->secret.end());
    };
    xlog::ScopedCapture capture;
    ASSERT_TRUE(p.s.ui().click("api_key_field_open-ai"));
    p.s.ui().type("sk-first-123456");
    EXPECT_EQ(p.save(ProviderKind::OpenAI), "Succeeded");
    EXPECT_EQ(stored(), "sk-first-123456");
    EXPECT_EQ(p.read(ProviderKind::OpenAI).api_key(), xstd::SharedString("sk-first-123456"));
    p.hold_passes(ProviderKind::OpenAI);
    p.replace_field("api_key_field_open-ai", "sk-second-654321");
    EXPECT_EQ(p.save(ProviderKind::OpenAI), "Succeeded");
    EXPECT_EQ(stored(), "sk-second-654321") << "replaced";
    p.hold_passes(ProviderKind::OpenAI);
    for (const auto& r : capture.records()) EXPECT_EQ(r.message.find("sk-second"), std::string::npos) << "a key in a log line";

    // A restart reads the key back into the provider.
    p.s.chat.m_state.reset();
    p.s.chat.launch.reset();
    p.s.chat.launch = std::make_unique<Launch>(p.s.chat.home);
    p.s.chat.launch->settle();
    if (secret_service) {
      // NOTE: the restarted table holds the default URL; the key of this
      // run's own URL is read for it as the chat window does.
      auto openai = p.provider(ProviderKind::OpenAI);
      p.s.with_app([&](App& app) {
        openai.update(app, [&](Provider& provider, auto&) { provider.set_api_url(xstd::SharedString(url)); });
        quorvel_ai_chat::windows::ai_chat_window::xread_provider_api_keys(app, p.s.chat.launch->started.app_state,
                                                                          quorvel_ai_chat::windows::xtoaster::new_toaster(app));
      });
    }
    ASSERT_TRUE(run_until(p.s.chat.launch->cx, [&] { return p.read(ProviderKind::OpenAI).api_key().has_value(); }));
    EXPECT_EQ(p.read(ProviderKind::OpenAI).api_key(), xstd::SharedString("sk-second-654321"));

    // An emptied field stores an empty key; Reset removes the entry.
    p.s.chat.draw();
    p.s.open();
    p.show();
    p.replace_field("api_key_field_open-ai", "");
    EXPECT_EQ(p.save(ProviderKind::OpenAI), "Succeeded");
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(p.read(ProviderKind::OpenAI).api_key(), xstd::SharedString(""));
    p.hold_passes(ProviderKind::OpenAI);
    ASSERT_TRUE(p.s.ui().click("reset_open-ai"));
    ASSERT_TRUE(run_until(p.s.chat.launch->cx, [&] { return !stored().has_value(); }));
    EXPECT_FALSE(p.read(ProviderKind::OpenAI).api_key());
  }
}

TEST(SettingsProviders, KeysAreSavedReplacedKeptOverARestartAndResetInTheMapStore) {
  keys_are_saved_replaced_kept_over_a_restart_and_reset(false);
}

TEST(SettingsProvidersChild, DISABLED_KeysAreSavedReplacedKeptOverARestartAndResetInTheSecretService) {
  keys_are_saved_replaced_kept_over_a_restart_and_reset(true);
}

// In a child without leak checks: GIO leaks a few bytes each time libsecret
// builds an item proxy (the keychain's own tests name that frame, which
// only slow unwinding of every allocation shows); the same steps over the
// map store above are checked for leaks.
TEST(SettingsProviders, KeysAreSavedReplacedKeptOverARestartAndResetInTheSecretService) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs the test session's bus";
  std::string asan = "ASAN_OPTIONS=detect_leaks=0";
  if (const char* options = std::getenv("ASAN_OPTIONS")) asan = std::string("ASAN_OPTIONS=") + options + ":detect_leaks=0";
  auto child = testing_support::run_child_test(
      "SettingsProvidersChild.DISABLED_KeysAreSavedReplacedKeptOverARestartAndResetInTheSecretService", {asan});
  EXPECT_TRUE(child.exited && child.exit_code == 0) << child.output;
}

TEST(SettingsProviders, TheDebugKeychainFileTakesTheKeysWhenChosen) {
  ProvidersUi p;
  const auto file = p.s.chat.home.dir / "keychain.json";
  p.s.with_app([&](App& app) { app.set_global(xkeychain::Keychain::debug_file(file, xstd::SharedString("quorvel-ai-chat"))); });
  ASSERT_TRUE(p.s.ui().click("api_key_field_deep-seek"));
  p.s.ui().type("ds-key-1");
  EXPECT_EQ(p.save(ProviderKind::DeepSeek), "Succeeded");
  ASSERT_TRUE(std::filesystem::exists(file)) << "the first write makes the file";
  auto keychain = xkeychain::Keychain::debug_file(file, xstd::SharedString("quorvel-ai-chat"));
  const std::string url(quorvel_ai_chat::app::app_state::default_api_url(ProviderKind::DeepSeek).view());
  auto entry = keychain.read(url);
  ASSERT_TRUE(entry.ok() && entry.value());
  EXPECT_EQ(std::string(entry.value()->secret.begin(), entry.value()->secret.end()), "ds-key-1");
  EXPECT_EQ(read_text(file).find("ds-key-1"), std::string::npos) << "no key in clear text";
  p.hold_passes(ProviderKind::DeepSeek);
  ASSERT_TRUE(p.s.ui().click("reset_deep-seek"));
  ASSERT_TRUE(run_until(p.s.chat.launch->cx, [&] {
    auto e = keychain.read(url);
    return e.ok() && !e.value();
  }));
  EXPECT_TRUE(p.s.chat.home.store->targets().empty()) << "the map store was not used";
}

}  // namespace
