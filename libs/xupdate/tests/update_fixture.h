#pragma once
// What the updater's tests share: small shell programs written into a
// temporary folder (installers and helpers that record their arguments and
// exit as told), an installed program's folder, and an application over
// the test platform with the real I/O runtime and HTTP client, a loopback
// release service and the updater's global.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "default-http-client/default_http_client.h"
#include "loom-testing/test_app_context.h"
#include "loom/app/log_error.h"
#include "testing/http_server.h"
#include "testing/temp_dir.h"
#include "testing/test_program.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"
#include "xupdate/init.h"
#include "xupdate/update_manager.h"

namespace update_fixture {

using testing_support::lines_of;
using testing_support::read_file;
using testing_support::recording_script;
using testing_support::write_file;
using testing_support::write_program;

// An installer served for download: a whole script.
inline std::string script(std::string_view body) { return "#!/bin/sh\n" + std::string(body); }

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

// An application whose program lies in <temp>/app, with the updater set
// up against `server` (release service and download host in one).
struct UpdaterHarness {
  testing_support::TempDir dir;
  std::filesystem::path app_dir = dir / "app";
  std::filesystem::path executable = app_dir / "quorvel-ai-chat";
  testing_support::HttpServer server;
  loom_testing::TestAppContext cx;
  loom::entity::Entity<xupdate::UpdateState> state;
  std::vector<xupdate::UpdateStatus> notified;
  loom::subscription::Subscription observer;

  explicit UpdaterHarness(std::string_view version = "0.15.0",
                          xapp::AppReleaseChannel channel = xapp::AppReleaseChannel::STABLE) {
    std::filesystem::create_directories(app_dir);
    write_file(executable, "");
    cx.update([&](loom::app::App& app) {
      xruntime::init(app);
      state = app.new_entity<xupdate::UpdateState>([&](auto&) {
        return xupdate::UpdateState {xstd::SharedString("5f0c3a8e-1b7d-4c2e-9a6f-3d8b2e7c4a19"),
                                     xstd::SharedString("Quorvel AI Chat"),
                                     xupdate::SemanticVersion::parse(version).value(), channel,
                                     xupdate::UpdateStatus::idle()};
      });
      observer = app.observe(state, [this](loom::entity::Entity<xupdate::UpdateState> s, loom::app::App& app) {
        notified.push_back(s.read(app).status);
      });
    });
  }
  ~UpdaterHarness() {
    observer = {};
    cx.update([&](loom::app::App&) { state = {}; });
  }

  xupdate::UpdateSettings settings(std::string service = "") {
    xupdate::UpdateSettings s;
    s.release_service_url = service.empty() ? server.url("") : service;
    s.os = "linux";
    s.arch = "x86_64";
    s.url_policy.allow_loopback_http = true;
    s.executable_path = [exe = executable]() -> xstd::Result<std::filesystem::path> { return exe; };
    return s;
  }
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
    return wait_for([&] {
      cx.run_until_parked();
      return done();
    });
  }
  // The release service's answer from now on.
  void serve_release(std::string body, int status = 200) {
    server.route("GET", "/release", testing_support::Reply::json(std::move(body), status));
  }
  void serve_installer(std::string text) {
    server.route("GET", "/download/setup", testing_support::Reply::text(std::move(text)));
  }
  std::string release_json(std::string_view version, std::string_view path = "/download/setup") {
    return "{\"appVersion\":\"" + std::string(version) + "\",\"url\":\"" + server.url(path) + "\"}";
  }
  std::size_t requests_to(std::string_view path) {
    std::size_t n = 0;
    for (const auto& r : server.requests())
      if (r.path == path) ++n;
    return n;
  }
  std::filesystem::path installer_path() const { return app_dir / "update" / "Quorvel AI Chat Setup"; }
};

}  // namespace update_fixture
