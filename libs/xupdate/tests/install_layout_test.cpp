/*
 * Tests how an installed tree is recognised, switched to another version and launched. The tree
 * holds one folder per version, a current link naming the one to run, and a previous link that
 * exists between a switch and the new version's confirmation. switch_current sets the links, the
 * launcher script follows them, and confirm_started removes what is needed only for going back.
 * The launcher tests therefore unpack first, then switch, then launch or confirm, and read the
 * resulting links and folders.
 */
#include "xupdate/install_layout.h"

#include <gtest/gtest.h>

#include "update_fixture.h"

namespace {

using update_fixture::lines_of;
using update_fixture::UpdaterHarness;
using update_fixture::write_file;
using update_fixture::write_program;

TEST(InstallLayout, IsFoundFromTheProgramsPathOrSaysWhyNot) {
  testing_support::TempDir dir;
  const auto root = dir / "prefix" / "lib" / "quorvel-ai-chat";
  write_file(root / "0.15.0" / "quorvel-ai-chat", "");
  std::filesystem::create_directory_symlink("0.15.0", root / "current");
  auto found = xupdate::install_layout(root / "0.15.0" / "quorvel-ai-chat");
  ASSERT_TRUE(found.ok()) << found.error().display();
  EXPECT_EQ(found->root, root);
  EXPECT_EQ(found->running_version, "0.15.0");
  // The launcher lies outside the root: from prefix/lib/quorvel-ai-chat it is
  // prefix/bin/quorvel-ai-chat.
  EXPECT_EQ(found->launcher(), dir / "prefix" / "bin" / "quorvel-ai-chat");

  struct Case {
    std::filesystem::path executable;
    std::string why;
  };
  // The second path shows that .. is worked out before the /usr/lib test, since it is the same
  // place as the first, yet the message keeps the path as given. /usr/local does not count as the
  // package manager's. The folder name must be a version, the program must have its expected name,
  // and a path of the right shape where nothing was created is refused as well.
  const Case cases[] = {
      {"/usr/lib/quorvel-ai-chat/0.15.0/quorvel-ai-chat", "installed by the package manager: "},
      {"/usr/bin/../lib/quorvel-ai-chat/0.15.0/quorvel-ai-chat", "installed by the package manager: "},
      {"/usr/local/lib/quorvel-ai-chat/0.15.0/quorvel-ai-chat", "not an installed version folder: "},
      {root / "latest" / "quorvel-ai-chat", "not an installed version folder: "},
      {root / "0.15.0" / "other-program", "not an installed version folder: "},
      {dir / "lib" / "quorvel-ai-chat" / "0.15.0" / "quorvel-ai-chat", "not an installed version folder: "},
      {dir / "build" / "quorvel-ai-chat", "not an installed version folder: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable.string());
    auto none = xupdate::install_layout(c.executable);
    ASSERT_TRUE(none.is_error());
    EXPECT_EQ(none.error().display(), c.why + c.executable.string());
  }
}

struct LauncherHarness : UpdaterHarness {
  // Built from the base's root and running, which are ready because a base is constructed before
  // its derived members.
  xupdate::InstallLayout layout {root, running};
  // A version unpacked beside the running one, exiting as told.
  void unpack(std::string_view version, int code) {
    write_program(root / std::string(version) / "quorvel-ai-chat", program_body(version, code));
  }
};

TEST(Launcher, ANewVersionThatFailsBeforeItsFirstStartIsSwitchedBackAndRemoved) {
  LauncherHarness h;
  h.unpack("0.16.0", 3);
  ASSERT_TRUE(xupdate::switch_current(h.layout, "0.16.0").ok());
  EXPECT_EQ(h.current(), "0.16.0");
  EXPECT_EQ(h.previous(), "0.15.0");
  EXPECT_EQ(h.launch(), 0);
  // 0.16.0 exits with 3 while previous still names 0.15.0, so the launcher goes back and starts
  // 0.15.0 in the same call. That is why launch() gives 0 and not 3.
  EXPECT_EQ(lines_of(h.starts), (std::vector<std::string> {"0.16.0", "0.15.0"}));
  EXPECT_EQ(h.current(), "0.15.0");
  // Both the failed folder and the previous link are gone, so a later launch has nothing left to
  // switch back to.
  EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "current"}));
}

TEST(Launcher, AVersionThatStartedOnceIsKeptWhateverItsExit) {
  // 0.16.0 was switched in, then started and confirmed its start.
  LauncherHarness h;
  h.unpack("0.16.0", 3);
  ASSERT_TRUE(xupdate::switch_current(h.layout, "0.16.0").ok());
  ASSERT_TRUE(xupdate::confirm_started(xupdate::InstallLayout {h.root, "0.16.0"}).ok());
  // Confirming drops the previous link and the 0.15.0 folder. With no previous link the launcher
  // takes exit code 3 as the program's own and passes it on.
  EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.16.0", "current"}));
  EXPECT_EQ(h.launch(), 3);
  EXPECT_EQ(lines_of(h.starts), (std::vector<std::string> {"0.16.0"}));
  EXPECT_EQ(h.current(), "0.16.0");

  // A new version that ends well the first time is simply started.
  LauncherHarness fine;
  fine.unpack("0.16.0", 0);
  ASSERT_TRUE(xupdate::switch_current(fine.layout, "0.16.0").ok());
  // No confirmation was made here: an exit code of 0 alone is enough to avoid the switch back.
  EXPECT_EQ(fine.launch(), 0);
  EXPECT_EQ(lines_of(fine.starts), (std::vector<std::string> {"0.16.0"}));
  EXPECT_EQ(fine.current(), "0.16.0");
}

TEST(Launcher, PassesItsArgumentsAndFindsItsTreeThroughALink) {
  LauncherHarness h;
  // Replaces the current version's program with one that prints each argument on its own line, so
  // a split of "two words" would show as a third line.
  write_program(h.root / "0.15.0" / "quorvel-ai-chat", "printf '%s\\n' \"$@\" > '" + (h.dir / "args").string() + "'\n");
  // Started through this link, the script must follow it to its real place before it can find the
  // tree relative to itself.
  std::filesystem::create_directory_symlink(h.launcher, h.dir / "linked");
  testing_support::SpawnedProcess started({(h.dir / "linked").string(), "one", "two words"}, {"PATH=/usr/bin:/bin"},
                                          h.dir / "launch.log");
  auto ended = started.wait(std::chrono::seconds(60));
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->exit_code, 0) << started.output();
  EXPECT_EQ(lines_of(h.dir / "args"), (std::vector<std::string> {"one", "two words"}));
}

TEST(SwitchCurrent, NeedsTheVersionsProgramAndConfirmsOnlyTheCurrentOne) {
  LauncherHarness h;
  auto missing = xupdate::switch_current(h.layout, "0.16.0");
  ASSERT_TRUE(missing.is_error());
  EXPECT_EQ(missing.error().display(), "no program in " + (h.root / "0.16.0").string());
  // The version text becomes part of a path, so one that climbs out of the root is refused.
  EXPECT_TRUE(xupdate::switch_current(h.layout, "../0.16.0").is_error());
  EXPECT_EQ(h.current(), "0.15.0");

  h.unpack("0.16.0", 0);
  ASSERT_TRUE(xupdate::switch_current(h.layout, "0.16.0").ok());
  // The running 0.15.0 is not current: confirming it changes nothing.
  ASSERT_TRUE(xupdate::confirm_started(h.layout).ok());
  // Had the confirmation acted, it would have removed previous and the folder 0.16.0 may need to
  // fall back to.
  EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "0.16.0", "current", "previous"}));
}

}  // namespace
