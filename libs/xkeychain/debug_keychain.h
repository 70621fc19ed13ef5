#pragma once
// The debug keychain file: every entry in one JSON object, member name =
// target, value = [user name, [secret bytes as integers 0 to 255]]:
//
//   {"https://api.example#quorvel-ai-chat":["Bearer",[115,107]]}
//
// The file holds secrets: it is written with owner-only permissions (0600)
// and atomically (a temporary file in the same folder, then a rename), so a
// failed write never leaves a half-written or world-readable file behind.

#include <filesystem>
#include <string>
#include <unordered_map>

#include "xkeychain/credential_store.h"

namespace xkeychain::debug_keychain {

using DebugKeychainMap = std::unordered_map<std::string, Entry>;

// Reads and strictly parses the whole file. A missing file is an error whose
// os_code() is ENOENT. Error texts never quote the file's content.
xstd::Result<DebugKeychainMap> read_file(const std::filesystem::path& path);

// Serialises compactly and replaces the file whole.
xstd::Result<void> write_file(const std::filesystem::path& path, const DebugKeychainMap& map);

// The parsing and serialising steps on their own.
xstd::Result<DebugKeychainMap> parse(std::string_view text);
xstd::Result<std::string> serialise(const DebugKeychainMap& map);

}  // namespace xkeychain::debug_keychain
