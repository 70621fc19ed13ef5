#pragma once
// The credential operations of the platform: one credential per target
// name, holding a user name and a secret of arbitrary bytes.
//
// Implementations: SecretServiceStore (the desktop's Secret Service) and
// MemoryCredentialStore (a map, for tests). Operations are synchronous and
// run on the caller's thread; the UI framework wraps them in its tasks.
// When the program quits, cut_off_pending ends the calls that wait and
// refuses later ones, so that no thread outlives the quit in a store call.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xstd/result.h"

namespace xkeychain {

// Why a call cut off by cut_off_pending failed.
inline constexpr std::string_view kCutOff = "cut off: the program is quitting";

// One entry of a store. Never logged or printed: the secret is the user's.
struct Entry {
  std::string user_name;
  std::vector<std::uint8_t> secret;
  friend bool operator==(const Entry&, const Entry&) = default;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // Creates or replaces the credential of `target`.
  virtual xstd::Result<void> write_credentials(std::string_view target, std::string_view user_name,
                                               std::span<const std::uint8_t> secret) = 0;
  // None when no credential has that target.
  virtual xstd::Result<std::optional<Entry>> read_credentials(std::string_view target) = 0;
  // A missing credential is an error.
  virtual xstd::Result<void> delete_credentials(std::string_view target) = 0;
  // Ends the calls in flight with an error and refuses every later one
  // (kCutOff); any thread may call it, more than once.
  virtual void cut_off_pending() = 0;
};

}  // namespace xkeychain
