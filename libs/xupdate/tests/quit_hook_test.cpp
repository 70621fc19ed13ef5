/*
 * Tests the quit hook that starts the update helper when a marker file says an update waits. The
 * harness builds the application folder, init registers the hook, and quit() drives the platform's
 * quit handling, which waits for the hook only for a limited time. Two files shared with the
 * helper script make the timing visible: go holds the helper back, and record shows that it ran
 * and with which arguments. The log tells whether the quit wait ran out.
 */
#include "xupdate/xspawn_update_helper_on_quit.h"

#include <gtest/gtest.h>

#include "loom/app/app_manager.h"
#include "update_fixture.h"

namespace {

using update_fixture::lines_of;
using update_fixture::UpdaterHarness;
using update_fixture::wait_for;
using update_fixture::write_file;
using update_fixture::write_program;

// A helper that records its arguments once `go` exists, so a test can see
// the quit end while the helper still runs.
std::string waiting_helper(const std::filesystem::path& go, const std::filesystem::path& record) {
  // Polls every 10 ms until go exists, and only then records its arguments.
  return "while [ ! -e '" + go.string() + "' ]; do sleep 0.01; done\n" + update_fixture::recording_script(record);
}

// go and record lie in the base's temporary directory, so each harness has its own pair.
struct QuitHarness : UpdaterHarness {
  std::filesystem::path go = dir / "go";
  std::filesystem::path record = dir / "helper-arguments";

  void quit() {
    cx.update([](loom::app::App& app) { loom::app::app_manager::handle_platform_quit(app); });
  }
  // Lets a started helper finish; true when it recorded its arguments.
  bool helper_ran() {
    write_file(go, "");
    // Two lines are waited for because the helper gets two arguments, --open and false; a file
    // caught half written does not count yet.
    return wait_for([&] { return lines_of(record).size() >= 2; }, std::chrono::seconds(5));
  }
};

TEST(UpdateHelperOnQuit, StartsTheHelperOnlyWhenAnUpdateWaits) {
  struct Case {
    const char* name;
    bool marker;
    bool helper;
    bool started;
  };
  // Marker and helper are both needed; either one missing leaves the quit without anything to
  // start.
  const Case cases[] = {
      {"marker and helper", true, true, true},
      {"no marker", false, true, false},
      {"marker without helper", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuitHarness h;
    if (c.marker) write_file(h.app_dir / "update" / "version.txt", "");  // empty counts
    if (c.helper) write_program(h.app_dir / "helpers" / "Update Helper", waiting_helper(h.go, h.record));
    h.init(h.settings());
    // Capturing begins after init, so the records checked below come from the quit alone.
    xlog::ScopedCapture capture;
    h.quit();
    if (c.started) {
      // The quit wait ended while the helper waited on: it was cut off,
      // and the helper goes on alone.
      EXPECT_TRUE(lines_of(h.record).empty());
      EXPECT_TRUE(capture.contains("loom::app::app_manager::app_manager", "timed out waiting on app_will_quit"));
      ASSERT_TRUE(h.helper_ran());
      EXPECT_EQ(lines_of(h.record), (std::vector<std::string> {"--open", "false"}));
    } else {
      // Nothing logged, so nothing was waited for: no helper ran.
      EXPECT_TRUE(capture.records().empty());
      write_file(h.go, "");
      EXPECT_TRUE(lines_of(h.record).empty());
    }
  }
}

TEST(UpdateHelperOnQuit, AHelperThatEndsAtOnceEndsTheWaitAndASecondInitKeepsOneHook) {
  QuitHarness h;
  write_file(h.app_dir / "update" / "version.txt", "0.16.0");
  // This helper does not wait for go, so it ends within the quit wait and no timeout is logged.
  write_program(h.app_dir / "helpers" / "Update Helper", update_fixture::recording_script(h.record));
  h.init(h.settings());
  h.init(h.settings());
  xlog::ScopedCapture capture;
  h.quit();
  EXPECT_FALSE(capture.contains("loom::app::app_manager::app_manager", "timed out waiting on app_will_quit"));
  // Read without polling: the hook waited for the helper's exit, so its record is complete when
  // quit() returns.
  EXPECT_EQ(lines_of(h.record), (std::vector<std::string> {"--open", "false"}));
}

TEST(UpdateHelperOnQuit, EndsSilentlyWithoutAnExecutable) {
  testing_support::TempDir dir;
  xlog::ScopedCapture capture;
  // Three ways to have no usable path: no function at all, a function that fails, and a bare name
  // without a parent folder.
  for (xupdate::ExecutablePath path : {
           xupdate::ExecutablePath(),
           xupdate::ExecutablePath([]() -> xstd::Result<std::filesystem::path> { return xstd::error("gone"); }),
           xupdate::ExecutablePath([]() -> xstd::Result<std::filesystem::path> { return std::filesystem::path("exe"); }),
       }) {
    loom_testing::TestAppContext cx;
    bool done = false;
    cx.update([&](loom::app::App& app) {
      // The lambda captures nothing and takes its values as parameters, because parameters are
      // copied into the coroutine's frame while captures would die with the temporary lambda. The
      // done pointer stays valid since the task is run to its end before the loop body is left.
      app.foreground_executor()
          .spawn([](xupdate::ExecutablePath path, bool* done) -> scheduler::Task<void> {
            co_await xupdate::xspawn_update_helper_on_quit(std::move(path));
            *done = true;
          }(path, &done))
          .detach();
    });
    cx.run_until_parked();
    EXPECT_TRUE(done);
  }
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace
