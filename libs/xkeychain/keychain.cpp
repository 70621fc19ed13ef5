/*
 * Routes each credential operation to the form chosen at construction: a platform store or a debug
 * file. Both use the same target, made from the URL and the service name, so services sharing a
 * URL keep separate entries. With the debug file, a change loads every entry, edits the map in
 * memory and rewrites the file whole, so of two overlapping changes the last rewrite wins.
 */
#include "xkeychain/keychain.h"

#include <cerrno>

#include "xkeychain/debug_keychain.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace xkeychain {

namespace {

constexpr const char* kDebugTarget = "xkeychain::debug_keychain";

// The map a writing operation starts from: empty for a missing file; a file
// that exists but cannot be read is never replaced.
xstd::Result<debug_keychain::DebugKeychainMap> map_for_writing(const std::filesystem::path& path) {
  auto map = debug_keychain::read_file(path);
  if (map.ok()) return map;
  // Only a missing file counts as empty. If a malformed or forbidden file did too, the next write
  // would replace all its entries with a single one.
  if (map.error().os_code() == ENOENT) return debug_keychain::DebugKeychainMap {};
  return std::move(map).error().with_context(
      fmt::format("refusing to overwrite the debug keychain file {}: its entries could not be read", path.string()));
}

}  // namespace

Keychain Keychain::platform(std::shared_ptr<CredentialStore> store, xstd::SharedString service_name) {
  // Stops at construction rather than at the first operation, which would dereference the null
  // pointer.
  if (!store) xstd::panic("Keychain::platform needs a credential store");
  return Keychain(Platform { std::move(store) }, std::move(service_name));
}

Keychain Keychain::debug_file(std::filesystem::path path, xstd::SharedString service_name) {
  return Keychain(DebugFile { std::move(path) }, std::move(service_name));
}

void Keychain::cut_off_pending() const {
  // Raised before the store ends its waiting calls, so a caller released by that already finds the
  // flag set. For the debug file this is the only effect.
  m_cut_off->store(true);
  if (auto* platform = std::get_if<Platform>(&m_form)) platform->store->cut_off_pending();
}

// URL "u" and service "s" give "u#s". Changing this format would make existing entries
// unreachable.
std::string Keychain::target(std::string_view url) const { return fmt::format("{}#{}", url, m_service_name); }

xstd::Result<std::optional<Entry>> Keychain::read(std::string_view url) const {
  std::string target = this->target(url);
  if (auto* platform = std::get_if<Platform>(&m_form)) return platform->store->read_credentials(target);

  const auto& file = std::get<DebugFile>(m_form);
  XLOG_DEBUG(kDebugTarget, "read, url={}", target);
  auto map = debug_keychain::read_file(file.path);
  // Any failure, malformed content included, reads as no credential; the writing operations report
  // it instead.
  if (map.is_error()) return std::optional<Entry>();
  auto it = map->find(target);
  if (it == map->end()) return std::optional<Entry>();
  return std::optional<Entry>(it->second);
}

xstd::Result<void> Keychain::create_or_update(std::string_view url, std::string_view user_name,
                                              std::span<const std::uint8_t> secret) const {
  std::string target = this->target(url);
  if (auto* platform = std::get_if<Platform>(&m_form)) return platform->store->write_credentials(target, user_name, secret);

  const auto& file = std::get<DebugFile>(m_form);
  XLOG_DEBUG(kDebugTarget, "create_or_update, url={}", target);
  auto map = TRY(map_for_writing(file.path));
  // Moves target away, so the log line that uses it has to come first.
  map.insert_or_assign(std::move(target), Entry { std::string(user_name), { secret.begin(), secret.end() } });
  return debug_keychain::write_file(file.path, map);
}

xstd::Result<void> Keychain::delete_(std::string_view url) const {
  std::string target = this->target(url);
  if (auto* platform = std::get_if<Platform>(&m_form)) return platform->store->delete_credentials(target);

  const auto& file = std::get<DebugFile>(m_form);
  XLOG_DEBUG(kDebugTarget, "delete, url={}", target);
  auto map = TRY(map_for_writing(file.path));
  // Erasing an absent target does nothing and the call still succeeds, whereas a platform store
  // treats a missing credential as an error. The file is rewritten either way, and a missing one
  // is created holding {}.
  map.erase(target);
  return debug_keychain::write_file(file.path, map);
}

}  // namespace xkeychain
