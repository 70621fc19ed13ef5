#pragma once
// create_api_key: writes a provider's key to the Keychain global under the
// target made of the base URL, "#" and the keychain's service name, with
// the user name "Bearer" and the key's bytes as the secret (an empty key
// is an empty secret); an entry of that target is replaced. The credential
// store is written on the background executor. Fails with "app was
// released" when the application is gone, or with the store's error. The
// key never reaches a log line.
//
//   TRY(co_await create_api_key(app.to_async(), provider.api_url(), key));

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xkeychain {

inline constexpr std::string_view kCreateApiKeyTarget = "quorvel_ui::xkeychain::create_api_key";
inline constexpr std::string_view kApiKeyUserName = "Bearer";

scheduler::Task<xstd::Result<void>> create_api_key(loom::app::AsyncApp app, xstd::SharedString api_url,
                                                   xstd::SharedString api_key);

}  // namespace quorvel_ui::xkeychain
