#include "app/onboarding/xinit.h"

#include "app/onboarding/create_onboarding_conversations.h"
#include "db/main_db.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::app::onboarding {

using app_config_state::AppConfigState;

void xinit(loom::app::App& app, const loom::app::Entity<AppConfigState>& app_config_state) {
  bool created = app_config_state.read(app).is_onboard_conversations_created.value_or(false);
  XLOG_DEBUG(kXinitTarget, "is_onboard_conversations_created={}", created);
  if (created) return;
  auto pool = db::main_db::pool(app);
  auto writing = xruntime::spawn_runtime(app, [pool]() mutable { return create_onboarding_conversations(pool); });
  app.foreground_executor().spawn(finish(std::move(writing), app.to_async(), app_config_state)).detach();
}

scheduler::Task<void> finish(scheduler::Task<xstd::Result<void>> created, loom::app::AsyncApp app,
                             loom::app::Entity<AppConfigState> app_config_state) {
  auto result = co_await std::move(created);
  if (result.is_error()) {
    XLOG_ERROR(kXinitTarget, "create_onboarding_conversations, error={}", result.error().display_chain());
    co_return;
  }
  auto updated = app.update([&](loom::app::App& cx) {
    app_config_state.update(cx, [](AppConfigState& config, loom::app::Context<AppConfigState>&) {
      config.is_onboard_conversations_created = true;
      // NOTE: a failed save keeps the flag in memory; it is logged so the
      // next start's second onboarding set has a visible cause.
      loom::app::ok_or_log_error(config.save());
    });
  });
  if (updated.is_error()) loom::app::log_error_with_location(updated.error());
}

}  // namespace quorvel_ai_chat::app::onboarding
