#pragma once
// read_api_key: loads a provider's API key from the Keychain global into
// the provider entity. The entry's target is the provider's current base
// URL, "#" and the keychain's service name; the credential store is read on
// the background executor. When an entry exists the provider is leased, its
// key set (or cleared when the stored bytes are not UTF-8; Ollama keeps no
// key) and notified. A missing entry changes nothing; a failed read changes
// nothing and is the task's error. The provider is held weakly: a read that
// waits on the store keeps nothing alive past the quit. The key never
// reaches a log line.
//
//   app.foreground_executor().spawn(read_api_key(app.to_async(), provider)).detach();
//   read_api_keys(app, providers, [](const xstd::Error& e, App& app) { ... tell the user once ... });

#include <vector>

#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/unique_function.h"

namespace quorvel_ui::xkeychain {

inline constexpr std::string_view kReadApiKeyTarget = "quorvel_ui::xkeychain::read_api_key";

scheduler::Task<xstd::Result<void>> read_api_key(loom::app::AsyncApp app,
                                                 loom::app::WeakEntity<ai::provider::Provider> provider);
inline scheduler::Task<xstd::Result<void>> read_api_key(loom::app::AsyncApp app,
                                                        const loom::app::Entity<ai::provider::Provider>& provider) {
  return read_api_key(std::move(app), provider.downgrade());
}

// Every provider's key, read side by side. The first read that fails calls
// `on_failure` with the store's error, once for the whole set; reads cut
// off by the quit report nothing.
using KeyFailure = xstd::UniqueFunction<void(const xstd::Error& error, loom::app::App& app)>;
void read_api_keys(loom::app::App& app, const std::vector<loom::app::Entity<ai::provider::Provider>>& providers,
                   KeyFailure on_failure);

}  // namespace quorvel_ui::xkeychain
