/*
 * Hooks the updater into the app at start-up: it registers a quit hook and a restart observer and
 * keeps both subscriptions in the manager, which it then stores as the app's global.
 */
#include "xupdate/init.h"

#include "loom/app/app.h"
#include "xlog/xlog.h"
#include "xupdate/install_layout.h"
#include "xupdate/xswitch_update_on_quit.h"

namespace xupdate {

void init(loom::app::App& app, std::shared_ptr<http_client::HttpClient> client,
          loom::entity::Entity<UpdateState> update_state, UpdateSettings settings) {
  XLOG_DEBUG(kInitTarget, "xupdate::init");
  UpdateManager manager;
  manager.check_interval = check_interval(update_state.read(app).app_release);
  // Both hooks capture their own copies of the settings fields, because settings is moved into the
  // manager further down.
  manager.quit_subscriptions.push_back(
      app.on_app_quit([executable_path = settings.executable_path, dir = settings.update_dir](loom::app::App&) {
        return xswitch_update_on_quit(executable_path, dir);
      }));
  // NOTE: the running program's own path would start this version again,
  // whatever "current" names now.
  manager.quit_subscriptions.push_back(app.on_app_restart([executable_path = settings.executable_path](loom::app::App& app) {
    // A failed path lookup, or a program outside an installed layout, leaves the restart path as
    // it was.
    if (!executable_path) return true;
    auto executable = executable_path();
    if (executable.is_error()) return true;
    if (auto layout = install_layout(*executable); layout.ok()) app.set_restart_path(layout->restart_program().string());
    return true;
  }));
  manager.update_state = std::move(update_state);
  manager.client = std::move(client);
  manager.settings = std::move(settings);
  app.set_global(std::move(manager));
}

}  // namespace xupdate
