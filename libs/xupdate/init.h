#pragma once
// The updater's start-up step: the check interval of the build's channel,
// the quit hook that switches in an update still waiting, the restart
// observer that restarts an installed program through its launcher (so a
// restart after an update starts the new version), and the UpdateManager
// global. Called once, before the I/O runtime starts; a second call
// replaces the manager and its hooks.
//
//   xupdate::init(app, client, app_state.update_state);

#include <memory>

#include "http-client/http_client.h"
#include "loom/entity/any_entity.h"
#include "xupdate/update_manager.h"
#include "xupdate/update_state.h"

namespace loom::app {
class App;
}

namespace xupdate {

inline constexpr std::string_view kInitTarget = "xupdate::init";

void init(loom::app::App& app, std::shared_ptr<http_client::HttpClient> client,
          loom::entity::Entity<UpdateState> update_state, UpdateSettings settings = UpdateSettings::for_this_build());

}  // namespace xupdate
