#include "xupdate/update_manager.h"

#include <gtest/gtest.h>

#include <atomic>

#include "loom/app/app_manager.h"
#include "testing/raw_http_server.h"
#include "update_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Reply;
using update_fixture::count_lines;
using update_fixture::lines_of;
using update_fixture::read_file;
using update_fixture::UpdaterHarness;
using update_fixture::write_file;
using xupdate::SemanticVersion;
using xupdate::UpdateStatus;
using Kind = xupdate::UpdateStatus::Kind;

const UpdateStatus kDownloading {Kind::Downloading, std::nullopt};
const UpdateStatus kInstalling {Kind::Installing, std::nullopt};
UpdateStatus updated(std::string_view version) { return UpdateStatus::updated(SemanticVersion::parse(version).value()); }

// An installer that records its arguments, leaves the waiting-update
// marker beside itself as a real one does, and exits with `code`.
std::string installer(const std::filesystem::path& record, int code = 0, std::string_view err = {}) {
  return update_fixture::script(
      update_fixture::recording_script(record, code, err, "printf '0.16.0' > \"$(dirname \"$0\")/version.txt\"\n"));
}

const std::vector<std::string> kInstallerArguments {"/verysilent", "/update=true", "!desktopicon", "!quicklaunchicon"};

struct ManagerHarness : UpdaterHarness {
  using UpdaterHarness::UpdaterHarness;
  std::filesystem::path installer_record = dir / "installer-arguments";
  xlog::ScopedCapture capture;

  std::size_t errors() { return count_lines(capture, "update, error="); }
  // Runs until a run has ended: `n` lines that end one in all.
  bool runs_ended(std::size_t n) {
    return run_until([&] {
      return count_lines(capture, "app latest, ") + count_lines(capture, "updated, release_app_version=") + errors() == n;
    });
  }
};

TEST(UpdateManager, AnUpdateFoundIsDownloadedInstalledOnceAndHandedToTheHelperOnQuit) {
  ManagerHarness h;
  h.serve_release(h.release_json("0.16.0"));
  h.serve_installer(installer(h.installer_record));
  update_fixture::write_program(h.app_dir / "helpers" / "Update Helper", update_fixture::recording_script(h.dir / "helper"));
  h.init(h.settings());
  h.start_loop();
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.status(), updated("0.16.0"));
  EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {kDownloading, kInstalling, updated("0.16.0")}));
  EXPECT_EQ(lines_of(h.installer_record), kInstallerArguments);
  EXPECT_EQ(h.errors(), 0u);
  EXPECT_EQ(update_fixture::messages_of(h.capture, "xupdate::update_manager"),
            (std::vector<std::string> {"update_check=Automatic", "downloading, release_app_version=0.16.0",
                                       "installing, release_app_version=0.16.0", "updated, release_app_version=0.16.0"}));
  EXPECT_TRUE(h.capture.contains("xupdate::xrequest_update_file", "update_file_path=" + h.installer_path().string()));
  EXPECT_TRUE(h.capture.contains("xupdate::xrequest_release", "path=" + h.server.url("/release?app_id=")));

  // An hour on, the service still names 0.16.0: installed already, so
  // neither fetched nor run again, and no new notification.
  h.cx.advance_clock(3599s);
  h.cx.run_until_parked();
  EXPECT_EQ(h.requests_to("/release"), 1u);
  std::filesystem::remove(h.installer_record);
  h.cx.advance_clock(1s);
  ASSERT_TRUE(h.runs_ended(2));
  EXPECT_EQ(h.requests_to("/release"), 2u);
  EXPECT_EQ(h.requests_to("/download/setup"), 1u);
  EXPECT_FALSE(std::filesystem::exists(h.installer_record));
  EXPECT_EQ(h.status(), updated("0.16.0"));
  EXPECT_EQ(h.notified.size(), 3u);
  EXPECT_TRUE(h.capture.contains("xupdate::update_manager", "app latest, app_version=0.15.0, release_app_version=0.16.0"));

  // A later release still comes down.
  h.serve_release(h.release_json("0.16.1"));
  h.cx.advance_clock(3600s);
  ASSERT_TRUE(h.runs_ended(3));
  EXPECT_EQ(h.status(), updated("0.16.1"));
  EXPECT_EQ(h.requests_to("/download/setup"), 2u);
  EXPECT_EQ(lines_of(h.installer_record), kInstallerArguments);

  // At quit the marker the installer left hands over to the helper.
  h.cx.update([](loom::app::App& app) { loom::app::app_manager::handle_platform_quit(app); });
  EXPECT_EQ(lines_of(h.dir / "helper"), (std::vector<std::string> {"--open", "false"}));
}

