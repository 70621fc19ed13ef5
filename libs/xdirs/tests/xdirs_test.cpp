/*
 * Checks how base folders are chosen from the environment and how private folders are made,
 * reading the modes back from temporary folders. ScopedEnv changes a variable for one scope and
 * then restores it, because the environment belongs to the whole process. The result of config_dir
 * is kept for the life of the process, so a single test calls it and the others use the uncached
 * create_config_dir. Cases that stop the process run as death tests, in a child with its own
 * environment.
 */
#include "xdirs/xdirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Sets an environment variable for the life of the value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    // The old value is copied into a string before the change, since setenv and unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // An unset variable and an empty one are different states: without an old value the variable is
  // removed, not set to an empty text.
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* m_name;
  std::optional<std::string> m_old;
};

// The mask keeps the permission bits with set-uid, set-gid and sticky, and drops the file type: a
// folder's 040700 becomes 0700.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Each base: its variable when absolute, else its folder in $HOME, else none.
TEST(Xdirs, BasesAreXdgVariablesElseHomeFolders) {
  struct Case {
    const char* variable;
    std::optional<fs::path> (*base)();
    const char* fallback;
  };
  const Case cases[] = {
    { "XDG_CONFIG_HOME", xdirs::config_base, "/home/someone/.config" },
    { "XDG_DATA_HOME", xdirs::local_data_base, "/home/someone/.local/share" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    TempDir dir;
    {
      ScopedEnv home("HOME", "/home/someone");
      ScopedEnv set(c.variable, dir.path().c_str());
      EXPECT_EQ(c.base(), dir.path());
    }
    ScopedEnv home("HOME", "/home/someone");
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile here. A null value makes ScopedEnv unset the variable.
    for (const char* value : { static_cast<const char*>(nullptr), "", "relative/folder", "./here" }) {
      ScopedEnv set(c.variable, value);
      EXPECT_EQ(c.base(), fs::path(c.fallback));
    }
    ScopedEnv unset(c.variable, nullptr);
    // With neither the variable nor HOME there is nothing to build a path from.
    ScopedEnv no_home("HOME", nullptr);
    EXPECT_EQ(c.base(), std::nullopt);
  }
}

// The two folders come from different bases.
TEST(Xdirs, ConfigAndDataFoldersFollowTheirOwnVariables) {
  TempDir home;
  ScopedEnv set_home("HOME", home.path().c_str());
  // Both variables may be set where the tests run, so they are removed to let HOME decide.
  ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv no_data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(xdirs::data_dir("quorvel-ai-chat"), home / ".local" / "share" / "quorvel-ai-chat");
  EXPECT_EQ(xdirs::create_config_dir("quorvel-ai-chat"), home / ".config" / "quorvel-ai-chat");
  // The missing ~/.config is made private too, as the XDG rules ask.
  EXPECT_EQ(mode_of(home / ".config"), 0700u);
  EXPECT_EQ(mode_of(home / ".config" / "quorvel-ai-chat"), 0700u);

  TempDir config;
  TempDir data;
  // This is a second guard on the same variable. Guards are destroyed in reverse order, so this
  // one first goes back to unset, and the earlier one then restores the value from before the
  // test.
  ScopedEnv set_config("XDG_CONFIG_HOME", config.path().c_str());
  ScopedEnv set_data("XDG_DATA_HOME", data.path().c_str());
  EXPECT_EQ(xdirs::data_dir("quorvel-ai-chat"), data / "quorvel-ai-chat");
  EXPECT_EQ(xdirs::create_config_dir("quorvel-ai-chat"), config / "quorvel-ai-chat");
}

TEST(Xdirs, DataDirCreatesNothing) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
  EXPECT_EQ(xdirs::data_dir("quorvel-ai-chat"), dir / "quorvel-ai-chat");
  EXPECT_FALSE(fs::exists(dir / "quorvel-ai-chat"));
}

TEST(Xdirs, ConfigDirIsCreatedOnceAndKept) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
  // An existing folder keeps its contents.
  fs::create_directories(dir / "nested");
  std::ofstream(dir / "nested" / "keep.txt") << "kept";

  // Sized up front, so each thread writes only its own element and needs no lock.
  std::vector<const fs::path*> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &xdirs::config_dir("nested/quorvel-ai-chat"); });
  for (auto& t : threads) t.join();
  // Equal addresses, not just equal paths, show that all four threads got the one stored object.
  for (const auto* path : seen) EXPECT_EQ(path, seen[0]);

  EXPECT_EQ(*seen[0], dir / "nested" / "quorvel-ai-chat");
  EXPECT_TRUE(fs::is_directory(*seen[0]));
  EXPECT_EQ(mode_of(*seen[0]), 0700u);
  EXPECT_TRUE(fs::exists(dir / "nested" / "keep.txt"));
  // The later name is ignored: the stored path comes back and no folder is made for it.
  EXPECT_EQ(xdirs::config_dir("another-name"), *seen[0]);
  EXPECT_FALSE(fs::exists(dir / "another-name"));
}

TEST(Xdirs, PrivateDirMakesMissingFoldersAndTightensTheLastOne) {
  TempDir dir;
  // A known mode other than 0700, so the check below can tell an untouched parent from a tightened
  // one.
  fs::permissions(dir.path(), fs::perms(0755));
  std::error_code ec;
  xdirs::make_private_dir(dir / "a" / "b", ec);
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(mode_of(dir / "a"), 0700u);
  EXPECT_EQ(mode_of(dir / "a" / "b"), 0700u);
  // An existing parent keeps its mode.
  EXPECT_EQ(mode_of(dir.path()), 0755u);

  // An existing folder of an earlier version, readable by others, keeps
  // its contents and becomes private.
  fs::create_directories(dir / "old");
  fs::permissions(dir / "old", fs::perms(0755));
  std::ofstream(dir / "old" / "keep.txt") << "kept";
  xdirs::make_private_dir(dir / "old", ec);
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(mode_of(dir / "old"), 0700u);
  EXPECT_TRUE(fs::exists(dir / "old" / "keep.txt"));

  std::ofstream(dir / "file") << "not a folder";
  // The two targets fail in different places. `file` exists and is refused by the final folder
  // check, while for `file/sub` stat itself fails with ENOTDIR, which is returned as the system
  // error. Comparing with std::errc matches both, although their categories differ.
  for (const fs::path& target : { dir / "file", dir / "file" / "sub" }) {
    xdirs::make_private_dir(target, ec);
    EXPECT_TRUE(ec == std::errc::not_a_directory) << target << ": " << ec.message();
  }
}

TEST(XdirsDeathTest, MissingBaseStopsWithFixedTexts) {
  // The variables are removed in the child process only, so nothing has to be restored here.
  EXPECT_DEATH(
      {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
        xdirs::create_config_dir("x");
      },
      "Config directory must exist");
  EXPECT_DEATH(
      {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("HOME");
        (void)xdirs::data_dir("x");
      },
      "Data directory must exist");
}

TEST(XdirsDeathTest, UncreatableConfigDirStopsWithTheSystemError) {
  TempDir dir;
  std::ofstream(dir / "file") << "not a folder";
  std::string base = (dir / "file").string();
  // Here the base itself is a file, so the folder below it cannot be looked up.
  EXPECT_DEATH(
      {
        ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
        xdirs::create_config_dir("sub");
      },
      "Config directory must exist: Not a directory");
  // Now the base is a real folder, but the name asked for is already taken by a file.
  EXPECT_DEATH(
      {
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        xdirs::create_config_dir("file");
      },
      "Config directory must exist: Not a directory");
}

}  // namespace
