#pragma once
// read_api_key: loads a provider's API key from the Keychain global into
// the provider entity. The entry's target is the provider's current base
// URL, "#" and the keychain's service name; the credential store is read on
// the background executor. When an entry exists the provider is leased, its
// key set (or cleared when the stored bytes are not UTF-8; Ollama keeps no
// key) and notified. A missing entry or a failed read changes nothing.
// The key never reaches a log line.
//
//   app.foreground_executor().spawn(read_api_key(app.to_async(), provider)).detach();

#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "scheduler/task.h"

namespace quorvel_ui::xkeychain {

inline constexpr std::string_view kReadApiKeyTarget = "quorvel_ui::xkeychain::read_api_key";

scheduler::Task<void> read_api_key(loom::app::AsyncApp app, loom::app::Entity<ai::provider::Provider> provider);

}  // namespace quorvel_ui::xkeychain
