/*
 * Drives update_dir through the states its folder may be in (missing, filled, a link, a plain
 * file, holding a marker) and checks what survives on disk and with which mode. The last test
 * holds an archive against a release record signed with a key made for the test. The tests share
 * no state: each lays out a temporary folder of its own with write_file and reads it back after
 * the call.
 */
#include "xupdate/update_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/release_archive.h"
#include "update_fixture.h"
#include "xupdate/verify_archive.h"

namespace {

using update_fixture::read_file;
using update_fixture::write_file;

// Keeps only the permission bits, so the result compares with 0700 without the file type in it.
// stat follows links; if it fails, the zeroed info gives mode 0 beside the failed expectation.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

TEST(UpdateDir, IsClearedAndMadeAgainPrivate) {
  testing_support::TempDir dir;
  const auto update = dir / "data" / "quorvel-ai-chat" / "update";
  // None yet, nor its parents: made, private.
  EXPECT_EQ(xupdate::update_dir(update).value(), update);
  EXPECT_TRUE(std::filesystem::is_empty(update));
  EXPECT_EQ(mode_of(update), 0700u);
  // An old archive and more below, in a folder open to others: all gone.
  write_file(update / "quorvel-ai-chat-0.16.0.tar.gz", "old");
  write_file(update / "deep" / "version.txt", "0.15.1");
  ::chmod(update.c_str(), 0755);
  EXPECT_TRUE(xupdate::update_dir(update).ok());
  EXPECT_TRUE(std::filesystem::is_empty(update));
  EXPECT_EQ(mode_of(update), 0700u);
  // A link to a folder elsewhere: the link goes, not what it points at.
  write_file(dir / "elsewhere" / "keep", "mine");
  // The folder must go first: a link cannot be created over a name that exists.
  std::filesystem::remove_all(update);
  std::filesystem::create_directory_symlink(dir / "elsewhere", update);
  EXPECT_TRUE(xupdate::update_dir(update).ok());
  EXPECT_FALSE(std::filesystem::is_symlink(update));
  EXPECT_EQ(read_file(dir / "elsewhere" / "keep"), "mine");
}

TEST(UpdateDir, KeepsTheMarkerOfAnUpdateWaitingForItsSwitch) {
  testing_support::TempDir dir;
  const auto update = dir / "update";
  write_file(xupdate::waiting_update_marker(update), "0.16.0");
  write_file(update / "quorvel-ai-chat-0.17.0.tar.gz", "cut short");
  // Bears the marker's file name, but a level lower: the name alone does not save it.
  write_file(update / "deep" / "version.txt", "0.15.1");
  ::chmod(update.c_str(), 0755);
  EXPECT_TRUE(xupdate::update_dir(update).ok());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(update)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, (std::vector<std::string> {"version.txt"}));
  EXPECT_EQ(xupdate::waiting_update_version(update), "0.16.0");
  EXPECT_EQ(mode_of(update), 0700u);

  // A marker that is no plain file is no marker: it goes like the rest.
  std::filesystem::remove(xupdate::waiting_update_marker(update));
  // The target holds a version that would read well, so only being a link disqualifies the marker.
  write_file(dir / "elsewhere", "0.16.0");
  std::filesystem::create_symlink(dir / "elsewhere", xupdate::waiting_update_marker(update));
  EXPECT_TRUE(xupdate::update_dir(update).ok());
  EXPECT_TRUE(std::filesystem::is_empty(update));
  EXPECT_EQ(read_file(dir / "elsewhere"), "0.16.0");
}

TEST(UpdateDir, APlainFileNamedUpdateIsAnErrorAndStays) {
  testing_support::TempDir dir;
  write_file(dir / "update", "a user's notes");
  auto made = xupdate::update_dir(dir / "update");
  ASSERT_TRUE(made.is_error());
  EXPECT_EQ(made.error().os_code(), ENOTDIR);
  EXPECT_EQ(read_file(dir / "update"), "a user's notes");
}

TEST(VerifyArchive, ChecksSizeDigestAndSignatureAgainstTheRecord) {
  testing_support::TempDir dir;
  testing_support::ReleaseKey key;
  const std::string bytes = "an archive's bytes";
  write_file(dir / "a.tar.gz", bytes);
  xupdate::Release release {xupdate::SemanticVersion::parse("0.16.0").value(), "https://x/a", bytes.size(),
                            testing_support::sha256_hex(bytes), key.sign_base64(bytes)};
  const auto public_key = xupdate::parse_release_key(key.public_key_base64()).value();
  xupdate::Sha256 hashing;
  // Hashed in two pieces, 5 bytes and then the other 13 of 18, as a download arrives in chunks;
  // the digest must equal the one taken over the whole.
  hashing.update(std::span<const char>(bytes.data(), 5));
  hashing.update(std::span<const char>(bytes.data() + 5, bytes.size() - 5));
  const xupdate::DownloadedArchive downloaded {bytes.size(), hashing.hex_digest()};
  EXPECT_EQ(downloaded.sha256, release.sha256);
  EXPECT_TRUE(xupdate::check_release_record(release).ok());
  EXPECT_TRUE(xupdate::verify_archive(dir / "a.tar.gz", release, downloaded, public_key).ok());

  // A digest in capitals names the same bytes.
  auto upper = release;
  for (char& c : upper.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(xupdate::verify_archive(dir / "a.tar.gz", upper, downloaded, public_key).ok());

  // The file changed after it was hashed: its signature no longer holds.
  write_file(dir / "a.tar.gz", "an archive's byteZ");
  // The new text is as long as the first, 18 bytes, and `downloaded` still holds the old size and
  // digest: those comparisons pass, and only the signature, checked over the file itself, can
  // notice.
  auto changed = xupdate::verify_archive(dir / "a.tar.gz", release, downloaded, public_key);
  ASSERT_TRUE(changed.is_error());
  EXPECT_EQ(changed.error().display(), "update archive signature mismatch");

  EXPECT_TRUE(xupdate::parse_release_key("").is_error());
  // A signature is good base64 too, so decoding alone does not make a key.
  EXPECT_TRUE(xupdate::parse_release_key(key.sign_base64("x")).is_error());
}

}  // namespace
