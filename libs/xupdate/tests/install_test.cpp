/*
 * Tests the steps around running an installer: starting it and wording its failure, capturing a
 * child's output, and preparing the download folder. Small shell scripts stand in for the
 * installer and other children, so exit codes, streams and arguments are chosen by each case.
 * Failures come in two kinds that callers can tell apart: a child that ran and exited non-zero is
 * described by its standard error, while a system call that failed carries its errno.
 */
#include "xupdate/install.h"

#include <gtest/gtest.h>

#include "scheduler/block_on.h"
#include "update_fixture.h"
#include "xupdate/child_process.h"
#include "xupdate/update_dir.h"

namespace {

using update_fixture::lines_of;
using update_fixture::read_file;
using update_fixture::recording_script;
using update_fixture::write_file;
using update_fixture::write_program;

TEST(Install, RunsTheInstallerWithItsArgumentsAndWordsItsExit) {
  testing_support::TempDir dir;
  struct Case {
    int code;
    std::string err;
    std::optional<std::string> error;
  };
  // The exit code alone decides: text on standard error with code 0 is still success. With a
  // non-zero code the text becomes the end of the message, and a byte that is not valid UTF-8,
  // here 0xFF, is replaced by U+FFFD, whose encoding is EF BF BD.
  const Case cases[] = {
      {0, "", std::nullopt},
      {0, "warning: nothing to do", std::nullopt},
      {2, "", "failed to start installer: "},
      {2, "disk full", "failed to start installer: disk full"},
      {1, "bad \xff byte", "failed to start installer: bad \xEF\xBF\xBD byte"},
  };
  const auto installer = dir / "Quorvel AI Chat Setup";
  const auto record = dir / "arguments";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    write_program(installer, recording_script(record, c.code, c.err));
    // Removed before each run so that the arguments read below come from this case and not from
    // the one before.
    std::filesystem::remove(record);
    auto installed = scheduler::block_on(xupdate::install(installer));
    EXPECT_EQ(lines_of(record), (std::vector<std::string> {"/verysilent", "/update=true", "!desktopicon", "!quicklaunchicon"}));
    if (c.error) {
      ASSERT_TRUE(installed.is_error());
      EXPECT_EQ(installed.error().display(), *c.error);
    } else {
      EXPECT_TRUE(installed.ok()) << installed.error().display_chain();
    }
  }
}

// An absent file gives ENOENT, and a script present without execute permission gives EACCES.
TEST(Install, AnInstallerThatCannotStartIsTheSystemsError) {
  testing_support::TempDir dir;
  auto missing = scheduler::block_on(xupdate::install(dir / "absent"));
  ASSERT_TRUE(missing.is_error());
  EXPECT_EQ(missing.error().os_code(), ENOENT);
  write_file(dir / "not-executable", "#!/bin/sh\nexit 0\n");
  auto refused = scheduler::block_on(xupdate::install(dir / "not-executable"));
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error().os_code(), EACCES);
}

// Each stream gets about 110 kB, more than the 64 KiB a Linux pipe holds by default. A reader that
// drained one stream to its end before the other would hang: the child would block on the full
// pipe and never close the first.
TEST(ChildProcess, ReadsBothStreamsToTheirEndsWithoutBlockingTheChild) {
  testing_support::TempDir dir;
  // More than a pipe holds on each stream, interleaved, with nothing on
  // standard input.
  write_program(dir / "chatty",
                "i=0; while [ $i -lt 3000 ]; do echo \"out line $i of some length........\"; "
                "echo \"err line $i of some length........\" >&2; i=$((i+1)); done\n"
                "if read x; then echo stdin >&2; fi\nexit 7\n");
  auto ran = scheduler::block_on(xupdate::run_captured({(dir / "chatty").string()}));
  ASSERT_TRUE(ran.ok()) << ran.error().display_chain();
  EXPECT_EQ(ran->exit_code, 7);
  EXPECT_EQ(std::count(ran->out.begin(), ran->out.end(), '\n'), 3000);
  EXPECT_EQ(std::count(ran->err.begin(), ran->err.end(), '\n'), 3000);
  // The script's read must meet end of file at once. If it could read a line, it would write
  // "stdin" to standard error.
  EXPECT_EQ(ran->err.find("stdin"), std::string::npos);

  write_program(dir / "killed", "kill -9 $$\n");
  auto killed = scheduler::block_on(xupdate::run_captured({(dir / "killed").string()}));
  ASSERT_TRUE(killed.ok());
  // A child ended by a signal has no exit code, so it is reported the way shells do: 128 plus the
  // signal number, 137 for SIGKILL.
  EXPECT_EQ(killed->exit_code, 128 + 9);
}

TEST(UpdateDir, IsClearedAndMadeAgainBesideTheExecutable) {
  testing_support::TempDir dir;
  const auto exe = dir / "app" / "quorvel-ai-chat";
  write_file(exe, "");
  // None yet: made.
  EXPECT_EQ(xupdate::update_dir(exe).value(), dir / "app" / "update");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "app" / "update"));
  // An old installer and more below: all gone.
  write_file(dir / "app" / "update" / "Quorvel AI Chat Setup", "old");
  write_file(dir / "app" / "update" / "deep" / "version.txt", "0.15.1");
  EXPECT_EQ(xupdate::update_dir(exe).value(), dir / "app" / "update");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "app" / "update"));
  EXPECT_TRUE(std::filesystem::exists(exe));
  // A link to a folder elsewhere: the link goes, not what it points at.
  write_file(dir / "elsewhere" / "keep", "mine");
  // The folder from the step above has to go first, or the link could not be created under its
  // name.
  std::filesystem::remove_all(dir / "app" / "update");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "app" / "update");
  EXPECT_TRUE(xupdate::update_dir(exe).ok());
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "app" / "update"));
  // Clearing must not follow the link, or the files in the folder it points at would be deleted.
  EXPECT_EQ(read_file(dir / "elsewhere" / "keep"), "mine");
}

TEST(UpdateDir, APlainFileNamedUpdateIsAnErrorAndStays) {
  testing_support::TempDir dir;
  const auto exe = dir / "quorvel-ai-chat";
  write_file(dir / "update", "a user's notes");
  auto made = xupdate::update_dir(exe);
  ASSERT_TRUE(made.is_error());
  // Only a folder or a link is cleared away; a plain file may be the user's, so it is left with
  // its content.
  EXPECT_EQ(made.error().os_code(), ENOTDIR);
  EXPECT_EQ(read_file(dir / "update"), "a user's notes");

  // A bare file name has an empty parent path, so there is no place to put the folder.
  auto no_parent = xupdate::update_dir("quorvel-ai-chat");
  ASSERT_TRUE(no_parent.is_error());
  EXPECT_EQ(no_parent.error().message(), "current exe dir should be present");
}

}  // namespace
