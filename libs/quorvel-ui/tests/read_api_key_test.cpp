/*
 * Checks how a stored API key gets from the credential store into a provider entity, using an
 * in-memory store and a test app context. KeyHarness puts a Keychain over that store into the app
 * as a global, adds providers whose notifications it counts, and drives one read until nothing is
 * left to run. Entries are addressed by the provider's URL followed by "#quorvel-ai-chat", so a
 * test decides what a read finds by the target it writes. The last two tests start their reads
 * themselves: one cuts off a whole set, the other stops between the start of a read and the
 * store's answer.
 */
#include "quorvel-ui/xkeychain/read_api_key.h"

#include <gtest/gtest.h>

#include "loom-testing/test_app_context.h"
#include "xkeychain/keychain.h"
#include "xkeychain/memory_store.h"
#include "xlog/xlog.h"

namespace {

using ai::provider::Provider;
using ai::provider::ProviderKind;
using loom::app::App;
using loom::app::Context;
using loom::app::Entity;

// The kind is a template parameter because Record and Provider::make are typed by it. Fields not
// set here keep the record's defaults.
template <ProviderKind K>
Provider make(std::string api_url, std::optional<xstd::SharedString> key = std::nullopt) {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(ai::provider::provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(ai::provider::provider_kind_name(K)));
  record.api_url = xstd::SharedString(std::move(api_url));
  record.api_key = std::move(key);
  return Provider::make<K>(std::move(record));
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct KeyHarness {
  // Shared with the Keychain, so a test can still write entries or cut off reads after the app has
  // been set up.
  std::shared_ptr<xkeychain::MemoryCredentialStore> store = std::make_shared<xkeychain::MemoryCredentialStore>();
  loom_testing::TestAppContext cx;
  // Counts over all the providers added, not for each one.
  int notifications { 0 };
  std::vector<loom::app::Subscription> subscriptions;

  KeyHarness() {
    cx.update([&](App& app) { app.set_global(xkeychain::Keychain::platform(store, xstd::SharedString("quorvel-ai-chat"))); });
  }
  Entity<Provider> add(Provider provider) {
    return cx.update([&](App& app) {
      auto entity = app.new_entity<Provider>([&](Context<Provider>&) { return std::move(provider); });
      // The observer captures this harness by address, so the harness must stay where it was
      // built.
      subscriptions.push_back(app.observe(entity, [this](Entity<Provider>, App&) { ++notifications; }));
      return entity;
    });
  }
  void read(const Entity<Provider>& provider) {
    cx.update([&](App& app) {
      app.foreground_executor().spawn(quorvel_ui::xkeychain::read_api_key(app.to_async(), provider)).detach();
    });
    // The spawned task is detached, so this is what carries it to its end; the key and the count
    // can be checked as soon as read() returns.
    cx.run_until_parked();
  }
  // No value means no key, which the tests keep apart from an empty key.
  std::optional<xstd::SharedString> key(const Entity<Provider>& provider) {
    return cx.update([&](App& app) { return provider.read(app).api_key(); });
  }
};

TEST(ReadApiKey, StoredKeyIsSetUnderTheUrlTargetAndNeverLogged) {
  KeyHarness h;
  ASSERT_TRUE(h.store->write_credentials("https://api.example.test#quorvel-ai-chat", "Bearer", bytes("sk-live-abcdef123")).ok());
  auto provider = h.add(make<ProviderKind::OpenAI>("https://api.example.test"));
  xlog::ScopedCapture capture;
  h.read(provider);
  ASSERT_TRUE(h.key(provider));
  EXPECT_EQ(*h.key(provider), "sk-live-abcdef123");
  EXPECT_EQ(h.notifications, 1);
  EXPECT_TRUE(capture.contains(quorvel_ui::xkeychain::kReadApiKeyTarget, "set_api_key, api_url=https://api.example.test"));
  // The log may name the URL but no part of the key, so the prefix is searched for in every
  // captured record.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("sk-live"), std::string::npos);
}

TEST(ReadApiKey, MissingEntryChangesNothingAndInvalidBytesClearTheKey) {
  KeyHarness h;
  auto missing = h.add(make<ProviderKind::GithubCopilot>("https://copilot.example", xstd::SharedString("env-token")));
  xlog::ScopedCapture capture;
  h.read(missing);
  EXPECT_EQ(*h.key(missing), "env-token");
  EXPECT_EQ(h.notifications, 0);
  for (const auto& record : capture.records()) EXPECT_NE(record.level, xlog::scale_level(xlog::Level::Error));

  // A stored entry replaces the environment's key; bytes that are no UTF-8 clear it.
  ASSERT_TRUE(h.store->write_credentials("https://copilot.example#quorvel-ai-chat", "Bearer", bytes("stored")).ok());
  h.read(missing);
  EXPECT_EQ(*h.key(missing), "stored");
  // Neither 0xff nor 0xfe can occur in UTF-8.
  ASSERT_TRUE(h.store->write_credentials("https://copilot.example#quorvel-ai-chat", "Bearer", std::vector<std::uint8_t> {0xff, 0xfe}).ok());
  h.read(missing);
  EXPECT_FALSE(h.key(missing));
  // The missing entry gave none, the replaced key one and the cleared key one: 0 + 1 + 1.
  EXPECT_EQ(h.notifications, 2);
  // An empty secret is an empty key.
  ASSERT_TRUE(h.store->write_credentials("https://copilot.example#quorvel-ai-chat", "Bearer", std::vector<std::uint8_t> {}).ok());
  h.read(missing);
  ASSERT_TRUE(h.key(missing));
  EXPECT_EQ(*h.key(missing), "");
}

TEST(ReadApiKey, OllamaKeepsNoKeyAndTheCurrentUrlAddressesTheEntry) {
  KeyHarness h;
  ASSERT_TRUE(h.store->write_credentials("http://127.0.0.1:7#quorvel-ai-chat", "Bearer", bytes("ignored")).ok());
  ASSERT_TRUE(h.store->write_credentials("http://old:1#quorvel-ai-chat", "Bearer", bytes("old-key")).ok());
  auto ollama = h.add(make<ProviderKind::Ollama>("http://127.0.0.1:7"));
  h.read(ollama);
  EXPECT_FALSE(h.key(ollama));
  // The provider is notified once although it takes no key from the entry.
  EXPECT_EQ(h.notifications, 1);
  auto lm = h.add(make<ProviderKind::LMStudio>("http://new:2"));
  h.read(lm);
  EXPECT_FALSE(h.key(lm));
}

// A store whose every read fails: the set is told once. The same reads cut
// off by the quit (through the keychain) are told never.
TEST(ReadApiKeys, TheFirstFailureIsToldOnceAndACutOffNever) {
  for (const bool quitting : {false, true}) {
    KeyHarness h;
    std::vector<Entity<Provider>> providers {h.add(make<ProviderKind::OpenAI>("https://a.example")),
                                             h.add(make<ProviderKind::Anthropic>("https://b.example")),
                                             h.add(make<ProviderKind::OpenRouter>("https://c.example"))};
    // The cut comes before the reads start, in the keychain for the quit and in the store for a
    // plain failure.
    if (quitting) h.cx.update([](App& app) { app.global<xkeychain::Keychain>().cut_off_pending(); });
    else h.store->cut_off_pending();
    std::vector<std::string> told;
    h.cx.update([&](App& app) {
      quorvel_ui::xkeychain::read_api_keys(app, providers, [&](const xstd::Error& error, App&) { told.push_back(error.display()); });
    });
    h.cx.run_until_parked();
    // Three reads fail here, yet one message at most is told.
    EXPECT_EQ(told, quitting ? std::vector<std::string> {} : std::vector<std::string> {"cut off: the program is quitting"});
    for (const auto& provider : providers) EXPECT_FALSE(h.key(provider));
  }
}

// A read holds its provider weakly: dropped while the read waits on the
// store, the provider is gone at once, and the read ends without error.
TEST(ReadApiKey, ADroppedProviderIsNotKeptAlive) {
  KeyHarness h;
  ASSERT_TRUE(h.store->write_credentials("https://api.example.test#quorvel-ai-chat", "Bearer", bytes("sk-x")).ok());
  auto provider = h.add(make<ProviderKind::OpenAI>("https://api.example.test"));
  auto weak = provider.downgrade();
  std::optional<xstd::Result<void>> result;
  // The coroutine lambda captures nothing and takes what it needs as parameters: those live in the
  // coroutine's frame, while the closure itself is gone once this statement ends.
  h.cx.update([&](App& app) {
    app.foreground_executor()
        .spawn([](loom::app::AsyncApp async, loom::app::WeakEntity<Provider> p,
                  std::optional<xstd::Result<void>>* out) -> scheduler::Task<void> {
          *out = co_await quorvel_ui::xkeychain::read_api_key(async, p);
        }(app.to_async(), weak, &result))
        .detach();
  });
  h.cx.platform().pump_messages();  // the read began and waits for the store's answer
  ASSERT_FALSE(result);
  // With the observer and then the last strong handle given up, a failing upgrade shows that the
  // waiting read holds none.
  h.subscriptions.clear();
  provider = Entity<Provider> {};
  EXPECT_FALSE(weak.upgrade());
  h.cx.run_until_parked();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok());
}

}  // namespace
