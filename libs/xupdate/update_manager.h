#pragma once
// UpdateManager: the updater's application global, made by its start-up
// step (xupdate::init): the subscriptions that keep its quit hook and its
// restart observer, the time between two release checks (3600 s on STABLE,
// 60 s on BETA), the state entity, the slot of the run in progress, the
// shared HTTP client and where the updater looks.
//
//   // as the chat window opens
//   loom::app::task_detach_and_log_err(app, xupdate::UpdateManager::run_check_loop(app));
//
// A run asks the release service, and when it names a version newer than
// the running one (and than one this process installed already) downloads
// its archive into the update folder, checks its size, digest and
// signature, unpacks it beside the running version and switches it in; the
// state goes Idle, Downloading, Installing, Updated, or back to Idle on any
// failure. A program the package manager installed, or one that runs from
// no installed version folder, never checks.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http-client/http_client.h"
#include "loom/entity/any_entity.h"
#include "loom/subscription/subscription.h"
#include "scheduler/task.h"
#include "xupdate/checked_get.h"
#include "xupdate/update_dir.h"
#include "xupdate/update_state.h"

namespace loom::app {
class App;
class WeakApp;
}  // namespace loom::app

namespace xupdate {

inline constexpr std::string_view kManagerTarget = "xupdate::update_manager";

// 3600 seconds on STABLE, 60 on BETA.
std::chrono::seconds check_interval(xapp::AppReleaseChannel channel);

// Where the updater looks and what it may fetch.
struct UpdateSettings {
  // The release service's base URL; empty: no update checks.
  std::string release_service_url;
  // The release key's public half, base64 of its 32 bytes; empty: no
  // archive can be checked, so none is fetched.
  std::string release_public_key;
  std::string os;
  std::string arch;
  UrlPolicy url_policy;
  ExecutablePath executable_path;
  // Where archives are downloaded and checked: <data folder>/update.
  std::filesystem::path update_dir;

  // The build's own: the service and key it was given (none unless named at
  // build time), "linux", this machine's architecture, https only, the
  // running executable, "update" in the program's data folder.
  static UpdateSettings for_this_build();
};

// What one run needs, copied from the manager; the state held weakly while
// the run's requests are out (the application may quit meanwhile).
struct UpdateRun {
  loom::entity::WeakEntity<UpdateState> update_state;
  std::shared_ptr<http_client::HttpClient> client;
  UpdateSettings settings;
  // The release this process installed, shared by its runs.
  std::shared_ptr<std::optional<SemanticVersion>> installed;
};

struct UpdateManager {
  // The quit hook's and the restart observer's.
  std::vector<loom::subscription::Subscription> quit_subscriptions;
  std::chrono::seconds check_interval { 3600 };
  loom::entity::Entity<UpdateState> update_state;
  // The run in progress, main thread only; shared with the check loop.
  std::shared_ptr<std::optional<scheduler::Task<void>>> update_task = std::make_shared<std::optional<scheduler::Task<void>>>();
  std::shared_ptr<http_client::HttpClient> client;
  UpdateSettings settings;
  std::shared_ptr<std::optional<SemanticVersion>> installed_version = std::make_shared<std::optional<SemanticVersion>>();

  // The check loop over the UpdateManager global. First, when the running
  // version was switched in by an update, the version it replaced goes
  // (it has started now). Then a run at once, and one every check_interval;
  // a cycle that finds a run going does nothing. Never ends by itself;
  // without a release service, a release key or an installed version folder
  // the user may write, it logs why once and ends.
  static scheduler::Task<xstd::Result<void>> run_check_loop(loom::app::App& app);
  // One run, without its wrapper (which logs "update, error=" and returns
  // the state to Idle on a failure).
  static scheduler::Task<xstd::Result<void>> run_update(loom::app::WeakApp app, UpdateRun run);
};

}  // namespace xupdate
