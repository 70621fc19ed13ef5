/*
 * Runs the whole update cycle against a loopback release service and checks it from outside: by
 * the statuses notified, the captured log, the requests the service saw and the files left in the
 * prefix. A typical test arranges what the service offers, calls init and start_loop, then waits
 * with runs_ended(n) for the n-th finished run, advance_clock bringing on the next. Refusals and
 * failures are laid out as tables of cases, each on a harness of its own, so one case's links, log
 * and counters cannot reach another.
 */
#include "xupdate/update_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "testing/raw_http_server.h"
#include "update_fixture.h"
#include "xstd/base64.h"
#include "xupdate/verify_archive.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ArchiveEntry;
using testing_support::Reply;
using testing_support::ReleaseServer;
using testing_support::Spoiled;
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

struct ManagerHarness : UpdaterHarness {
  using UpdaterHarness::UpdaterHarness;
  // Starts after the base harness is built and ends before it is torn down, so the counts below
  // leave out what those steps log.
  xlog::ScopedCapture capture;

  std::size_t errors() { return count_lines(capture, "update, error="); }
  // Runs until a run has ended: `n` lines that end one in all.
  bool runs_ended(std::size_t n) {
    // Three lines can end a run: nothing newer, installed, or failed. The count covers the whole
    // capture, so a second run is awaited with n = 2, not 1. The comparison is for equality: a run
    // too many overshoots n, and the wait then times out and fails.
    return run_until([&] {
      return count_lines(capture, "app latest, ") + count_lines(capture, "updated, release_app_version=") + errors() == n;
    });
  }
  std::size_t archive_requests(std::string_view version) { return releases.requests_to(ReleaseServer::archive_path(version)); }
  // A folder never made counts as empty; is_empty alone would throw on a missing path.
  bool update_dir_is_empty() { return !std::filesystem::exists(update_dir) || std::filesystem::is_empty(update_dir); }
};

TEST(UpdateManager, ANewerReleaseIsDownloadedCheckedInstalledBesideTheRunningOneAndStarted) {
  ManagerHarness h;
  h.releases.publish("0.16.0", h.release_archive("0.16.0"));
  h.init(h.settings());
  h.start_loop();
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.errors(), 0u);
  EXPECT_EQ(h.status(), updated("0.16.0"));
  EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {kDownloading, kInstalling, updated("0.16.0")}));
  EXPECT_EQ(update_fixture::messages_of(h.capture, "xupdate::update_manager"),
            (std::vector<std::string> {"update_check=Automatic", "downloading, release_app_version=0.16.0",
                                       "installing, release_app_version=0.16.0", "updated, release_app_version=0.16.0"}));
  EXPECT_TRUE(h.capture.contains("xupdate::xrequest_release", "path=" + h.releases.url() + "/release?app_id="));
  ASSERT_EQ(h.releases.requests_to("/release"), 1u);
  EXPECT_NE(h.releases.server().requests()[0].target.find("&os=linux&arch=x86_64"), std::string::npos);

  // Switched in beside the running version, which stays until the new one
  // has started; nothing of it ran, and the checked archive is gone.
  EXPECT_EQ(h.current(), "0.16.0");
  EXPECT_EQ(h.previous(), "0.15.0");
  EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "0.16.0", "current", "previous"}));
  EXPECT_EQ(std::filesystem::status(h.root / "0.16.0" / "quorvel-ai-chat").permissions(), std::filesystem::perms(0755));
  EXPECT_TRUE(lines_of(h.starts).empty());
  EXPECT_TRUE(h.update_dir_is_empty());
  struct stat folder {};
  // The folder itself outlives the update, private; the emptiness checked above is therefore not
  // just absence.
  ASSERT_EQ(::stat(h.update_dir.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  // The desktop entry's launcher starts the new version.
  EXPECT_EQ(h.launch(), 0);
  EXPECT_EQ(lines_of(h.starts), (std::vector<std::string> {"0.16.0"}));

  // An hour on, the service still names 0.16.0: installed already, so
  // not fetched again, and no new notification.
  h.cx.advance_clock(3600s);
  ASSERT_TRUE(h.runs_ended(2));
  EXPECT_EQ(h.releases.requests_to("/release"), 2u);
  EXPECT_EQ(h.archive_requests("0.16.0"), 1u);
  EXPECT_EQ(h.status(), updated("0.16.0"));
  // Still the three from the first run: a check that finds its release already installed notifies
  // nothing, where one that starts from idle notifies idle once.
  EXPECT_EQ(h.notified.size(), 3u);

  // A later release replaces it; 0.16.0, which never opened its window,
  // goes, and the running version stays the one to go back to.
  h.releases.publish("0.16.1", h.release_archive("0.16.1"));
  h.cx.advance_clock(3600s);
  ASSERT_TRUE(h.runs_ended(3));
  EXPECT_EQ(h.status(), updated("0.16.1"));
  EXPECT_EQ(h.current(), "0.16.1");
  // The updater still reports 0.15.0 as its executable: launch() only ran a script that exited. So
  // 0.15.0, not the replaced 0.16.0, stays in `previous`.
  EXPECT_EQ(h.previous(), "0.15.0");
  EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "0.16.1", "current", "previous"}));
}

