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
  EXPECT_EQ(h.status(), xupdate::UpdateStatus::idle());
  EXPECT_EQ(h.current(), "0.15.0");
  EXPECT_TRUE(std::filesystem::is_regular_file(h.root / "0.16.0" / "quorvel-ai-chat"));
  EXPECT_EQ(update_fixture::read_file(xupdate::waiting_update_marker(h.update_dir)), "0.16.0");

  std::filesystem::remove_all(h.root / "current.new");
  h.quit();
  EXPECT_EQ(h.current(), "0.16.0");
  EXPECT_EQ(h.previous(), "0.15.0");
  EXPECT_FALSE(std::filesystem::exists(xupdate::waiting_update_marker(h.update_dir)));
  EXPECT_EQ(h.launch(), 0);
  EXPECT_EQ(lines_of(h.starts), (std::vector<std::string> {"0.16.0"}));
}

TEST(UpdateOnQuit, SwitchesOnlyToAnUnpackedVersionTheMarkerNames) {
  struct Case {
    const char* name;
    const char* marker;
    bool unpacked;
    bool switched;
  };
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
    h.init(h.settings());
    xlog::ScopedCapture capture;
    h.quit();
    EXPECT_EQ(h.current(), c.switched ? "0.16.0" : "0.15.0");
    EXPECT_EQ(std::filesystem::exists(xupdate::waiting_update_marker(h.update_dir)), c.marker && !c.switched);
    EXPECT_TRUE(capture.records().empty());
  }
}

TEST(UpdateOnQuit, ARestartStartsTheLauncherSoTheNewVersionRuns) {
  UpdaterHarness h;
  h.init(h.settings());
  h.cx.update([](loom::app::App& app) { app.restart(); });
  EXPECT_EQ(h.cx.platform().restart_path(), h.launcher.string());

  // Without the launcher, the current version's program; outside an
  // installed tree, the running program itself.
  std::filesystem::remove(h.launcher);
  h.cx.update([](loom::app::App& app) { app.restart(); });
  EXPECT_EQ(h.cx.platform().restart_path(), (h.root / "current" / "quorvel-ai-chat").string());
  auto settings = h.settings();
  settings.executable_path = [p = h.dir / "quorvel-ai-chat"]() -> xstd::Result<std::filesystem::path> { return p; };
  h.init(settings);
  h.cx.update([](loom::app::App& app) { app.restart(); });
  EXPECT_EQ(h.cx.platform().restart_path(), "/usr/bin/quorvel-test");
}

}  // namespace
