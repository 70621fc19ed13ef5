#pragma once
// The process-wide store for the secrets the user gives the program (the
// providers' API keys), in one of two forms:
//  - platform: every entry is a credential of the platform's store (the
//    Secret Service on Linux);
//  - debug file: every entry lives in one JSON file (see debug_keychain.h).
// An entry's target is the URL the caller passes, "#" and the service name.
//
//   auto keychain = Keychain::platform(std::make_shared<SecretServiceStore>(), "quorvel-ai-chat");
//   TRY(keychain.create_or_update(api_url, "Bearer", key_bytes));
//   auto entry = TRY(keychain.read(api_url));  // std::optional<Entry>
//
// NOTE: the operations are synchronous for now; the UI framework's tasks
// will run them. Nothing here logs a secret.

#include <atomic>
#include <filesystem>
#include <memory>
#include <variant>

#include "xkeychain/credential_store.h"
#include "xstd/shared_string.h"

namespace xkeychain {

class Keychain {
 public:
  static Keychain platform(std::shared_ptr<CredentialStore> store, xstd::SharedString service_name);
  static Keychain debug_file(std::filesystem::path path, xstd::SharedString service_name);

  // The URL, "#" and the service name.
  std::string target(std::string_view url) const;

  // Platform form: the store's answer. Debug-file form: never fails; a
  // missing or damaged file reads as an empty keychain.
  xstd::Result<std::optional<Entry>> read(std::string_view url) const;
  // Platform form: the store's answer. Debug-file form: the file is
  // rewritten whole; a file that exists but cannot be read or parsed is left
  // untouched and the operation fails, so no entry is ever lost.
  xstd::Result<void> create_or_update(std::string_view url, std::string_view user_name,
                                      std::span<const std::uint8_t> secret) const;
  // Platform form: a missing entry is an error. Debug-file form: it is not,
  // and the file is written even when nothing was removed.
  xstd::Result<void> delete_(std::string_view url) const;

  // Platform form: the store's calls in flight end and later ones are
  // refused (the program is quitting). Debug-file form: nothing waits.
  void cut_off_pending() const;
  // Whether cut_off_pending was called on this keychain or a copy.
  bool cut_off() const { return m_cut_off->load(); }

  bool is_debug_file() const { return std::holds_alternative<DebugFile>(m_form); }
  const xstd::SharedString& service_name() const { return m_service_name; }

 private:
  struct Platform {
    std::shared_ptr<CredentialStore> store;
  };
  struct DebugFile {
    std::filesystem::path path;
  };
  Keychain(std::variant<Platform, DebugFile> form, xstd::SharedString service_name)
      : m_form(std::move(form)), m_service_name(std::move(service_name)) {}

  std::variant<Platform, DebugFile> m_form;
  xstd::SharedString m_service_name;
  std::shared_ptr<std::atomic<bool>> m_cut_off { std::make_shared<std::atomic<bool>>(false) };
};

}  // namespace xkeychain
