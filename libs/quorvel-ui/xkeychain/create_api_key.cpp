#include "quorvel-ui/xkeychain/create_api_key.h"

#include <vector>

#include "xkeychain/keychain.h"
#include "xlog/xlog.h"

namespace quorvel_ui::xkeychain {

scheduler::Task<xstd::Result<void>> create_api_key(loom::app::AsyncApp app, xstd::SharedString api_url,
                                                   xstd::SharedString api_key) {
  auto started = app.update([&](loom::app::App& cx) {
    XLOG_DEBUG(kCreateApiKeyTarget, "create_api_key");
    ::xkeychain::Keychain keychain = cx.global<::xkeychain::Keychain>();
    // NOTE: the credential store may block (a D-Bus round trip); it runs
    // off the main thread on a copy of the keychain.
    return cx.background_executor().spawn(
        [keychain = std::move(keychain), api_url, api_key]() -> scheduler::Task<xstd::Result<void>> {
          const std::string_view key = api_key.view();
          const std::vector<std::uint8_t> secret(key.begin(), key.end());
          co_return keychain.create_or_update(api_url.view(), kApiKeyUserName, secret);
        });
  });
  auto task = CO_TRY(std::move(started));
  co_return co_await std::move(task);
}

}  // namespace quorvel_ui::xkeychain
