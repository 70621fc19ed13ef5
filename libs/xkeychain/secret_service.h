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
// to unlock it); a call that runs out is an error. Without a session bus
// every call is the error "no D-Bus session bus is running" and reaches no
// library that could start one. cut_off_pending cancels the calls in
// flight. No secret is logged.

#include <chrono>
#include <memory>

#include "xkeychain/credential_store.h"

namespace xkeychain {

inline constexpr std::string_view kTargetPrefix = "loom:url=";

// kTargetPrefix followed by the target.
std::string credential_target_name(std::string_view target);

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  ~SecretServiceStore() override;

  // Errors: "Failed to write credentials to the Secret Service: " and the
  // service's error.
  xstd::Result<void> write_credentials(std::string_view target, std::string_view user_name,
                                       std::span<const std::uint8_t> secret) override;
  // When several items share the target, the most recently changed one.
  xstd::Result<std::optional<Entry>> read_credentials(std::string_view target) override;
  // Removes every item of the target; none is the error "... : not found".
  xstd::Result<void> delete_credentials(std::string_view target) override;
  void cut_off_pending() override;
  // How many calls wait on the service now.
  std::size_t calls_in_flight() const;

  // The calls in flight; a table of their cancellables.
  class Calls;

 private:
  std::chrono::milliseconds m_timeout;
  std::unique_ptr<Calls> m_calls;
};

}  // namespace xkeychain
