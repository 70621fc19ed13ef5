#include "testing/release_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <stdexcept>

#include "xstd/base64.h"

namespace testing_support {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

void write_tar_gz(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries) {
  archive* out = archive_write_new();
  archive_write_add_filter_gzip(out);
  archive_write_set_format_pax_restricted(out);
  if (archive_write_open_filename(out, path.c_str()) != ARCHIVE_OK) fail("unable to write " + path.string());
  for (const ArchiveEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, e.mode);
    archive_entry_set_mtime(entry, 1700000000, 0);
    switch (e.kind) {
      case ArchiveEntry::Kind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case ArchiveEntry::Kind::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
      case ArchiveEntry::Kind::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case ArchiveEntry::Kind::Hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
    }
    if (archive_write_header(out, entry) != ARCHIVE_OK) fail(std::string("archive header: ") + archive_error_string(out));
    if (e.kind == ArchiveEntry::Kind::File && !e.content.empty())
      archive_write_data(out, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(out);
  archive_write_free(out);
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

struct ReleaseKey::Key {
  EVP_PKEY* pkey { nullptr };
  ~Key() { EVP_PKEY_free(pkey); }
};

ReleaseKey::ReleaseKey() : m_key(std::make_unique<Key>()) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &m_key->pkey) != 1) fail("Ed25519 key generation");
  EVP_PKEY_CTX_free(ctx);
}

ReleaseKey::~ReleaseKey() = default;

std::string ReleaseKey::public_key_base64() const {
  std::uint8_t raw[32];
  std::size_t length = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(m_key->pkey, raw, &length) != 1) fail("Ed25519 public key");
  return xstd::base64::encode(std::span<const std::uint8_t>(raw, length));
}

std::string ReleaseKey::sign_base64(std::string_view bytes) const {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::uint8_t signature[64];
  std::size_t length = sizeof signature;
  if (!ctx || EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key->pkey) != 1 ||
      EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
    fail("Ed25519 signature");
  EVP_MD_CTX_free(ctx);
  return xstd::base64::encode(std::span<const std::uint8_t>(signature, length));
}

void ReleaseKey::write_private_pem(const std::filesystem::path& path) const {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) fail("unable to write " + path.string());
  const int written = PEM_write_PrivateKey(file, m_key->pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
  if (written != 1) fail("unable to write " + path.string());
}

}  // namespace testing_support
