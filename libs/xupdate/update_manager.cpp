/*
 * Runs the updater: a loop on the foreground executor starts a run at each interval, and a run
 * asks for the latest release, then downloads, verifies and installs it. File work goes to the
 * blocking pool, while status changes go through the application. The loop and its runs share two
 * pointers: the slot, which holds the current run's task and keeps a second from starting, and the
 * version installed by this process, which keeps a release from being fetched twice. A failure at
 * any step of a run returns early to the wrapper, which logs it and sets the status to Idle.
 */
#include "xupdate/update_manager.h"

#include <fmt/format.h>

#include "loom/app/app.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xupdate/install.h"
#include "xupdate/install_layout.h"
#include "xupdate/verify_archive.h"
#include "xupdate/xrequest_release.h"
#include "xupdate/xrequest_update_file.h"
#include "xupdate/xupdate_file_path.h"
#include "xdirs/xdirs.h"
#include "xruntime/xruntime.h"

#include <sys/utsname.h>
#include <unistd.h>

#ifndef XUPDATE_RELEASE_SERVICE_URL
#define XUPDATE_RELEASE_SERVICE_URL ""
#endif
#ifndef XUPDATE_RELEASE_PUBLIC_KEY
#define XUPDATE_RELEASE_PUBLIC_KEY ""
#endif

