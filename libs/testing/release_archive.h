#pragma once
// Release archives for the updater's tests, made as a release is: a
// .tar.gz of entries given one by one (so that a test can also make the
// hostile ones, with ".." in a name or a link out of the folder) and a
// throw-away Ed25519 key that signs it.
//
//   ReleaseKey key;
//   write_tar_gz(dir / "r.tar.gz", {ArchiveEntry::file("lib/quorvel-ai-chat/0.16.0/quorvel-ai-chat", script, 0755)});
//   key.sign_base64(read_file(dir / "r.tar.gz"));

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ArchiveEntry {
  enum class Kind { File, Folder, Symlink, Hardlink };
  Kind kind { Kind::File };
  std::string name;
  // A file's bytes, or a link's target.
  std::string content;
  mode_t mode { 0644 };

  static ArchiveEntry file(std::string name, std::string content, mode_t mode = 0644) {
    return {Kind::File, std::move(name), std::move(content), mode};
  }
  static ArchiveEntry folder(std::string name) { return {Kind::Folder, std::move(name), {}, 0755}; }
  static ArchiveEntry symlink(std::string name, std::string target) {
    return {Kind::Symlink, std::move(name), std::move(target), 0777};
  }
  static ArchiveEntry hardlink(std::string name, std::string target) {
    return {Kind::Hardlink, std::move(name), std::move(target), 0644};
  }
};

// A gzip-compressed tar (pax) file of the entries, in their order; names
// are stored exactly as given.
void write_tar_gz(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries);

// The SHA-256 of the bytes, in lower-case hex.
std::string sha256_hex(std::string_view bytes);

// A fresh Ed25519 key pair, gone with the value.
class ReleaseKey {
 public:
  ReleaseKey();
  ~ReleaseKey();
  ReleaseKey(const ReleaseKey&) = delete;
  ReleaseKey& operator=(const ReleaseKey&) = delete;

  // Base64 of the public key's 32 bytes.
  std::string public_key_base64() const;
  // Base64 of the 64-byte signature of the bytes.
  std::string sign_base64(std::string_view bytes) const;
  // The private key as PEM (PKCS #8), for a signing script.
  void write_private_pem(const std::filesystem::path& path) const;

 private:
  struct Key;
  std::unique_ptr<Key> m_key;
};

}  // namespace testing_support
