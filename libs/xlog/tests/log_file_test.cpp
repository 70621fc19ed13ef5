// The log's copy in a file: the lines as standard output gets them (without
// colour), with the source named from the checkout, a private file, and one
// older file kept when it rotates.

#include "xlog/log_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "xlog/xlog.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    std::string name = (fs::temp_directory_path() / "xlog-file-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~Folder() {
    xlog::stop_logging_to_file();
    fs::remove_all(path);
  }
  fs::path path;
};

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned mode_of(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(LogFile, TakesTheLinesStandardOutputGetsNamedFromTheCheckout) {
  Folder folder;
  const fs::path file = folder.path / "app.log";
  xlog::init();
  ASSERT_TRUE(xlog::log_to_file(file).ok());
  XLOG_ERROR("xlog::tests", "first {}", 1);
  XLOG_DEBUG("xlog::tests", "not written");
  XLOG_ERROR("xlog::tests", "second");
  const std::string text = read(file);
  EXPECT_NE(text.find(" ERROR libs/xlog/tests/log_file_test.cpp:"), std::string::npos) << text;
  EXPECT_NE(text.find("] first 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("] second\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("not written"), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no colour";
  EXPECT_EQ(mode_of(file), 0600u);

  // A later start appends, and a file made wider is made private again.
  xlog::stop_logging_to_file();
  fs::permissions(file, fs::perms(0644), fs::perm_options::replace);
  ASSERT_TRUE(xlog::log_to_file(file).ok());
  XLOG_ERROR("xlog::tests", "third");
  const std::string again = read(file);
  EXPECT_EQ(again.rfind(text, 0), 0u) << "the earlier lines stay";
  EXPECT_NE(again.find("] third\n"), std::string::npos);
  EXPECT_EQ(mode_of(file), 0600u);
}

TEST(LogFile, RotatesPastItsLimitKeepingOneOlderFile) {
  Folder folder;
  const fs::path file = folder.path / "app.log";
  const fs::path older = folder.path / "app.log.1";
  xlog::init();
  constexpr std::uint64_t kLimit = 1000;
  ASSERT_TRUE(xlog::log_to_file(file, kLimit).ok());
  for (int i = 0; i < 60; ++i) XLOG_ERROR("xlog::tests", "line {:03}", i);
  ASSERT_TRUE(fs::exists(older));
  EXPECT_LE(fs::file_size(file), kLimit);
  EXPECT_LE(fs::file_size(older), kLimit);
  EXPECT_GT(fs::file_size(older), kLimit / 2);
  // Only the newest lines are kept: the file holds the last, the older
  // file the ones just before it, and nothing else is there.
  EXPECT_NE(read(file).find("line 059"), std::string::npos);
  EXPECT_EQ(read(file).find("line 000"), std::string::npos);
  EXPECT_EQ(read(older).find("line 000"), std::string::npos);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path)) ++entries;
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(older), 0600u);
}

TEST(LogFile, AFileThatCannotBeOpenedIsAnErrorAndLoggingGoesOn) {
  Folder folder;
  xlog::init();
  auto opened = xlog::log_to_file(folder.path / "missing" / "app.log");
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().message().find("unable to open the log file"), std::string::npos);
  XLOG_ERROR("xlog::tests", "still logged");
}

}  // namespace