namespace xupdate {

using loom::app::App;
using loom::app::Context;
using loom::app::WeakApp;

std::chrono::seconds check_interval(xapp::AppReleaseChannel channel) {
  return channel == xapp::AppReleaseChannel::BETA ? std::chrono::seconds(60) : std::chrono::seconds(3600);
}

namespace {

// The machine's architecture as the kernel names it ("x86_64", "aarch64").
std::string machine_architecture() {
  struct utsname name {};
  // A failed uname does not stop the updater; "unknown" then goes to the service as the
  // architecture.
  if (::uname(&name) != 0) return "unknown";
  return name.machine;
}

}  // namespace

UpdateSettings UpdateSettings::for_this_build() {
  UpdateSettings settings;
  settings.release_service_url = XUPDATE_RELEASE_SERVICE_URL;
  settings.release_public_key = XUPDATE_RELEASE_PUBLIC_KEY;
  settings.os = "linux";
  settings.arch = machine_architecture();
  settings.executable_path = current_executable_path;
  settings.update_dir = xdirs::data_dir(kProgramName) / "update";
  return settings;
}

namespace {

using Slot = std::shared_ptr<std::optional<scheduler::Task<void>>>;

// Does nothing when the state has been released, since the update's result is dropped. With notify
// false the value is written without telling observers.
void set_status(const loom::entity::WeakEntity<UpdateState>& state, App& app, UpdateStatus status, bool notify) {
  (void)state.update(app, [&](UpdateState& s, Context<UpdateState>& cx) {
    s.status = std::move(status);
    if (notify) cx.notify();
  });
}

// Blocking work of a run, on the runtime's blocking pool.
template <class F>
scheduler::Task<std::invoke_result_t<F&>> on_blocking_pool(const WeakApp& app, F f) {
  using R = std::invoke_result_t<F&>;
  // Starting the work needs the application, so it happens inside an update; if that fails, f is
  // not run and the error becomes this task's result. The callable is moved through both lambdas,
  // so it need not be copied.
  auto started = app.update([&](App& cx) {
    return xruntime::spawn_runtime(cx, [f = std::move(f)]() mutable -> scheduler::Task<R> {
      auto blocking = io_runtime::run_blocking([f = std::move(f)](const std::atomic<bool>*) mutable { return f(); });
      co_return co_await blocking;
    });
  });
  auto work = CO_TRY(std::move(started));
  R done = co_await work;
  co_return done;
}

// Blocking work on a downloaded archive, which goes when the work fails.
template <class F>
auto removing_on_failure(std::filesystem::path file, F f) {
  return [file = std::move(file), f = std::move(f)]() mutable -> xstd::Result<void> {
    xstd::Result<void> done = f();
    if (done.is_error()) {
      // A failed removal is ignored so that the caller gets the error of the work itself.
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
    return done;
  };
}

// Ends the run's slot and, after a failure, logs it and goes back to Idle.
// NOTE: the slot, which holds this task, is held weakly.
scheduler::Task<void> run_and_settle(WeakApp app, UpdateRun run, std::weak_ptr<Slot::element_type> weak_slot) {
  // The run is passed as a copy, because its state handle is needed again below if it fails.
  auto running = UpdateManager::run_update(app, run);
  xstd::Result<void> result = co_await running;
  (void)app.update([&](App& cx) {
    // This task's own handle: detached, so that it runs on to its end.
    if (Slot slot = weak_slot.lock(); slot && slot->has_value()) {
      // The handle is moved out before the slot is emptied. Resetting the slot with the handle
      // still inside would destroy the task whose code is running here. The empty slot is what
      // lets the next cycle start a run.
      scheduler::Task<void> self = std::move(**slot);
      slot->reset();
      self.detach();
    }
    if (result.is_error()) {
      XLOG_ERROR(kManagerTarget, "update, error={}", result.error().display());
      set_status(run.update_state, cx, UpdateStatus::idle(), true);
    }
  });
}

// What the loop keeps between its cycles: the state weakly, so that a loop
// waiting on its timer never keeps it past the application.
struct LoopParts {
  loom::entity::WeakEntity<UpdateState> update_state;
  std::shared_ptr<http_client::HttpClient> client;
  UpdateSettings settings;
  std::shared_ptr<std::optional<SemanticVersion>> installed;
  std::chrono::seconds interval;
  Slot slot;
};

xstd::Result<void> start_cycle(App& app, const LoopParts& parts) {
  // A full slot means a run is still going; the cycle is skipped and counts as a success.
  if (parts.slot->has_value()) return {};
  if (!parts.update_state.upgrade()) return xstd::error("entity released");
  XLOG_DEBUG(kManagerTarget, "update_check=Automatic");
  // Copies the parts because the loop needs them again. The installed version is a shared pointer,
  // so what this run records is seen by later ones.
  UpdateRun run {parts.update_state, parts.client, parts.settings, parts.installed};
  *parts.slot = app.foreground_executor().spawn(run_and_settle(app.to_async(), std::move(run), parts.slot));
  return {};
}

// Why this program checks for nothing, or its layout when it may update.
xstd::Result<InstallLayout> updatable_layout(const UpdateSettings& settings) {
  ExecutablePath executable_path = settings.executable_path ? settings.executable_path : current_executable_path;
  std::filesystem::path executable = TRY(executable_path());
  InstallLayout layout = TRY(install_layout(executable));
  // Tests the root folder for write permission, since an update adds a version there. The check is
  // made when the loop starts and again in each run before its download, as permissions can change
  // in between.
  if (::access(layout.root.c_str(), W_OK) != 0) return xstd::error("unable to write " + layout.root.string());
  return layout;
}

scheduler::Task<xstd::Result<void>> check_loop(WeakApp app, LoopParts parts) {
  // Runs before the settings are looked at, so the replaced version is cleaned up even when this
  // build checks for no updates. A failed clean-up is only logged and does not stop the checks.
  auto laid_out = on_blocking_pool(app, [settings = parts.settings]() -> xstd::Result<InstallLayout> {
    InstallLayout layout = TRY(updatable_layout(settings));
    // This version has started: the one it replaced is no longer needed.
    if (auto confirmed = confirm_started(layout); confirmed.is_error())
      XLOG_ERROR(kManagerTarget, "update, error={}", confirmed.error().display());
    return layout;
  });
  xstd::Result<InstallLayout> layout = co_await laid_out;
  if (parts.settings.release_service_url.empty()) {
    XLOG_INFO(kManagerTarget, "update_check=None, no release service in this build");
    co_return xstd::Result<void> {};
  }
  if (parse_release_key(parts.settings.release_public_key).is_error()) {
    XLOG_INFO(kManagerTarget, "update_check=None, no release key in this build");
    co_return xstd::Result<void> {};
  }
  // Tested after the service and the key, so a single reason is logged when several apply.
  if (layout.is_error()) {
    XLOG_INFO(kManagerTarget, "update_check=None, {}", layout.error().display());
    co_return xstd::Result<void> {};
  }
  while (true) {
    // There are two layers of error here: the outer one when the application could not be reached,
    // the inner one from start_cycle. Both are logged and the loop goes on.
    auto cycle = app.update([&](App& cx) { return start_cycle(cx, parts); });
    if (cycle.is_error()) loom::app::log_error_with_location(cycle.error());
    else if (cycle->is_error()) loom::app::log_error_with_location(cycle->error());
    // The interval counts from the start of a cycle, not from the end of its run. At 60 seconds, a
    // run that takes 150 is still found going by the cycles at about 60 and 120, and the one at
    // about 180 starts the next.
    co_await app.background_executor().timer(parts.interval);
  }
}

}  // namespace

scheduler::Task<xstd::Result<void>> UpdateManager::run_check_loop(App& app) {
  const UpdateManager& manager = app.global<UpdateManager>();
  // Copies what the loop needs from the global once, so later changes to the manager's settings or
  // interval do not reach a running loop. The slot and the installed version are shared pointers
  // and stay common to both.
  LoopParts parts {manager.update_state.downgrade(), manager.client,           manager.settings,
                   manager.installed_version,          manager.check_interval, manager.update_task};
  return app.foreground_executor().spawn(check_loop(app.to_async(), std::move(parts)));
}

scheduler::Task<xstd::Result<void>> UpdateManager::run_update(WeakApp app, UpdateRun run) {
  // Reads the state once into a copy, so the run works from one version, channel and status and
  // holds no strong handle while its requests are out.
  auto snapshot_read = app.try_update([&](App& cx) -> xstd::Result<UpdateState> {
    return TRY(run.update_state.upgrade_or_released()).read(cx);
  });
  const UpdateState snapshot = CO_TRY(std::move(snapshot_read));

  ReleaseQuery query {run.settings.release_service_url, std::string(snapshot.app_id.view()),
                      std::string(xapp::channel_name(snapshot.app_release)), run.settings.os, run.settings.arch};
  auto requesting = xrequest_release(app, run.client, std::move(query), run.settings.url_policy);
  xstd::Result<Release> requested = co_await requesting;
  Release release = CO_TRY(std::move(requested));

  // NOTE: the running version never changes until a restart; a release
  // this process installed already is not fetched and installed again.
  const SemanticVersion& installed = run.installed && *run.installed && snapshot.app_version < **run.installed
                                         ? **run.installed
                                         : snapshot.app_version;
  // For example, the program runs 0.15.0 and this process has already installed 0.16.0: installed
  // is then 0.16.0, and an offered 0.16.0 ends the run. Compared with 0.15.0 alone, it would be
  // downloaded again on every cycle. An older release ends the run too.
  if (installed >= release.app_version) {
    XLOG_DEBUG(kManagerTarget, "app latest, app_version={}, release_app_version={}", snapshot.app_version.to_string(),
               release.app_version.to_string());
    CO_TRY(app.update([&](App& cx) {
      // An earlier update still waits for a restart, so Updated is kept and observers are not
      // woken; any other status becomes Idle.
      if (snapshot.status.kind == UpdateStatus::Kind::Updated) {
        set_status(run.update_state, cx, snapshot.status, false);
      } else {
        set_status(run.update_state, cx, UpdateStatus::idle(), true);
      }
    }));
    co_return xstd::Result<void> {};
  }

  const std::string version = release.app_version.to_string();
  XLOG_DEBUG(kManagerTarget, "downloading, release_app_version={}", version);
  CO_TRY(app.update([&](App& cx) { set_status(run.update_state, cx, {UpdateStatus::Kind::Downloading, std::nullopt}, true); }));
  // Done before the update folder is cleared, so a bad record or key costs neither the folder's
  // contents nor a download.
  CO_TRY(check_release_record(release));
  const ReleaseKey key = CO_TRY(parse_release_key(run.settings.release_public_key));

  auto preparing = on_blocking_pool(app, [settings = run.settings]() -> xstd::Result<InstallLayout> {
    // The layout comes first: if this program cannot be updated, the folder is left untouched.
    InstallLayout layout = TRY(updatable_layout(settings));
    TRY(update_dir(settings.update_dir));
    return layout;
  });
  xstd::Result<InstallLayout> prepared = co_await preparing;
  const InstallLayout layout = CO_TRY(std::move(prepared));
  const std::filesystem::path file_path = xupdate_file_path(run.settings.update_dir, release.app_version);

  // This function removes the archive only when verifying or installing fails. Whatever a broken
  // download may leave is cleared by update_dir in the next run that gets that far.
  auto downloading = xrequest_update_file(app, run.client, release, file_path, run.settings.url_policy);
  xstd::Result<DownloadedArchive> downloaded = co_await downloading;
  const DownloadedArchive got = CO_TRY(std::move(downloaded));

  // NOTE: nothing in the archive is read before its size, digest and
  // signature match the release; one that fails is removed.
  auto verifying = on_blocking_pool(app, removing_on_failure(file_path, [file_path, release, got, key] {
                                       return verify_archive(file_path, release, got, key);
                                     }));
  xstd::Result<void> verified = co_await verifying;
  CO_TRY(std::move(verified));

  XLOG_DEBUG(kManagerTarget, "installing, release_app_version={}", version);
  CO_TRY(app.update([&](App& cx) { set_status(run.update_state, cx, {UpdateStatus::Kind::Installing, std::nullopt}, true); }));

  auto installing = on_blocking_pool(app, removing_on_failure(file_path, [file_path, version, layout,
                                                                         dir = run.settings.update_dir] {
                                        return install(file_path, version, layout, dir);
                                      }));
  xstd::Result<void> installed_now = co_await installing;
  CO_TRY(std::move(installed_now));

  XLOG_DEBUG(kManagerTarget, "updated, release_app_version={}", version);
  // Recorded only once the install has succeeded, so a failed one is tried again by a later cycle,
  // and before Updated is announced. The pointer may be null, in which case nothing is remembered.
  if (run.installed) *run.installed = release.app_version;
  CO_TRY(app.update([&](App& cx) { set_status(run.update_state, cx, UpdateStatus::updated(release.app_version), true); }));
  co_return xstd::Result<void> {};
}

}  // namespace xupdate
