/*
 * Checks the platform form of the keychain against a store in memory, so no desktop service is
 * needed. The tests call the keychain and compare what it returns, and the first also asks the
 * store itself which targets it holds.
 */
#include "xkeychain/keychain.h"

#include <gtest/gtest.h>

#include "xkeychain/memory_store.h"

namespace keychain_test {

using xkeychain::Entry;
using xkeychain::Keychain;
using xkeychain::MemoryCredentialStore;

std::vector<std::uint8_t> bytes(std::string_view text) { return { text.begin(), text.end() }; }

TEST(PlatformKeychain, PassesTargetUserAndSecretToTheStore) {
  auto store = std::make_shared<MemoryCredentialStore>();
  auto keychain = Keychain::platform(store, "quorvel-ai-chat");
  EXPECT_FALSE(keychain.is_debug_file());
  EXPECT_EQ(keychain.target("https://api.openai.com"), "https://api.openai.com#quorvel-ai-chat");
  // The separator is added even when the URL already ends in one, so nothing is merged or escaped.
  EXPECT_EQ(keychain.target("https://x/#"), "https://x/##quorvel-ai-chat");

  ASSERT_TRUE(keychain.create_or_update("https://api.openai.com", "Bearer", bytes("sk-1")).ok());
  ASSERT_TRUE(keychain.create_or_update("https://api.openai.com", "Bearer", bytes("sk-2")).ok());
  // The second write replaced the first, so one target is left and the read below gives "sk-2".
  EXPECT_EQ(store->targets(), std::vector<std::string> { "https://api.openai.com#quorvel-ai-chat" });
  EXPECT_EQ(keychain.read("https://api.openai.com")->value(), (Entry { "Bearer", bytes("sk-2") }));

  // The same store under another service name sees other targets.
  auto other = Keychain::platform(store, "other-app");
  EXPECT_EQ(*other.read("https://api.openai.com"), std::nullopt);
}

TEST(PlatformKeychain, MissingEntryReadsAsNoneButDeleteFails) {
  auto keychain = Keychain::platform(std::make_shared<MemoryCredentialStore>(), "quorvel-ai-chat");
  auto entry = keychain.read("https://never.written");
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(*entry, std::nullopt);
  EXPECT_TRUE(keychain.delete_("https://never.written").is_error());

  // An empty secret is still an entry: the read must give a value with no bytes, and not none.
  ASSERT_TRUE(keychain.create_or_update("https://k", "Bearer", {}).ok());
  EXPECT_EQ(keychain.read("https://k")->value(), (Entry { "Bearer", {} }));
  ASSERT_TRUE(keychain.delete_("https://k").ok());
  EXPECT_EQ(*keychain.read("https://k"), std::nullopt);
}

}  // namespace keychain_test
