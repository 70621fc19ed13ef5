/*
 * Sets up and drives the updater against real files, processes and loopback HTTP. Constructing
 * UpdaterHarness lays out the installed version and creates the observed state; a test then
 * publishes a release, adjusts settings() where needed, and calls init before start_loop. Nothing
 * in the loop is awaited there: run_until alternates between draining the app and asking a
 * condition. Afterwards the test reads the outcome from notified, the links, the root's entries
 * and the starts file.
 */
#pragma once
// What the updater's tests share: an installed program in a temporary
// prefix (the real launcher, a version folder whose "program" is a script
// that notes its start and exits as told, "current" naming it), release
// archives of such programs, and an application over the test platform
// with the real I/O runtime and HTTP client, a loopback release service
// and the updater's global.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "default-http-client/default_http_client.h"
#include "loom-testing/test_app_context.h"
#include "loom/app/app_manager.h"
#include "loom/app/log_error.h"
#include "testing/release_archive.h"
#include "testing/release_server.h"
#include "testing/source_dir.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "testing/test_program.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"
#include "xupdate/init.h"
#include "xupdate/install_layout.h"
#include "xupdate/update_manager.h"

namespace update_fixture {

using testing_support::ArchiveEntry;
using testing_support::lines_of;
using testing_support::read_file;
using testing_support::write_file;
using testing_support::write_program;

// Looks at `done` before the clock, so a condition that already holds succeeds whatever the limit.
// The limit is real time on the steady clock and is only noticed between calls of `done`, which
// must not block.
inline bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::shared_ptr<http_client::HttpClient> loopback_client() {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  options.timeout = std::chrono::seconds(20);
  return default_http_client::DefaultHttpClient::create(std::move(options));
}

inline std::size_t count_lines(const xlog::ScopedCapture& capture, std::string_view text) {
  std::size_t n = 0;
  for (const auto& r : capture.records())
    if (r.message.find(text) != std::string::npos) ++n;
  return n;
}

inline std::vector<std::string> messages_of(const xlog::ScopedCapture& capture, std::string_view target) {
  std::vector<std::string> out;
  for (const auto& r : capture.records())
    if (r.target == target) out.push_back(r.message);
  return out;
}

// A missing link reads as "(none)", so a comparison fails with both texts shown instead of
// stopping on an empty result.
inline std::string link_of(const std::filesystem::path& link) {
  return xupdate::link_target(link).value_or("(none)");
}

// An installed program under <temp>/prefix, and the application around it.
struct UpdaterHarness {
  testing_support::TempDir dir;
  std::filesystem::path prefix = dir / "prefix";
  std::filesystem::path root = prefix / "lib" / "quorvel-ai-chat";
  std::filesystem::path launcher = prefix / "bin" / "quorvel-ai-chat";
  // Outside the prefix and not created here, so a test can tell from its absence that no download
  // was prepared.
  std::filesystem::path update_dir = dir / "data" / "update";
  // Every program started appends its version here, one a line.
  std::filesystem::path starts = dir / "starts";
  // Names the version folder that holds the running program; it does not change when an update
  // moves `current`.
  std::string running;
  testing_support::ReleaseServer releases;
  loom_testing::TestAppContext cx;
  loom::entity::Entity<xupdate::UpdateState> state;
  // One entry per notification, equal statuses included; the idle status the state is created with
  // is not among them.
  std::vector<xupdate::UpdateStatus> notified;
  loom::subscription::Subscription observer;

  explicit UpdaterHarness(std::string_view version = "0.15.0",
                          xapp::AppReleaseChannel channel = xapp::AppReleaseChannel::STABLE)
      : running(version) {
    write_program(root / running / "quorvel-ai-chat", program_body(running));
    // Relative, so the link resolves within root and link_of gives the bare version, such as
    // 0.15.0.
    std::filesystem::create_directory_symlink(running, root / "current");
    std::filesystem::create_directories(launcher.parent_path());
    std::filesystem::copy_file(testing_support::source_dir() / "app/quorvel-ai-chat/install/quorvel-ai-chat.sh", launcher);
    std::filesystem::permissions(launcher, std::filesystem::perms(0755));
    cx.update([&](loom::app::App& app) {
      xruntime::init(app);
      state = app.new_entity<xupdate::UpdateState>([&](auto&) {
        return xupdate::UpdateState {xstd::SharedString("5f0c3a8e-1b7d-4c2e-9a6f-3d8b2e7c4a19"),
                                     xstd::SharedString("Quorvel AI Chat"),
                                     xupdate::SemanticVersion::parse(version).value(), channel,
                                     xupdate::UpdateStatus::idle()};
      });
      // Observed before init, so no status the updater notifies is missed. The callback holds
      // `this`: the harness has to stay at one address.
      observer = app.observe(state, [this](loom::entity::Entity<xupdate::UpdateState> s, loom::app::App& app) {
        notified.push_back(s.read(app).status);
      });
    });
  }
  ~UpdaterHarness() {
    // The subscription ends first, then the entity handle is let go inside an app update, while cx
    // is still alive.
    observer = {};
    cx.update([&](loom::app::App&) { state = {}; });
  }

