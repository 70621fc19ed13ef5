#pragma once
// The platform credential store on the Linux desktop: the Secret Service
// (gnome-keyring, KWallet) through libsecret. Each credential is one item of
// the default collection with the attributes {target, user}; its target
// attribute is kTargetPrefix followed by the target the caller passes, so
// that all three operations address the same item.
//
//   SecretServiceStore store;
//   TRY(store.write_credentials("https://api.example#quorvel-ai-chat", "Bearer", key_bytes));
//
// Every call blocks for at most `timeout` (a locked keyring may ask the user
// to unlock it); a call that runs out is an error. No secret is logged.

#include <chrono>

#include "xkeychain/credential_store.h"

namespace xkeychain {

inline constexpr std::string_view kTargetPrefix = "loom:url=";

// kTargetPrefix followed by the target.
std::string credential_target_name(std::string_view target);

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds timeout = std::chrono::seconds(60)) : m_timeout(timeout) {}

  // Errors: "Failed to write credentials to the Secret Service: " and the
  // service's error.
  xstd::Result<void> write_credentials(std::string_view target, std::string_view user_name,
                                       std::span<const std::uint8_t> secret) override;
  // When several items share the target, the most recently changed one.
  xstd::Result<std::optional<Entry>> read_credentials(std::string_view target) override;
  // Removes every item of the target; none is the error "... : not found".
  xstd::Result<void> delete_credentials(std::string_view target) override;

 private:
  std::chrono::milliseconds m_timeout;
};

}  // namespace xkeychain
