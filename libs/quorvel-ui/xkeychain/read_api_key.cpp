#include "quorvel-ui/xkeychain/read_api_key.h"

#include <optional>
#include <string>

#include "xkeychain/keychain.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace quorvel_ui::xkeychain {

scheduler::Task<void> read_api_key(loom::app::AsyncApp app, loom::app::Entity<ai::provider::Provider> provider) {
  auto started = app.update([&](loom::app::App& cx) {
    xstd::SharedString api_url = provider.read(cx).api_url();
    XLOG_DEBUG(kReadApiKeyTarget, "set_api_key, api_url={}", api_url.view());
    ::xkeychain::Keychain keychain = cx.global<::xkeychain::Keychain>();
    // NOTE: the credential store may block (a D-Bus round trip); it runs
    // off the main thread on a copy of the keychain.
    return cx.background_executor().spawn(
        [keychain = std::move(keychain), api_url]() -> scheduler::Task<xstd::Result<std::optional<::xkeychain::Entry>>> {
          co_return keychain.read(api_url.view());
        });
  });
  if (started.is_error()) co_return;
  auto entry = co_await std::move(started).value();
  if (entry.is_error() || !entry.value()) co_return;
  std::vector<std::uint8_t> secret = std::move(entry.value()->secret);
  std::string text(secret.begin(), secret.end());
  std::optional<xstd::SharedString> key;
  if (xstd::string_utf::is_valid_utf8(text)) key = xstd::SharedString(std::move(text));
  (void)app.update([&](loom::app::App& cx) {
    provider.update(cx, [&](ai::provider::Provider& p, loom::app::Context<ai::provider::Provider>& pcx) {
      if (p.kind() != ai::provider::ProviderKind::Ollama) p.record().api_key = std::move(key);
      pcx.notify();
    });
  });
}

}  // namespace quorvel_ui::xkeychain
