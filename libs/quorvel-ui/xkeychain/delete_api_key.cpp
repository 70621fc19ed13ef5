/*
 * Copies the Keychain global before spawning, so the background delete works on its own keychain
 * and URL and does not touch the application.
 */
#include "quorvel-ui/xkeychain/delete_api_key.h"

#include "xkeychain/keychain.h"

namespace quorvel_ui::xkeychain {

scheduler::Task<xstd::Result<void>> delete_api_key(loom::app::App& app, xstd::SharedString api_url) {
  ::xkeychain::Keychain keychain = app.global<::xkeychain::Keychain>();
  return app.background_executor().spawn([keychain = std::move(keychain), api_url]() -> scheduler::Task<xstd::Result<void>> {
    co_return keychain.delete_(api_url.view());
  });
}

}  // namespace quorvel_ui::xkeychain