TEST(UpdateManager, OnlyANewerVersionIsInstalled) {
  struct Case {
    const char* release;
    bool newer;
  };
  const Case cases[] = {
      {"0.15.0", false},         {"0.15.0-rc.1", false},  {"0.14.9", false},        {"0.15.0+build.7", true},
      {"0.16.0-beta.1", true},   {"0.15.1", true},        {"1.0.0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    ManagerHarness h;
    h.serve_release(h.release_json(c.release));
    h.serve_installer(installer(h.installer_record));
    h.init(h.settings());
    h.start_loop();
    ASSERT_TRUE(h.runs_ended(1));
    EXPECT_EQ(h.errors(), 0u);
    if (c.newer) {
      EXPECT_EQ(h.status(), updated(c.release));
      EXPECT_EQ(lines_of(h.installer_record), kInstallerArguments);
    } else {
      // Idle, notified once; nothing fetched.
      EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {UpdateStatus::idle()}));
      EXPECT_EQ(h.requests_to("/download/setup"), 0u);
      EXPECT_FALSE(std::filesystem::exists(h.app_dir / "update"));
    }
  }
}

TEST(UpdateManager, EveryFailureIsOneErrorLineAndIdle) {
  struct Case {
    const char* name;
    std::function<void(ManagerHarness&)> arrange;
    std::function<std::string(ManagerHarness&)> error;
    std::vector<UpdateStatus> notified;
  };
  const std::vector<UpdateStatus> at_release {UpdateStatus::idle()};
  const std::vector<UpdateStatus> at_download {kDownloading, UpdateStatus::idle()};
  const std::vector<UpdateStatus> at_install {kDownloading, kInstalling, UpdateStatus::idle()};
  const Case cases[] = {
      {"release 404", [](ManagerHarness& h) { h.serve_release("not found", 404); },
       [](ManagerHarness&) { return std::string("request release, body=not found"); }, at_release},
      {"release 204", [](ManagerHarness& h) { h.serve_release("", 204); },
       [](ManagerHarness&) { return std::string("deserialize release, body="); }, at_release},
      {"malformed release", [](ManagerHarness& h) { h.serve_release(R"({"appVersion":"0.16.0",)"); },
       [](ManagerHarness&) { return std::string(R"(deserialize release, body={"appVersion":"0.16.0",)"); }, at_release},
      {"installer 404",
       [](ManagerHarness& h) {
         h.serve_release(h.release_json("0.16.0", "/download/missing"));
       },
       [](ManagerHarness&) { return std::string("Failed to download update file, app_version=0.16.0"); }, at_download},
      {"installer elsewhere over http",
       [](ManagerHarness& h) {
         h.serve_release(R"({"appVersion":"0.16.0","url":"http://updates.example.com/setup"})");
       },
       [](ManagerHarness&) { return std::string("refused insecure url: http://updates.example.com/setup"); }, at_download},
      {"a plain file named update",
       [](ManagerHarness& h) {
         h.serve_release(h.release_json("0.16.0"));
         write_file(h.app_dir / "update", "notes");
       },
       [](ManagerHarness& h) { return "unable to remove " + (h.app_dir / "update").string() + ": Not a directory"; },
       at_download},
      {"installer exits 2",
       [](ManagerHarness& h) {
         h.serve_release(h.release_json("0.16.0"));
         h.serve_installer(installer(h.installer_record, 2));
       },
       [](ManagerHarness&) { return std::string("failed to start installer: "); }, at_install},
      {"installer exits 2 and says why",
       [](ManagerHarness& h) {
         h.serve_release(h.release_json("0.16.0"));
         h.serve_installer(installer(h.installer_record, 2, "no space left"));
       },
       [](ManagerHarness&) { return std::string("failed to start installer: no space left"); }, at_install},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerHarness h;
    c.arrange(h);
    h.init(h.settings());
    h.start_loop();
    ASSERT_TRUE(h.runs_ended(1));
    EXPECT_EQ(h.errors(), 1u);
    EXPECT_TRUE(h.capture.contains("xupdate::update_manager", "update, error=" + c.error(h)));
    EXPECT_EQ(h.status(), UpdateStatus::idle());
    EXPECT_EQ(h.notified, c.notified);
  }
  // The 404's empty installer file stays.
  ManagerHarness h;
  h.serve_release(h.release_json("0.16.0", "/download/missing"));
  h.init(h.settings());
  h.start_loop();
  ASSERT_TRUE(h.runs_ended(1));
  ASSERT_TRUE(std::filesystem::exists(h.app_dir / "update" / "Quorvel AI Chat Setup"));
  EXPECT_EQ(std::filesystem::file_size(h.app_dir / "update" / "Quorvel AI Chat Setup"), 0u);
}

TEST(UpdateManager, AnUnreachableServiceIsTriedAgainAnIntervalLater) {
  ManagerHarness h;
  h.init(h.settings("http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port())));
  h.start_loop();
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {UpdateStatus::idle()}));
  h.cx.advance_clock(3600s);
  ASSERT_TRUE(h.runs_ended(2));
}

TEST(UpdateManager, ACutDownloadLeavesItsPartAndTheNextRunStartsAfresh) {
  ManagerHarness h;
  // Longer than the copy buffer, so a part of it reaches the file.
  std::string whole = installer(h.installer_record) + "# " + std::string(30000, 'x') + "\n";
  h.serve_release(h.release_json("0.16.0"));
  h.server.route("GET", "/download/setup", [&](const testing_support::ServedRequest&) {
    Reply reply = Reply::streamed(
        [&](testing_support::ReplyStream& out) {
          out.write(std::string_view(whole).substr(0, 20000));
          out.abort();
        },
        "application/octet-stream");
    reply.content_length = whole.size();
    return reply;
  });
  h.init(h.settings());
  h.start_loop();
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.errors(), 1u);
  EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {kDownloading, UpdateStatus::idle()}));
  const auto part = std::filesystem::file_size(h.installer_path());
  EXPECT_GT(part, 0u);
  EXPECT_LT(part, whole.size());
  EXPECT_EQ(read_file(h.installer_path()), whole.substr(0, part));

  h.serve_installer(whole);
  h.cx.advance_clock(3600s);
  ASSERT_TRUE(h.runs_ended(2));
  EXPECT_EQ(h.status(), updated("0.16.0"));
  EXPECT_EQ(read_file(h.installer_path()), whole);
  EXPECT_EQ(lines_of(h.installer_record), kInstallerArguments);
}

