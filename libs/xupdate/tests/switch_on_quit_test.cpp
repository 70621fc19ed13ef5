/*
 * Tests what happens at quit when an update was unpacked but the current link could not be
 * switched during the run. The run leaves a marker file naming the waiting version, and the quit
 * hook reads it, switches and removes it. Most tests provoke this with an obstacle at current.new,
 * the name the new link is first made under, and take it away before quitting. Log lines are
 * counted to know when a run has ended, so the capture must exist before the loop starts. The last
 * test covers which program a restart starts.
 */
#include "xupdate/xswitch_update_on_quit.h"

#include <gtest/gtest.h>

#include "loom-testing/test_platform.h"
#include "update_fixture.h"
#include "xupdate/install.h"

namespace {

using update_fixture::count_lines;
using update_fixture::lines_of;
using update_fixture::UpdaterHarness;
using update_fixture::write_file;

TEST(UpdateOnQuit, ASwitchThatFailedInTheRunIsMadeAtQuit) {
  UpdaterHarness h;
  xlog::ScopedCapture capture;
  h.releases.publish("0.16.0", h.release_archive("0.16.0"));
  // Something in the way of the new link: the run unpacks, cannot switch.
  write_file(h.root / "current.new" / "in-the-way", "");
  h.init(h.settings());
  h.start_loop();
  ASSERT_TRUE(h.run_until([&] { return count_lines(capture, "update, error=") == 1; }));
  EXPECT_TRUE(capture.contains("xupdate::update_manager",
                               "update, error=unable to switch " + (h.root / "current.new").string() + ": Is a directory"));
  // The status goes back to idle although the version is unpacked; the marker alone carries the
  // waiting update to the quit.
  EXPECT_EQ(h.status(), xupdate::UpdateStatus::idle());
  EXPECT_EQ(h.current(), "0.15.0");
  EXPECT_TRUE(std::filesystem::is_regular_file(h.root / "0.16.0" / "quorvel-ai-chat"));
  EXPECT_EQ(update_fixture::read_file(xupdate::waiting_update_marker(h.update_dir)), "0.16.0");

  // With the obstacle gone, the same switch succeeds at quit without another download.
  std::filesystem::remove_all(h.root / "current.new");
  h.quit();
  EXPECT_EQ(h.current(), "0.16.0");
  EXPECT_EQ(h.previous(), "0.15.0");
  // Removed once used, so a later quit does not switch again.
  EXPECT_FALSE(std::filesystem::exists(xupdate::waiting_update_marker(h.update_dir)));
  EXPECT_EQ(h.launch(), 0);
  EXPECT_EQ(lines_of(h.starts), (std::vector<std::string> {"0.16.0"}));
}

// A run whose switch fails leaves 0.16.0 unpacked and waiting.
void leave_waiting_update(UpdaterHarness& h, const xlog::ScopedCapture& capture) {
  h.releases.publish("0.16.0", h.release_archive("0.16.0"));
  write_file(h.root / "current.new" / "in-the-way", "");
  h.init(h.settings());
  h.start_loop();
  // A failed ASSERT returns from this function only, so callers have to check HasFatalFailure()
  // before they go on.
  ASSERT_TRUE(h.run_until([&] { return count_lines(capture, "update, error=") == 1; }));
  ASSERT_EQ(update_fixture::read_file(xupdate::waiting_update_marker(h.update_dir)), "0.16.0");
}

// The order of a directory listing is unspecified, so comparing the result is dependable only for
// a folder with at most one entry.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(UpdateOnQuit, AWaitingUpdateOutlivesALaterRunThatFailsBeforeItsInstall) {
  UpdaterHarness h;
  xlog::ScopedCapture capture;
  leave_waiting_update(h, capture);
  if (HasFatalFailure()) return;
  // A newer release comes, and its download is cut short.
  h.releases.publish("0.17.0", h.release_archive("0.17.0"), {.cut_short = true});
  // 3600 seconds is the stable channel's check interval, so the loop's timer comes due and a
  // second run begins.
  h.cx.advance_clock(std::chrono::seconds(3600));
  // Two in all: the first error comes from leave_waiting_update, as the same capture is still
  // recording.
  ASSERT_TRUE(h.run_until([&] { return count_lines(capture, "update, error=") == 2; }));
  // The cut download is cleaned up, but the marker beside it survives: it is given up only when a
  // newer release is installed.
  EXPECT_EQ(names_in(h.update_dir), (std::vector<std::string> {"version.txt"}));
  EXPECT_EQ(update_fixture::read_file(xupdate::waiting_update_marker(h.update_dir)), "0.16.0");
  EXPECT_TRUE(std::filesystem::is_regular_file(h.root / "0.16.0" / "quorvel-ai-chat"));
  EXPECT_FALSE(std::filesystem::exists(h.root / "0.17.0"));

  std::filesystem::remove_all(h.root / "current.new");
  h.quit();
  EXPECT_EQ(h.current(), "0.16.0");
  EXPECT_FALSE(std::filesystem::exists(xupdate::waiting_update_marker(h.update_dir)));
}

