#pragma once
// A credential store held in memory, with the same rules as the platform's:
// writing replaces, reading a missing target gives none, deleting one fails.

#include <map>
#include <mutex>

#include "xkeychain/credential_store.h"

namespace xkeychain {

class MemoryCredentialStore final : public CredentialStore {
 public:
  xstd::Result<void> write_credentials(std::string_view target, std::string_view user_name,
                                       std::span<const std::uint8_t> secret) override;
  xstd::Result<std::optional<Entry>> read_credentials(std::string_view target) override;
  xstd::Result<void> delete_credentials(std::string_view target) override;
  // No call waits here; later ones are refused.
  void cut_off_pending() override;

  // The targets held, in order; for tests.
  std::vector<std::string> targets() const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, Entry, std::less<>> m_entries;
  bool m_cut_off { false };
};

}  // namespace xkeychain