TEST(UpdateManager, ACycleThatFindsARunGoingDoesNothing) {
  ManagerHarness h("0.15.0", xapp::AppReleaseChannel::BETA);
  std::atomic<bool> release_download {false};
  const std::string text = installer(h.installer_record);
  h.serve_release(h.release_json("0.16.0"));
  h.server.route("GET", "/download/setup", [&](const testing_support::ServedRequest&) {
    return Reply::streamed(
        [&](testing_support::ReplyStream& out) {
          while (!release_download.load()) out.pause(2ms);
          out.write(text);
        },
        "application/octet-stream");
  });
  h.init(h.settings());
  h.start_loop();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("/download/setup") == 1; }));
  // A minute on the beta channel: the run still downloads, so no check.
  h.cx.advance_clock(60s);
  h.cx.run_until_parked();
  EXPECT_EQ(h.requests_to("/release"), 1u);
  release_download = true;
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.status(), updated("0.16.0"));
  h.cx.advance_clock(60s);
  ASSERT_TRUE(h.runs_ended(2));
  EXPECT_EQ(h.requests_to("/release"), 2u);
}

TEST(UpdateManager, ABuildWithoutAReleaseServiceNeverChecks) {
  ManagerHarness h;
  auto settings = h.settings();
  settings.release_service_url.clear();
  h.init(settings);
  h.start_loop();
  h.cx.run_until_parked();
  h.cx.advance_clock(7200s);
  EXPECT_TRUE(h.capture.contains("xupdate::update_manager", "update_check=None, no release service in this build"));
  EXPECT_EQ(h.server.request_count(), 0u);
  EXPECT_TRUE(h.notified.empty());
  EXPECT_TRUE(xupdate::UpdateSettings::for_this_build().release_service_url.empty());
  EXPECT_EQ(xupdate::UpdateSettings::for_this_build().os, "linux");
}

}  // namespace
