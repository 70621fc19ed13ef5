// Replacing a file whole: the content arrives all at once, nothing is left
// behind by a failure or an uncommitted write, and a link planted at the
// temporary name is refused instead of written through.

#include "xfile/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "testing/temp_dir.h"

namespace xfile::atomic_file {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the content is in the file
// before the next line of a test runs.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Directory iteration has no defined order; sorting lets a test compare the whole listing, which
// also exposes a leftover under a name it did not foresee.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, WriteFileReplacesTheContentAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  const fs::path path = dir / "settings.json";
  ASSERT_TRUE(write_file(path, "first").ok());
  EXPECT_EQ(read_text(path), "first");
  ASSERT_TRUE(write_file(path, "second, longer").ok());
  EXPECT_EQ(read_text(path), "second, longer");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string> {"settings.json"}));
}

TEST(AtomicFile, ItsTemporaryIsAFreshNameBesideTheTarget) {
  testing_support::TempDir dir;
  auto first = AtomicFile::create(dir / "a.json");
  // Both files are open at once for the same target, so the second has to pick its name while the
  // first one's temporary still exists.
  auto second = AtomicFile::create(dir / "a.json");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->temporary_path().parent_path(), dir.path());
  EXPECT_TRUE(first->temporary_path().filename().string().starts_with("a.json.tmp."));
  EXPECT_NE(first->temporary_path(), second->temporary_path());
}

TEST(AtomicFile, TheModeIsTheOneAsked) {
  testing_support::TempDir dir;
  ASSERT_TRUE(write_file(dir / "secret.json", "{}", 0600).ok());
  struct stat info {};
  ASSERT_EQ(::stat((dir / "secret.json").c_str(), &info), 0);
  // st_mode also holds the file type; the mask keeps just the permission bits, so 0100600 compares
  // as 0600.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, AnUncommittedWriteLeavesTheTargetAndNoTemporary) {
  testing_support::TempDir dir;
  write_text(dir / "kept.txt", "old");
  {
    // The inner scope ends without a commit, so the destructor has run before the target and the
    // folder are checked.
    auto file = AtomicFile::create(dir / "kept.txt");
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->write(std::string_view("half")).ok());
  }
  EXPECT_EQ(read_text(dir / "kept.txt"), "old");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string> {"kept.txt"}));
}

TEST(AtomicFile, AStreamedFileCommitsUnderAnotherName) {
  testing_support::TempDir dir;
  auto file = AtomicFile::create(dir / "download");
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->write(std::string_view("ab")).ok());
  const std::uint8_t more[] = {'c', 'd'};
  ASSERT_TRUE(file->write(std::span<const std::uint8_t>(more)).ok());
  // The path given to create does not bind the result: commit names the final file, and nothing
  // may remain under "download". The two writes, one per overload, append in order to "abcd".
  ASSERT_TRUE(file->commit(dir / "named.bin").ok());
  EXPECT_EQ(read_text(dir / "named.bin"), "abcd");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string> {"named.bin"}));
}

// Whatever another user of the folder put at the temporary name beforehand,
// a symbolic link (to a file that exists or not) or a hard link, is refused
// and the file it names keeps its content.
TEST(AtomicFile, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
  testing_support::TempDir dir;
  const fs::path victim = dir / "victim.txt";
  enum class Plant { Symlink, DanglingSymlink, HardLink };
  for (Plant plant : {Plant::Symlink, Plant::DanglingSymlink, Plant::HardLink}) {
    SCOPED_TRACE(static_cast<int>(plant));
    write_text(victim, "precious");
    const fs::path temporary = dir / "target.json.tmp.planted";
    // Each round plants at the same name. remove deletes the link itself and not the file it
    // points to, and finding nothing in the first round is no error.
    fs::remove(temporary);
    if (plant == Plant::HardLink) fs::create_hard_link(victim, temporary);
    if (plant == Plant::Symlink) fs::create_symlink(victim, temporary);
    if (plant == Plant::DanglingSymlink) fs::create_symlink(dir / "nowhere.txt", temporary);
    // create picks a fresh name that a test cannot plant beforehand, so create_at is used to fix
    // the temporary's exact path.
    auto file = AtomicFile::create_at(temporary);
    ASSERT_FALSE(file.ok());
    // EEXIST is what an exclusive create gives for a name already taken, even by a symbolic link
    // whose target is missing.
    EXPECT_EQ(file.error().os_code(), EEXIST);
    EXPECT_NE(file.error().display_chain().find("create " + temporary.string()), std::string::npos);
    EXPECT_EQ(read_text(victim), "precious");
    // Following the dangling link would have created this file, so its absence shows that the link
    // was not followed.
    EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
  }
}

TEST(AtomicFile, AFolderThatCannotTakeTheTemporaryFailsWithTheStepAndTheName) {
  testing_support::TempDir dir;
  write_text(dir / "blocked", "");  // a file where the folder should be
  auto written = write_file(dir / "blocked" / "a.json", "x");
  ASSERT_TRUE(written.is_error());
  // The check stops at "a.json.tmp." because the rest of the temporary name differs from run to
  // run.
  EXPECT_NE(written.error().display_chain().find("create " + (dir / "blocked" / "a.json.tmp.").string()),
            std::string::npos);
  auto renamed = AtomicFile::create(dir / "b.json");
  ASSERT_TRUE(renamed.ok());
  fs::create_directories(dir / "full" / "x");
  auto committed = renamed->commit(dir / "full");  // a folder that is not empty cannot be replaced
  ASSERT_TRUE(committed.is_error());
  EXPECT_NE(committed.error().display_chain().find("replace " + (dir / "full").string()), std::string::npos);
  // The object is still alive here, so it is the failed commit that removed the temporary and not
  // the destructor.
  EXPECT_FALSE(fs::exists(renamed->temporary_path()));
}

}  // namespace
}  // namespace xfile::atomic_file
