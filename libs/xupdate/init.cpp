#include "xupdate/init.h"

#include "loom/app/app.h"
#include "xlog/xlog.h"
#include "xupdate/xspawn_update_helper_on_quit.h"

namespace xupdate {

void init(loom::app::App& app, std::shared_ptr<http_client::HttpClient> client,
          loom::entity::Entity<UpdateState> update_state, UpdateSettings settings) {
  XLOG_DEBUG(kInitTarget, "xupdate::init");
  UpdateManager manager;
  manager.check_interval = check_interval(update_state.read(app).app_release);
  manager.quit_subscriptions.push_back(
      app.on_app_quit([executable_path = settings.executable_path](loom::app::App&) {
        return xspawn_update_helper_on_quit(executable_path);
      }));
  manager.update_state = std::move(update_state);
  manager.client = std::move(client);
  manager.settings = std::move(settings);
  app.set_global(std::move(manager));
}

}  // namespace xupdate
