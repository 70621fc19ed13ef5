#include "xfile/open_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace {

namespace fs = std::filesystem;
using xfile::open_file::OpenOptions;

// A stand-in opener that records each argument on its own line and succeeds
// only for absolute paths, the way a real opener fails on a path it cannot
// resolve.
class OpenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path script = dir / "opener";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" << record().string() << "'; done\n"
                          << "case \"$1\" in /*) exit 0;; esac\n"
                          << "exit 2\n";
    ::chmod(script.c_str(), 0755);
    options.program = script.string();
  }
  fs::path record() const { return dir / "record.txt"; }
  std::string recorded() const {
    std::ifstream in(record());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing_support::TempDir dir;
  OpenOptions options;
};

TEST_F(OpenFile, PathIsOneArgumentNeverAShellCommand) {
  std::string path = (dir / "my file; $(touch pwned) 'quoted' \"x\" `id`.pdf").string();
  ASSERT_TRUE(xfile::open_file::open_path(path, options).ok());
  EXPECT_EQ(recorded(), "[" + path + "]\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(OpenFile, FailureRetriesOnceWithTheAbsolutePath) {
  fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  fs::create_directory("sub");
  std::ofstream("-report.pdf") << "%PDF-1.4";
  auto result = xfile::open_file::open_path("./sub/../-report.pdf", options);
  fs::current_path(cwd);
  ASSERT_TRUE(result.ok()) << result.error().debug();
  EXPECT_EQ(recorded(), "[./sub/../-report.pdf]\n[" + (dir / "-report.pdf").string() + "]\n");
}

TEST_F(OpenFile, MissingPathGivesTheFirstError) {
  auto result = xfile::open_file::open_path("no/such/file.pdf", options);
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().display_chain(),
            "failed to open \"no/such/file.pdf\": " + options.program +
                " failed: the file or link does not exist (exit status 2)");
  EXPECT_EQ(recorded(), "[no/such/file.pdf]\n");  // no second attempt
}

TEST_F(OpenFile, RefusesNulAndReportsAMissingOpener) {
  auto nul = xfile::open_file::open_path(std::string_view("a\0b", 3), options);
  ASSERT_TRUE(nul.is_error());
  EXPECT_EQ(nul.error().display(), "path contains NUL byte(s)");
  EXPECT_FALSE(fs::exists(record()));

  OpenOptions missing;
  missing.program = (dir / "no-such-opener").string();
  auto result = xfile::open_file::open_path("/tmp", missing);
  ASSERT_TRUE(result.is_error());
  EXPECT_NE(result.error().display_chain().find("failed to start " + missing.program + ": No such file or directory"),
            std::string::npos)
      << result.error().display_chain();
}

TEST_F(OpenFile, OpenerStillRunningAfterTheWaitCountsAsStarted) {
  fs::path slow = dir / "slow";
  std::ofstream(slow) << "#!/bin/sh\nexec 2>/dev/null\nsleep 1\nexit 4\n";
  ::chmod(slow.c_str(), 0755);
  OpenOptions slow_options { slow.string(), std::chrono::milliseconds(50) };
  EXPECT_TRUE(xfile::open_file::open_path("/tmp", slow_options).ok());
}

TEST_F(OpenFile, SpawnOpenRunsOnTheExecutorAndLogsTheFailureOnce) {
  xlog::ScopedCapture capture;
  int posted = 0;
  xfile::open_file::OpenWork queued;
  xfile::open_file::spawn_open(
      "does-not-exist.pdf",
      [&](xfile::open_file::OpenWork work) {
        ++posted;
        queued = std::move(work);
      },
      options);
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(capture.records().empty());  // nothing runs until the executor does
  queued();
  auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, xlog::scale_level(xlog::Level::Error));
  EXPECT_NE(records[0].message.find("failed to open \"does-not-exist.pdf\"\n\nCaused by:"), std::string::npos)
      << records[0].message;
  EXPECT_NE(std::string_view(records[0].file).find("open_file_test.cpp"), std::string_view::npos);
  EXPECT_EQ(fs::path(records[0].target).filename(), "tests");
}

TEST(OpenFileXdgOpen, MissingFileIsAnErrorFromTheRealOpener) {
  if (::access("/usr/bin/xdg-open", X_OK) != 0) GTEST_SKIP() << "xdg-open is not installed";
  auto result = xfile::open_file::open_path("/nonexistent/quorvel/file.pdf");
  ASSERT_TRUE(result.is_error());
  EXPECT_NE(result.error().display_chain().find("xdg-open failed: the file or link does not exist (exit status 2)"),
            std::string::npos)
      << result.error().display_chain();
}

}  // namespace
