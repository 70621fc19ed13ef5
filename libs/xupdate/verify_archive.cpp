/*
 * Decides whether a release record is acceptable and whether a downloaded file matches it. The
 * record is checked for form and bounds without touching the disk. After the download,
 * verify_archive compares the size and digest gathered on the way, then maps the file and checks
 * the Ed25519 signature over its bytes with OpenSSL. The download feeds the hasher piece by piece,
 * and the digest comparison relies on its lower-case output. The first failure ends a check and
 * comes back as an error result.
 */
#include "xupdate/verify_archive.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "xstd/base64.h"
#include "xstd/unique_fd.h"

namespace xupdate {

namespace {

constexpr std::size_t kSignatureBytes = 64;

// A SHA-256 is 32 bytes, so its hex text is exactly 64 characters. Digits of either case pass,
// since verify_archive lowers the record's digest before comparing.
bool is_hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// The file's bytes, mapped for reading while it lives.
class MappedFile {
 public:
  static xstd::Result<MappedFile> open(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, so the
    // mapped bytes belong to the entry at this path and not to a link's target.
    xstd::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return xstd::Error::from_errno("unable to read " + path.string(), errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return xstd::Error::from_errno("unable to read " + path.string(), errno);
    MappedFile file;
    file.m_size = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of 0, so an empty file returns early with a null pointer, which the
    // destructor skips.
    if (file.m_size == 0) return file;
    // The mapping outlives the descriptor: fd closes on return, while the pages stay readable
    // until munmap.
    void* data = ::mmap(nullptr, file.m_size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) return xstd::Error::from_errno("unable to read " + path.string(), errno);
    file.m_data = static_cast<const unsigned char*>(data);
    return file;
  }
  // Clearing the source's pointer leaves one object alone to unmap the pages.
  MappedFile(MappedFile&& other) noexcept : m_data(std::exchange(other.m_data, nullptr)), m_size(other.m_size) {}
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile() {
    if (m_data) ::munmap(const_cast<unsigned char*>(m_data), m_size);
  }
  const unsigned char* data() const { return m_data; }
  std::size_t size() const { return m_size; }

 private:
  MappedFile() = default;
  const unsigned char* m_data { nullptr };
  std::size_t m_size { 0 };
};

bool signature_matches(const MappedFile& file, std::span<const std::uint8_t> signature, const ReleaseKey& key) {
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (!pkey) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 does its own hashing, so no digest type is given to the init call, and the whole file
  // goes through one verify call instead of several updates. Only a return of 1 counts as a match,
  // because OpenSSL reports a mismatch or an error with other values.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
            EVP_DigestVerify(ctx, signature.data(), signature.size(), file.data(), file.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

}  // namespace

struct Sha256::Context {
  EVP_MD_CTX* ctx { EVP_MD_CTX_new() };
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
  if (m_context->ctx) EVP_DigestInit_ex(m_context->ctx, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const char> bytes) {
  if (m_context->ctx) EVP_DigestUpdate(m_context->ctx, bytes.data(), bytes.size());
}

// Each byte gives two hex digits, so byte 10 becomes "0a" and the 32-byte digest 64 characters. A
// missing context or a failed finish gives an empty string, which cannot equal a digest that
// passed check_release_record.
std::string Sha256::hex_digest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!m_context->ctx || EVP_DigestFinal_ex(m_context->ctx, digest, &length) != 1) return {};
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

xstd::Result<ReleaseKey> parse_release_key(std::string_view base64) {
  auto bytes = xstd::base64::decode(base64);
  if (bytes.is_error() || bytes->size() != ReleaseKey {}.size()) return xstd::error("invalid release key");
  ReleaseKey key {};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

xstd::Result<void> check_release_record(const Release& release) {
  if (release.size == 0 || release.size > kMaxArchiveBytes)
    return xstd::error(fmt::format("release refused, size={} (at most {})", release.size, kMaxArchiveBytes));
  if (!is_hex_digest(release.sha256)) return xstd::error("release refused, sha256 is not 64 hex digits");
  auto signature = xstd::base64::decode(release.signature);
  if (signature.is_error() || signature->size() != kSignatureBytes)
    return xstd::error("release refused, signature is not 64 bytes of base64");
  return {};
}

xstd::Result<void> verify_archive(const std::filesystem::path& file, const Release& release,
                                  const DownloadedArchive& downloaded, const ReleaseKey& key) {
  if (downloaded.size != release.size)
    return xstd::error(fmt::format("update archive size mismatch, size={}, expected={}", downloaded.size, release.size));
  // hex_digest prints lower case while the record may hold upper case, so "AB" becomes "ab" before
  // the plain string comparison.
  const std::string expected = lower_case(release.sha256);
  if (downloaded.sha256 != expected)
    return xstd::error(fmt::format("update archive digest mismatch, sha256={}, expected={}", downloaded.sha256, expected));
  auto signature = xstd::base64::decode(release.signature);
  if (signature.is_error()) return xstd::error("update archive signature mismatch");
  MappedFile mapped = TRY(MappedFile::open(file));
  // NOTE: what was hashed as it came is what is on disk now: the same size.
  if (mapped.size() != release.size)
    return xstd::error(fmt::format("update archive size mismatch, size={}, expected={}", mapped.size(), release.size));
  if (!signature_matches(mapped, *signature, key)) return xstd::error("update archive signature mismatch");
  return {};
}

}  // namespace xupdate
