/*
 * Checks the exact text of a log line and the colour rule by calling the layout directly, then
 * checks through the macros which records reach standard output and a test capture. The layout
 * tests build each Record by hand and pass the elapsed seconds in, so neither the clock nor the
 * logger takes part. The facade tests share the process-wide logger, which stays installed once
 * init() has run.
 */
#include "xlog/xlogformat.h"

#include <gtest/gtest.h>

namespace {

using xlog::Record;
using xlog::xlogformat::Layout;

Record record_at(std::uint8_t level, const char* file, std::uint32_t line, std::string message) {
  Record r;
  r.level = level;
  r.file = file;
  r.line = line;
  r.message = std::move(message);
  return r;
}

TEST(Layout, WorkedExample) {
  auto r = record_at(17, "C:/work/app/crates/xfile/src/open_file.rs", 42, "boom");
  EXPECT_EQ(Layout().format(r, 3, false), " ERROR xfile/src/open_file.rs:42 [3] boom");
}

TEST(Layout, PathsLevelsAndFields) {
  struct Case {
    std::uint8_t level;
    const char* file;
    std::uint32_t line;
    const char* expected;
  };
  // Backslash paths stay whole, as only "/crates/" is searched for. A null file leaves the path
  // empty, a second "/crates/" is kept, and "ERROR2" fills the six columns without padding.
  const Case cases[] = {
      {17, "C:\\work\\crates\\x.rs", 7, " ERROR C:\\work\\crates\\x.rs:7 [0] m"},
      {17, nullptr, 0, " ERROR :0 [0] m"},
      {13, "/a/crates/b/crates/c.rs", 1, "  WARN b/crates/c.rs:1 [0] m"},
      {9, "f.cpp", 2, "  INFO f.cpp:2 [0] m"},
      {5, "f.cpp", 3, " DEBUG f.cpp:3 [0] m"},
      {1, "f.cpp", 4, " TRACE f.cpp:4 [0] m"},
      {18, "f.cpp", 5, "ERROR2 f.cpp:5 [0] m"},
  };
  for (const auto& c : cases) EXPECT_EQ(Layout().format(record_at(c.level, c.file, c.line, "m"), 0, false), c.expected);

  auto r = record_at(17, "f.cpp", 1, "msg");
  r.fields = {{"a", "1"}, {"b", "2"}};
  EXPECT_EQ(Layout().format(r, 0, false), " ERROR f.cpp:1 [0] msg a=1 b=2");
}

TEST(Layout, ColourWrapsThePaddedName) {
  auto r = record_at(21, "f", 1, "x");
  EXPECT_EQ(Layout().format(r, 0, true), "\x1b[91m FATAL\x1b[0m f:1 [0] x");
  EXPECT_EQ(Layout().format(record_at(13, "f", 1, "x"), 0, true), "\x1b[33m  WARN\x1b[0m f:1 [0] x");
}

TEST(Layout, ColourRule) {
  using xlog::xlogformat::colour_enabled;
  // The arguments are the force value, the no-colour value, the plain setting and the terminal
  // flag; force wins here although the other three all speak against colour.
  EXPECT_TRUE(colour_enabled("1", "1", "0", false));
  EXPECT_FALSE(colour_enabled("0", "1", nullptr, true));
  EXPECT_FALSE(colour_enabled(nullptr, "", nullptr, true));
  EXPECT_TRUE(colour_enabled(nullptr, nullptr, nullptr, true));
  EXPECT_FALSE(colour_enabled(nullptr, nullptr, "0", true));
  EXPECT_FALSE(colour_enabled(nullptr, nullptr, nullptr, false));
}

TEST(Facade, OnlyErrorsReachStandardOutput) {
  xlog::init();
  testing::internal::CaptureStdout();
  XLOG_WARN("t", "quiet {}", 1);
  XLOG_INFO("t", "quiet");
  XLOG_DEBUG("t", "quiet");
  XLOG_TRACE("t", "quiet");
  XLOG_ERROR("t", "loud {}", 2);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("quiet"), std::string::npos);
  EXPECT_NE(out.find("] loud 2\n"), std::string::npos);
  EXPECT_NE(out.find(" ERROR "), std::string::npos);
}

TEST(Facade, CaptureSeesEveryLevel) {
  xlog::ScopedCapture capture;
  // DEBUG is below the filter of standard output, so this record exists only because the open
  // capture makes enabled() true.
  XLOG_DEBUG("xfile::xfile_format", "file_format={}", "png");
  EXPECT_TRUE(capture.contains("xfile::xfile_format", "file_format=png"));
}

}  // namespace