// Cases fail at different depths: on the record, during the transfer, in the digest or signature
// check, or while the archive is read. Whatever the depth, the installation must look as it did
// before the run.
TEST(UpdateManager, EachBadArchiveIsRefusedWithNothingUnpackedOrRun) {
  struct Case {
    const char* name;
    std::function<void(ManagerHarness&)> publish;
    std::function<std::string(ManagerHarness&)> error;
  };
  // Appends `extra` to a complete archive published with matching digest and signature, so the run
  // gets as far as unpacking and fails on the entry alone. `extra` is captured by value because
  // the returned function outlives the parameter.
  auto escaping = [](std::vector<ArchiveEntry> extra) {
    return [extra](ManagerHarness& h) { h.releases.publish("0.16.0", h.archive_of(h.release_entries("0.16.0", 0, extra))); };
  };
  const Case cases[] = {
      {"wrong digest", [](ManagerHarness& h) { h.releases.publish("0.16.0", h.release_archive("0.16.0"), {.digest = true}); },
       [](ManagerHarness&) { return std::string("update archive digest mismatch, sha256="); }},
      {"wrong signature",
       [](ManagerHarness& h) { h.releases.publish("0.16.0", h.release_archive("0.16.0"), {.signature = true}); },
       [](ManagerHarness&) { return std::string("update archive signature mismatch"); }},
      {"signed by another key",
       [](ManagerHarness& h) {
         ReleaseServer other;
         h.releases.publish("0.16.0", h.release_archive("0.16.0"));
         // The build's key is not the one the release was signed with.
         h.init([&] {
           // A second init, after the one in the loop below and before start_loop, so the run uses
           // these settings. The release itself is intact, and only the key differs.
           auto s = h.settings();
           s.release_public_key = other.key().public_key_base64();
           return s;
         }());
       },
       [](ManagerHarness&) { return std::string("update archive signature mismatch"); }},
      {"cut short", [](ManagerHarness& h) { h.releases.publish("0.16.0", h.release_archive("0.16.0"), {.cut_short = true}); },
       [](ManagerHarness&) { return std::string("error reading response body: transfer closed"); }},
      {"shorter than its record",
       [](ManagerHarness& h) {
         // The transfer completes, one byte short of the record: with 1000 bytes served, the
         // record would say 1001. In `cut short` the transfer itself breaks off, hence its
         // different error.
         std::string archive = h.release_archive("0.16.0");
         h.releases.publish("0.16.0", archive, {.size = archive.size() + 1});
       },
       [](ManagerHarness&) { return std::string("update archive size mismatch, size="); }},
      {"longer than its record",
       [](ManagerHarness& h) {
         // The reverse: for 1000 bytes the record would say 999. The message has size> and so
         // gives a bound, unlike the case above.
         std::string archive = h.release_archive("0.16.0");
         h.releases.publish("0.16.0", archive, {.size = archive.size() - 1});
       },
       [](ManagerHarness&) { return std::string("update archive size mismatch, size>"); }},
      {"too large to fetch",
       [](ManagerHarness& h) { h.releases.publish("0.16.0", h.release_archive("0.16.0"), {.size = xupdate::kMaxArchiveBytes + 1}); },
       [](ManagerHarness&) { return std::string("release refused, size="); }},
      {"a path that climbs out",
       escaping({ArchiveEntry::file("lib/quorvel-ai-chat/0.16.0/../../../escaped", "#!/bin/sh\n", 0755)}),
       [](ManagerHarness&) {
         // The three .. steps undo 0.16.0, quorvel-ai-chat and lib, so unpacked over the prefix
         // the file would land at prefix/escaped, which is looked for below. That is still inside
         // the prefix, and refused all the same.
         return std::string("archive path leaves its folder: lib/quorvel-ai-chat/0.16.0/../../../escaped");
       }},
      {"an absolute path",
       [](ManagerHarness& h) {
         h.releases.publish("0.16.0", h.archive_of(h.release_entries(
                                          "0.16.0", 0, {ArchiveEntry::file((h.dir / "escaped").string(), "x")})));
       },
       [](ManagerHarness& h) { return "archive path leaves its folder: " + (h.dir / "escaped").string(); }},
      {"a link out of the folder", escaping({ArchiveEntry::symlink("lib/quorvel-ai-chat/0.16.0/etc", "/etc")}),
       [](ManagerHarness&) { return std::string("archive link leaves its folder: lib/quorvel-ai-chat/0.16.0/etc -> /etc"); }},
      {"another version's program",
       [](ManagerHarness& h) { h.releases.publish("0.16.0", h.release_archive("0.17.0")); },
       [](ManagerHarness&) { return std::string("archive holds no program for 0.16.0"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerHarness h;
    // init comes before publish so that a case can call init again with other settings; both must
    // precede start_loop.
    h.init(h.settings());
    c.publish(h);
    h.start_loop();
    ASSERT_TRUE(h.runs_ended(1));
    EXPECT_EQ(h.errors(), 1u);
    EXPECT_TRUE(h.capture.contains("xupdate::update_manager", "update, error=" + c.error(h)))
        << update_fixture::messages_of(h.capture, "xupdate::update_manager").back();
    EXPECT_EQ(h.status(), UpdateStatus::idle());
    EXPECT_EQ(h.notified.back(), UpdateStatus::idle());
    // Only an archive whose checks passed is opened.
    const bool opened = std::find(h.notified.begin(), h.notified.end(), kInstalling) != h.notified.end();
    // Messages that begin with `archive ` come from unpacking, after Installing was notified.
    // `archive holds no program for 0.16.0` is one; `update archive digest mismatch` begins with
    // `update`, so there Installing must be absent.
    EXPECT_EQ(opened, std::string(c.error(h)).starts_with("archive "));
    // Nothing unpacked, switched, left or run.
    EXPECT_EQ(h.current(), "0.15.0");
    EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "current"}));
    EXPECT_TRUE(h.update_dir_is_empty());
    EXPECT_FALSE(std::filesystem::exists(h.dir / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(h.prefix / "escaped"));
    EXPECT_TRUE(lines_of(h.starts).empty());
    EXPECT_EQ(h.launch(), 0);
    EXPECT_EQ(lines_of(h.starts), (std::vector<std::string> {"0.15.0"}));
  }
}

TEST(UpdateManager, OnlyANewerVersionIsInstalled) {
  struct Case {
    const char* release;
    bool newer;
  };
  // A pre-release ranks below its release, so 0.15.0-rc.1 is older than the running 0.15.0 while
  // 0.16.0-beta.1 is newer. 0.15.0+build.7 counts as newer, so build metadata takes part in this
  // comparison, although semantic versioning's precedence ignores it.
  const Case cases[] = {
      {"0.15.0", false},       {"0.15.0-rc.1", false}, {"0.14.9", false}, {"0.15.0+build.7", true},
      {"0.16.0-beta.1", true}, {"0.15.1", true},       {"1.0.0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    ManagerHarness h;
    h.releases.publish(c.release, h.release_archive(c.release));
    h.init(h.settings());
    h.start_loop();
    ASSERT_TRUE(h.runs_ended(1));
    EXPECT_EQ(h.errors(), 0u);
    if (c.newer) {
      EXPECT_EQ(h.status(), updated(c.release));
      EXPECT_EQ(h.current(), c.release);
    } else {
      // Idle, notified once; nothing fetched or installed.
      EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {UpdateStatus::idle()}));
      EXPECT_EQ(h.archive_requests(c.release), 0u);
      // The harness does not create the folder, so its absence shows that the run ended before
      // preparing a download.
      EXPECT_FALSE(std::filesystem::exists(h.update_dir));
      EXPECT_EQ(h.current(), "0.15.0");
      EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "current"}));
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
  // Failures while the record is fetched or parsed come before Downloading, so only the return to
  // idle is notified.
  const std::vector<UpdateStatus> at_release {UpdateStatus::idle()};
  // Downloading is notified once a newer record has been parsed, ahead of the checks on its url
  // and signature, so a refused record shows it too.
  const std::vector<UpdateStatus> at_download {kDownloading, UpdateStatus::idle()};
  // Closes the url string that a case leaves open and completes the record. The digest has 64 hex
  // digits and the signature decodes to 64 bytes, so neither length is what a case using it fails
  // on.
  const std::string record_tail = R"(","size":10,"sha256":")" + std::string(64, 'a') + R"(","signature":")" +
                                  xstd::base64::encode(std::string(64, 's')) + R"("})";
  const Case cases[] = {
      {"release 404", [](ManagerHarness& h) { h.releases.server().route("GET", "/release", Reply::text("not found", 404)); },
       [](ManagerHarness&) { return std::string("request release, body=not found"); }, at_release},
      {"release 204", [](ManagerHarness& h) { h.releases.server().route("GET", "/release", Reply::text("", 204)); },
       [](ManagerHarness&) { return std::string("deserialize release, body="); }, at_release},
      {"a record without its checks",
       [](ManagerHarness& h) {
         h.releases.server().route("GET", "/release", Reply::json(R"({"appVersion":"0.16.0","url":"https://x/a"})"));
       },
       [](ManagerHarness&) { return std::string(R"(deserialize release, body={"appVersion":"0.16.0","url":"https://x/a"})"); },
       at_release},
      {"a record past its bound",
       [](ManagerHarness& h) {
         // One byte over the bound: 65537 spaces against 65536. The error is about the length, not
         // about the blank content.
         h.releases.server().route("GET", "/release", Reply::json(std::string(xupdate::kMaxReleaseBodyBytes + 1, ' ')));
       },
       [](ManagerHarness&) { return std::string("response body is larger than 65536 bytes"); }, at_release},
      {"archive 404",
       [&](ManagerHarness& h) {
         h.releases.server().route("GET", "/release",
                                   Reply::json(R"({"appVersion":"0.16.0","url":")" + h.releases.server().url("/missing") + record_tail));
       },
       [](ManagerHarness&) { return std::string("Failed to download update file, app_version=0.16.0"); }, at_download},
      {"archive elsewhere over http",
       [&](ManagerHarness& h) {
         // settings() allows plain http to loopback, and the exemption does not stretch to another
         // host.
         h.releases.server().route("GET", "/release",
                                   Reply::json(R"({"appVersion":"0.16.0","url":"http://updates.example.com/a)" + record_tail));
       },
       [](ManagerHarness&) { return std::string("refused insecure url: http://updates.example.com/a"); }, at_download},
      {"a signature of another length",
       [](ManagerHarness& h) {
         // The digest is well formed; the signature is 12 base64 characters, 9 bytes where 64 are
         // required.
         h.releases.server().route(
             "GET", "/release",
             Reply::json(R"({"appVersion":"0.16.0","url":"https://x/a","size":10,"sha256":")" + std::string(64, 'a') +
                         R"(","signature":"c2lnbmF0dXJl"})"));
       },
       [](ManagerHarness&) { return std::string("release refused, signature is not 64 bytes of base64"); }, at_download},
      {"a plain file named update",
       [](ManagerHarness& h) {
         h.releases.publish("0.16.0", h.release_archive("0.16.0"));
         write_file(h.update_dir, "notes");
       },
       [](ManagerHarness& h) { return "unable to remove " + h.update_dir.string() + ": Not a directory"; }, at_download},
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
    EXPECT_EQ(h.current(), "0.15.0");
  }
}

TEST(UpdateManager, AnUnreachableServiceIsTriedAgainAnIntervalLater) {
  ManagerHarness h;
  auto settings = h.settings();
  // No one listens on this port, so the connection fails without reaching h.releases.
  settings.release_service_url = "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port());
  h.init(settings);
  h.start_loop();
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {UpdateStatus::idle()}));
  h.cx.advance_clock(3600s);
  // A failed run does not end the loop: the next interval brings another, for two ending lines in
  // all.
  ASSERT_TRUE(h.runs_ended(2));
}

TEST(UpdateManager, ACutDownloadLeavesNothingAndTheNextRunStartsAfresh) {
  ManagerHarness h;
  const std::string archive = h.release_archive("0.16.0");
  h.releases.publish("0.16.0", archive, {.cut_short = true});
  h.init(h.settings());
  h.start_loop();
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.errors(), 1u);
  EXPECT_EQ(h.notified, (std::vector<UpdateStatus> {kDownloading, UpdateStatus::idle()}));
  // Nothing is kept to resume from, so the next run has to fetch the whole archive.
  EXPECT_TRUE(h.update_dir_is_empty());

  h.releases.publish("0.16.0", archive);
  h.cx.advance_clock(3600s);
  ASSERT_TRUE(h.runs_ended(2));
  EXPECT_EQ(h.status(), updated("0.16.0"));
  EXPECT_EQ(h.current(), "0.16.0");
}

TEST(UpdateManager, ACycleThatFindsARunGoingDoesNothing) {
  ManagerHarness h("0.15.0", xapp::AppReleaseChannel::BETA);
  // Set by the test and read by the reply on the server's side while the test goes on, hence
  // atomic.
  std::atomic<bool> release_download {false};
  const std::string archive = h.release_archive("0.16.0");
  h.releases.publish("0.16.0", archive);
  // Set after publish, to take the place of the archive reply set up there: the body is held back
  // until release_download is true.
  h.releases.server().route("GET", ReleaseServer::archive_path("0.16.0"), [&](const testing_support::ServedRequest&) {
    Reply reply = Reply::streamed(
        [&](testing_support::ReplyStream& out) {
          while (!release_download.load()) out.pause(2ms);
          out.write(archive);
        },
        "application/gzip");
    reply.content_length = archive.size();
    return reply;
  });
  h.init(h.settings());
  h.start_loop();
  // Waits until the archive was asked for, so the clock moves only once the download is certain to
  // be under way.
  ASSERT_TRUE(h.run_until([&] { return h.archive_requests("0.16.0") == 1; }));
  // A minute on the beta channel: the run still downloads, so no check.
  h.cx.advance_clock(60s);
  h.cx.run_until_parked();
  EXPECT_EQ(h.releases.requests_to("/release"), 1u);
  release_download = true;
  // The cycle that was skipped logged no ending line; had it done so, the count would be 2 and
  // this wait would fail.
  ASSERT_TRUE(h.runs_ended(1));
  EXPECT_EQ(h.status(), updated("0.16.0"));
  h.cx.advance_clock(60s);
  ASSERT_TRUE(h.runs_ended(2));
  EXPECT_EQ(h.releases.requests_to("/release"), 2u);
}

TEST(UpdateManager, AProgramThatMayNotUpdateNeverChecksAndSaysWhyOnce) {
  struct Case {
    const char* name;
    std::function<void(ManagerHarness&, xupdate::UpdateSettings&)> arrange;
    std::function<std::string(ManagerHarness&)> said;
  };
  // Makes an `arrange` that changes only the path the program reports as its own; no file need
  // exist there.
  auto at = [](std::filesystem::path exe) {
    return [exe](ManagerHarness&, xupdate::UpdateSettings& s) {
      s.executable_path = [exe]() -> xstd::Result<std::filesystem::path> { return exe; };
    };
  };
  const Case cases[] = {
      {"no release service", [](ManagerHarness&, xupdate::UpdateSettings& s) { s.release_service_url.clear(); },
       [](ManagerHarness&) { return std::string("update_check=None, no release service in this build"); }},
      {"no release key", [](ManagerHarness&, xupdate::UpdateSettings& s) { s.release_public_key.clear(); },
       [](ManagerHarness&) { return std::string("update_check=None, no release key in this build"); }},
      {"a key that is no key", [](ManagerHarness&, xupdate::UpdateSettings& s) { s.release_public_key = "c2hvcnQ="; },
       [](ManagerHarness&) { return std::string("update_check=None, no release key in this build"); }},
      {"the package manager's", at("/usr/lib/quorvel-ai-chat/0.15.0/quorvel-ai-chat"),
       [](ManagerHarness&) {
         return std::string("update_check=None, installed by the package manager: /usr/lib/quorvel-ai-chat/0.15.0/quorvel-ai-chat");
       }},
      {"a build tree",
       [at](ManagerHarness& h, xupdate::UpdateSettings& s) {
         write_file(h.dir / "build" / "quorvel-ai-chat", "");
         at(h.dir / "build" / "quorvel-ai-chat")(h, s);
       },
       [](ManagerHarness& h) {
         return "update_check=None, not an installed version folder: " + (h.dir / "build" / "quorvel-ai-chat").string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerHarness h;
    // A newer release is on offer, so a check made by mistake would reach the service and show in
    // the request count.
    h.releases.publish("0.16.0", h.release_archive("0.16.0"));
    auto settings = h.settings();
    c.arrange(h, settings);
    h.init(settings);
    h.start_loop();
    h.cx.run_until_parked();
    ASSERT_TRUE(h.run_until([&] { return count_lines(h.capture, "update_check=None") == 1; }));
    // Two of the hourly intervals used above. The count below takes in every update_check= line,
    // so neither a repeated reason nor a check may follow.
    h.cx.advance_clock(7200s);
    h.cx.run_until_parked();
    EXPECT_EQ(count_lines(h.capture, "update_check="), 1u);
    EXPECT_TRUE(h.capture.contains("xupdate::update_manager", c.said(h)));
    EXPECT_EQ(h.releases.server().request_count(), 0u);
    EXPECT_TRUE(h.notified.empty());
    EXPECT_EQ(h.current(), "0.15.0");
  }
  // Holds only when the tests are built for Linux on x86_64.
  EXPECT_EQ(xupdate::UpdateSettings::for_this_build().os, "linux");
  EXPECT_EQ(xupdate::UpdateSettings::for_this_build().arch, "x86_64");
}

TEST(UpdateManager, TheVersionAnUpdateReplacedGoesOnceTheNewOneHasStarted) {
  // 0.16.0 was switched in over 0.15.0 and now runs.
  ManagerHarness h("0.16.0");
  // The constructor has pointed `current` at 0.16.0 and made it the running program; these lines
  // add the 0.15.0 that was replaced.
  write_file(h.root / "0.15.0" / "quorvel-ai-chat", "");
  std::filesystem::create_directory_symlink("0.15.0", h.root / "previous");
  auto settings = h.settings();
  // Without a service no check is made, so the tidying seen below does not depend on one.
  settings.release_service_url.clear();
  h.init(settings);
  h.start_loop();
  ASSERT_TRUE(h.run_until([&] { return count_lines(h.capture, "update_check=None") == 1; }));
  EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.16.0", "current"}));
  EXPECT_EQ(h.errors(), 0u);

  // The old version started while a new one waits: both stay.
  ManagerHarness old;
  // `current` is moved to 0.16.0 by hand while this harness still runs 0.15.0, the state after a
  // switch and before the new version starts. Deleting on the presence of `previous` alone would
  // remove the running program.
  write_file(old.root / "0.16.0" / "quorvel-ai-chat", "");
  std::filesystem::remove(old.root / "current");
  std::filesystem::create_directory_symlink("0.16.0", old.root / "current");
  std::filesystem::create_directory_symlink("0.15.0", old.root / "previous");
  old.init(old.settings());
  old.start_loop();
  ASSERT_TRUE(old.runs_ended(1));
  EXPECT_EQ(old.root_entries(), (std::vector<std::string> {"0.15.0", "0.16.0", "current", "previous"}));
}

}  // namespace
