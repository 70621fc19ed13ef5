/*
 * Checks the search for a PowerShell executable against a temporary directory tree. The fixture
 * supplies a `SearchEnv` with two installation roots, a home and a search path inside that tree;
 * each test creates files with `touch` and compares the path that `search_shell` returns. Stable
 * version folders come before previews, the home's tools folder comes before the path entries, and
 * `/bin/sh` is the last resort.
 */
#include "app/xinit/shell.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace shell_test {

namespace fs = std::filesystem;
using testing_support::TempDir;
using quorvel_ai_chat::app::xinit::shell::SearchEnv;

// Creates missing parent folders and sets the mode explicitly, since a newly written file is not
// executable by itself. Calling it again on the same path can switch the executable bit.
void touch(const fs::path& path, bool executable = true) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n";
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

class ShellSearch : public ::testing::Test {
 protected:
  fs::path root() const { return dir / "powershell"; }
  fs::path root2() const { return dir / "powershell2"; }
  // Only names the locations and creates none of them, so the search also has to cope with folders
  // that do not exist.
  SearchEnv env() const {
    SearchEnv e;
    e.install_roots = { root(), root2() };
    e.home = (dir / "home").string();
    e.path = (dir / "bin").string();
    return e;
  }
  std::string search() const { return quorvel_ai_chat::app::xinit::shell::search_shell(env()); }

  TempDir dir;
};

// Versions compare as numbers: as text, "7" would sort after "10".
TEST_F(ShellSearch, HighestStableVersionWins) {
  touch(root() / "6" / "pwsh");
  touch(root() / "7" / "pwsh");
  touch(root() / "10" / "pwsh");
  touch(root() / "7.4" / "pwsh");  // not a whole number
  touch(root() / "12-preview" / "pwsh");
  EXPECT_EQ(search(), (root() / "10" / "pwsh").string());
}

TEST_F(ShellSearch, VersionFolderWithoutExecutableIsSkipped) {
  fs::create_directories(root() / "7");
  touch(root() / "6" / "pwsh");
  EXPECT_EQ(search(), (root() / "6" / "pwsh").string());
}

TEST_F(ShellSearch, PreviewOnlyAfterEveryStableRoot) {
  touch(root() / "7-preview" / "pwsh");
  // Has the higher number but is passed over: the `-rc` folder does not win against `-preview`.
  touch(root() / "8-rc" / "pwsh");
  EXPECT_EQ(search(), (root() / "7-preview" / "pwsh").string());
  // A stable installation under the second root beats a preview under the first.
  touch(root2() / "5" / "pwsh");
  EXPECT_EQ(search(), (root2() / "5" / "pwsh").string());
}

TEST_F(ShellSearch, LinkedVersionFolderDoesNotCount) {
  touch(dir / "elsewhere" / "pwsh");
  fs::create_directories(root());
  // If the link were followed, version 9 would beat version 3.
  fs::create_directory_symlink(dir / "elsewhere", root() / "9");
  touch(root() / "3" / "pwsh");
  EXPECT_EQ(search(), (root() / "3" / "pwsh").string());
}

// Candidates are added from the weakest to the strongest, so each step must displace the previous
// answer. The order of the steps matters.
TEST_F(ShellSearch, ToolShimThenPathThenFallback) {
  xlog::ScopedCapture capture;
  EXPECT_EQ(search(), "/bin/sh");
  EXPECT_TRUE(capture.contains("xstd::shell", "Powershell not found, falling back to `sh`"));

  touch(dir / "bin" / "powershell");
  EXPECT_EQ(search(), (dir / "bin" / "powershell").string());
  touch(dir / "bin" / "pwsh", false);  // not executable: skipped
  EXPECT_EQ(search(), (dir / "bin" / "powershell").string());
  touch(dir / "bin" / "pwsh");
  EXPECT_EQ(search(), (dir / "bin" / "pwsh").string());
  touch(dir / "home" / ".dotnet" / "tools" / "pwsh");
  EXPECT_EQ(search(), (dir / "home" / ".dotnet" / "tools" / "pwsh").string());
  EXPECT_TRUE(capture.contains("xstd::shell", "Found powershell in: " + (dir / "home" / ".dotnet" / "tools" / "pwsh").string()));
}

TEST_F(ShellSearch, PathEntriesInOrderWithTildeForHome) {
  touch(dir / "home" / "tools" / "pwsh");
  touch(dir / "late" / "pwsh");
  SearchEnv e = env();
  // The leading colons produce empty entries, which are skipped like the missing folder. `~/tools`
  // then wins because it stands before `late`.
  e.path = std::string("::") + (dir / "missing").string() + ":~/tools:" + (dir / "late").string();
  EXPECT_EQ(quorvel_ai_chat::app::xinit::shell::search_shell(e), (dir / "home" / "tools" / "pwsh").string());
  e.home.reset();  // without HOME the tilde entry is skipped
  EXPECT_EQ(quorvel_ai_chat::app::xinit::shell::search_shell(e), (dir / "late" / "pwsh").string());
  e.path.reset();
  EXPECT_EQ(quorvel_ai_chat::app::xinit::shell::search_shell(e), "/bin/sh");
}

// `find_shell` takes no environment, so its answer depends on the machine. The test therefore asks
// only for a non-empty result that repeats.
TEST(Shell, FindShellIsComputedOnce) {
  std::string first = quorvel_ai_chat::app::xinit::shell::find_shell();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(quorvel_ai_chat::app::xinit::shell::find_shell(), first);
}

}  // namespace shell_test
