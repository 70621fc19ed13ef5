#include "xdirs/xdirs.h"

#include <gtest/gtest.h>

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
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(Xdirs, BaseIsXdgDataHomeElseHomeLocalShare) {
  TempDir dir;
  {
    ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
    EXPECT_EQ(xdirs::local_data_base(), dir.path());
  }
  ScopedEnv home("HOME", "/home/someone");
  for (const char* value : { static_cast<const char*>(nullptr), "", "relative/data" }) {
    ScopedEnv data("XDG_DATA_HOME", value);
    EXPECT_EQ(xdirs::local_data_base(), fs::path("/home/someone/.local/share"));
  }
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  ScopedEnv no_home("HOME", nullptr);
  EXPECT_EQ(xdirs::local_data_base(), std::nullopt);
}

TEST(Xdirs, DataDirCreatesNothing) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
  EXPECT_EQ(xdirs::data_dir("Quorvel AI Chat"), dir / "Quorvel AI Chat");
  EXPECT_FALSE(fs::exists(dir / "Quorvel AI Chat"));
}

TEST(Xdirs, ConfigDirIsCreatedOnceAndKept) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
  // An existing folder keeps its contents.
  fs::create_directories(dir / "nested");
  std::ofstream(dir / "nested" / "keep.txt") << "kept";

  std::vector<const fs::path*> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &xdirs::config_dir("nested/quorvel-ai-chat"); });
  for (auto& t : threads) t.join();
  for (const auto* path : seen) EXPECT_EQ(path, seen[0]);

  EXPECT_EQ(*seen[0], dir / "nested" / "quorvel-ai-chat");
  EXPECT_TRUE(fs::is_directory(*seen[0]));
  EXPECT_TRUE(fs::exists(dir / "nested" / "keep.txt"));
  EXPECT_EQ(xdirs::config_dir("another-name"), *seen[0]);
  EXPECT_FALSE(fs::exists(dir / "another-name"));
}

TEST(XdirsDeathTest, MissingBaseStopsWithFixedTexts) {
  EXPECT_DEATH(
      {
        ::unsetenv("XDG_DATA_HOME");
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
  EXPECT_DEATH(
      {
        ::setenv("XDG_DATA_HOME", base.c_str(), 1);
        xdirs::create_config_dir("sub");
      },
      "Config directory must exist: Not a directory");
  EXPECT_DEATH(
      {
        ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        xdirs::create_config_dir("file");
      },
      "Config directory must exist: Not a directory");
}

}  // namespace
