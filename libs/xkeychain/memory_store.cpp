/*
 * Keeps the credentials in one map and guards the map and the cut-off flag with the same mutex.
 * Write, read and delete each test the flag first, so once cut_off_pending has set it they fail
 * before they touch the map; no method clears it again.
 */
#include "xkeychain/memory_store.h"

namespace xkeychain {

xstd::Result<void> MemoryCredentialStore::write_credentials(std::string_view target, std::string_view user_name,
                                                            std::span<const std::uint8_t> secret) {
  std::lock_guard lock(m_mutex);
  if (m_cut_off) return xstd::error(std::string(kCutOff));
  m_entries.insert_or_assign(std::string(target), Entry { std::string(user_name), { secret.begin(), secret.end() } });
  return xstd::ok();
}

xstd::Result<std::optional<Entry>> MemoryCredentialStore::read_credentials(std::string_view target) {
  std::lock_guard lock(m_mutex);
  if (m_cut_off) return xstd::error(std::string(kCutOff));
  // The map's transparent comparator lets find take the view itself, without building a string.
  auto it = m_entries.find(target);
  if (it == m_entries.end()) return std::optional<Entry>();
  // Hands out a copy, so a write that comes after the lock is released does not change the
  // caller's entry.
  return std::optional<Entry>(it->second);
}

xstd::Result<void> MemoryCredentialStore::delete_credentials(std::string_view target) {
  std::lock_guard lock(m_mutex);
  if (m_cut_off) return xstd::error(std::string(kCutOff));
  auto it = m_entries.find(target);
  if (it == m_entries.end()) return xstd::error("credential not found");
  m_entries.erase(it);
  return xstd::ok();
}

void MemoryCredentialStore::cut_off_pending() {
  std::lock_guard lock(m_mutex);
  m_cut_off = true;
}

std::vector<std::string> MemoryCredentialStore::targets() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> out;
  for (const auto& [target, entry] : m_entries) out.push_back(target);
  return out;
}

}  // namespace xkeychain
