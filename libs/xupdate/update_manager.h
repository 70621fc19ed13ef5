#pragma once
// UpdateManager: the updater's application global, made by its start-up
// step: the subscription that keeps its quit hook, the time between two
// release checks (3600 s on STABLE, 60 s on BETA), the state entity, the
// slot of the run in progress and the shared HTTP client.
//
// NOTE: the release check, the download and the quit hook are the
// updater's own later work; this is the record the application holds.

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "http-client/http_client.h"
#include "loom/entity/any_entity.h"
#include "loom/subscription/subscription.h"
#include "scheduler/task.h"
#include "xupdate/update_state.h"

namespace xupdate {

// 3600 seconds on STABLE, 60 on BETA.
std::chrono::seconds check_interval(xapp::AppReleaseChannel channel);

struct UpdateManager {
  std::vector<loom::subscription::Subscription> quit_subscriptions;
  std::chrono::seconds check_interval { 3600 };
  loom::entity::Entity<UpdateState> update_state;
  // The run in progress, main thread only; shared with the check loop.
  std::shared_ptr<std::optional<scheduler::Task<void>>> update_task = std::make_shared<std::optional<scheduler::Task<void>>>();
  std::shared_ptr<http_client::HttpClient> client;
};

}  // namespace xupdate