// A newer release that unpacks replaces the waiting one, folder and all,
// whether its own switch is made in the run or waits for the quit.
TEST(UpdateOnQuit, ANewerReleaseThatInstallsReplacesAWaitingUpdate) {
  for (const bool switch_fails_again : {false, true}) {
    SCOPED_TRACE(switch_fails_again ? "its switch fails too" : "switched in the run");
    UpdaterHarness h;
    xlog::ScopedCapture capture;
    leave_waiting_update(h, capture);
    if (HasFatalFailure()) return;
    // With the obstacle left in place, the second run unpacks 0.17.0 and then fails to switch just
    // as the first did.
    if (!switch_fails_again) std::filesystem::remove_all(h.root / "current.new");
    h.releases.publish("0.17.0", h.release_archive("0.17.0"));
    h.cx.advance_clock(std::chrono::seconds(3600));
    ASSERT_TRUE(h.run_until([&] {
      // The first run's error counts one; the second run adds either another error or one updated
      // line, so the sum is 2 in both variants.
      return count_lines(capture, "update, error=") + count_lines(capture, "updated, release_app_version=") == 2;
    }));
    EXPECT_FALSE(std::filesystem::exists(h.root / "0.16.0"));
    EXPECT_TRUE(std::filesystem::is_regular_file(h.root / "0.17.0" / "quorvel-ai-chat"));
    if (switch_fails_again) {
      EXPECT_EQ(h.current(), "0.15.0");
      EXPECT_EQ(update_fixture::read_file(xupdate::waiting_update_marker(h.update_dir)), "0.17.0");
      std::filesystem::remove_all(h.root / "current.new");
      h.quit();
    }
    EXPECT_EQ(h.current(), "0.17.0");
    // previous names 0.15.0, the version that was current until now. 0.16.0 was never switched to,
    // so it is no version to go back to.
    EXPECT_EQ(h.previous(), "0.15.0");
    EXPECT_FALSE(std::filesystem::exists(xupdate::waiting_update_marker(h.update_dir)));
  }
}

TEST(UpdateOnQuit, SwitchesOnlyToAnUnpackedVersionTheMarkerNames) {
  struct Case {
    const char* name;
    const char* marker;
    bool unpacked;
    bool switched;
  };
  // The marker is compared exactly, so a trailing newline already makes it no version. The
  // unpacked flag concerns 0.16.0 alone; the running 0.15.0 is there in each case and is not
  // switched to again.
  const Case cases[] = {
      {"a waiting version", "0.16.0", true, true},
      {"no marker", nullptr, true, false},
      {"a version not unpacked", "0.16.0", false, false},
      {"the running version", "0.15.0", true, false},
      {"no version", "../0.16.0", true, false},
      {"text after the version", "0.16.0\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdaterHarness h;
    if (c.unpacked) update_fixture::write_program(h.root / "0.16.0" / "quorvel-ai-chat", "exit 0\n");
    if (c.marker) write_file(xupdate::waiting_update_marker(h.update_dir), c.marker);
    // The update loop is not started, so a change of the links can come only from the quit hook.
    h.init(h.settings());
    xlog::ScopedCapture capture;
    h.quit();
    EXPECT_EQ(h.current(), c.switched ? "0.16.0" : "0.15.0");
    // The marker is removed only by a switch; one that could not be used stays. Without a marker
    // in the case, the null pointer makes the expected value false.
    EXPECT_EQ(std::filesystem::exists(xupdate::waiting_update_marker(h.update_dir)), c.marker && !c.switched);
    EXPECT_TRUE(capture.records().empty());
  }
}

TEST(UpdateOnQuit, ARestartStartsTheLauncherSoTheNewVersionRuns) {
  UpdaterHarness h;
  h.init(h.settings());
  h.cx.update([](loom::app::App& app) { app.restart(); });
  // The launcher is preferred to the program's own path, which lies in the old version's folder
  // and would start the old version again.
  EXPECT_EQ(h.cx.platform().restart_path(), h.launcher.string());

  // Without the launcher, the current version's program; outside an
  // installed tree, the running program itself.
  std::filesystem::remove(h.launcher);
  h.cx.update([](loom::app::App& app) { app.restart(); });
  // Goes through the current link and not a version folder, so it still follows a switch.
  EXPECT_EQ(h.cx.platform().restart_path(), (h.root / "current" / "quorvel-ai-chat").string());
  auto settings = h.settings();
  // A program directly in the temporary directory has no version folder above it, so no layout is
  // found and the platform's default path is used.
  settings.executable_path = [p = h.dir / "quorvel-ai-chat"]() -> xstd::Result<std::filesystem::path> { return p; };
  h.init(settings);
  h.cx.update([](loom::app::App& app) { app.restart(); });
  EXPECT_EQ(h.cx.platform().restart_path(), "/usr/bin/quorvel-test");
}

}  // namespace