  // A version's program: notes its start, then exits with `code`.
  std::string program_body(std::string_view version, int code = 0) const {
    // For 0.16.0 and code 0 this gives an echo of '0.16.0' appended to the starts file, then exit
    // 0. There is no #! line in it; release_entries puts one in front.
    return "echo '" + std::string(version) + "' >> '" + starts.string() + "'\nexit " + std::to_string(code) + "\n";
  }
  std::filesystem::path executable() const { return root / running / "quorvel-ai-chat"; }

  // The installed tree of `version` as a release archive holds it, with
  // `extra` entries after it.
  std::vector<ArchiveEntry> release_entries(std::string_view version, int code = 0,
                                            std::vector<ArchiveEntry> extra = {}) const {
    const std::string folder = "lib/quorvel-ai-chat/" + std::string(version);
    std::vector<ArchiveEntry> entries {
        ArchiveEntry::folder("bin"),
        ArchiveEntry::file("bin/quorvel-ai-chat", read_file(launcher), 0755),
        ArchiveEntry::folder(folder),
        ArchiveEntry::file(folder + "/quorvel-ai-chat", "#!/bin/sh\n" + program_body(version, code), 0755),
        ArchiveEntry::symlink("lib/quorvel-ai-chat/current", std::string(version)),
        ArchiveEntry::file("share/applications/ai.quorvel.chat.desktop", "[Desktop Entry]\n"),
    };
    // Behind the good tree, so an unpacker reaches a bad extra entry only after entries it could
    // accept.
    for (auto& e : extra) entries.push_back(std::move(e));
    return entries;
  }
  std::string archive_of(const std::vector<ArchiveEntry>& entries) {
    const auto path = dir / "made.tar.gz";
    testing_support::write_tar_gz(path, entries);
    std::string bytes = read_file(path);
    std::filesystem::remove(path);
    return bytes;
  }
  std::string release_archive(std::string_view version, int code = 0) { return archive_of(release_entries(version, code)); }

  xupdate::UpdateSettings settings() {
    xupdate::UpdateSettings s;
    s.release_service_url = releases.url();
    s.release_public_key = releases.key().public_key_base64();
    s.os = "linux";
    s.arch = "x86_64";
    s.url_policy.allow_loopback_http = true;
    s.executable_path = [exe = executable()]() -> xstd::Result<std::filesystem::path> { return exe; };
    s.update_dir = update_dir;
    return s;
  }
  // Has to come before start_loop, whose run_check_loop is given only the app and so must find its
  // settings there.
  void init(xupdate::UpdateSettings s) {
    cx.update([&](loom::app::App& app) { xupdate::init(app, loopback_client(), state, std::move(s)); });
  }
  void start_loop() {
    cx.update([&](loom::app::App& app) {
      loom::app::task_detach_and_log_err(app, xupdate::UpdateManager::run_check_loop(app));
    });
  }
  xupdate::UpdateStatus status() {
    return cx.update([&](loom::app::App& app) { return state.read(app).status; });
  }
  bool run_until(const std::function<bool()>& done) {
    // HTTP replies arrive from outside the app's own queue, so one drain is not enough: each poll
    // drains again before asking.
    return wait_for([&] {
      cx.run_until_parked();
      return done();
    });
  }
  void quit() {
    cx.update([](loom::app::App& app) { loom::app::app_manager::handle_platform_quit(app); });
  }
  // Starts the program as the desktop entry does, through the launcher;
  // its exit code.
  int launch() {
    testing_support::SpawnedProcess started({launcher.string()}, {"PATH=/usr/bin:/bin"}, dir / "launch.log");
    // Waits at most 60 seconds; a program still going then fails the expectation and gives -1,
    // which differs from the 0 of a normal start.
    auto ended = started.wait(std::chrono::seconds(60));
    EXPECT_TRUE(ended) << started.output();
    return ended ? ended->exit_code : -1;
  }
  std::string current() const { return link_of(root / "current"); }
  std::string previous() const { return link_of(root / "previous"); }
  // The versions that have a folder in the root, and anything else there.
  std::vector<std::string> root_entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorted, digits come before letters, so versions stand ahead
    // of `current` and `previous`.
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace update_fixture
