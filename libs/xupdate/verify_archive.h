#pragma once
// The checks a release archive passes before anything in it is read: its
// record is well formed and within bounds before the download, and the
// downloaded file has the record's size, SHA-256 and the release key's
// Ed25519 signature (the key's public half is compiled into the build).
//
//   TRY(check_release_record(release));
//   ... download, hashing as it comes ...
//   TRY(verify_archive(file, release, downloaded, key));

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "xstd/result.h"
#include "xupdate/xrequest_release.h"

namespace xupdate {

// The largest archive the updater downloads; the program's is far smaller.
inline constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t(512) * 1024 * 1024;

using ReleaseKey = std::array<std::uint8_t, 32>;

// The release key's public half: base64 of its 32 raw bytes (as
// `openssl pkey -pubout -outform DER | tail -c 32 | base64` prints it).
xstd::Result<ReleaseKey> parse_release_key(std::string_view base64);

// What the download saw: its length and SHA-256 (lower-case hex).
struct DownloadedArchive {
  std::uint64_t size { 0 };
  std::string sha256;
};

// SHA-256 over bytes given piece by piece.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const char> bytes);
  // Lower-case hex; ends the hashing.
  std::string hex_digest();

 private:
  struct Context;
  std::unique_ptr<Context> m_context;
};

// "release refused, " and why: a size of 0 or above kMaxArchiveBytes, a
// digest that is not 64 hex digits, a signature that is not 64 bytes of
// base64.
xstd::Result<void> check_release_record(const Release& release);

// "update archive size mismatch, size=.., expected=..", "update archive
// digest mismatch, sha256=.., expected=..", "update archive signature
// mismatch": each names what differs. Reads the file to check its signature.
xstd::Result<void> verify_archive(const std::filesystem::path& file, const Release& release,
                                  const DownloadedArchive& downloaded, const ReleaseKey& key);

}  // namespace xupdate
