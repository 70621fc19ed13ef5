/*
 * Reads the settings flag on the calling thread, hands the database work to the runtime, and gives
 * the resulting task to a detached coroutine that logs how it ended.
 */
#include "app/onboarding/xinit.h"

#include "db/main_db.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::app::onboarding {

using app_config_state::AppConfigState;

void xinit(loom::app::App& app, const loom::app::Entity<AppConfigState>& app_config_state) {
  bool marked = app_config_state.read(app).is_onboard_conversations_created.value_or(false);
  XLOG_DEBUG(kXinitTarget, "is_onboard_conversations_created={}", marked);
  auto pool = db::main_db::pool(app);
  // Pool and flag are captured by value, since the work may outlive this call.
  auto writing = xruntime::spawn_runtime(app, [pool, marked]() mutable { return create_onboarding_conversations(pool, marked); });
  app.foreground_executor().spawn(finish(std::move(writing))).detach();
}

scheduler::Task<void> finish(scheduler::Task<xstd::Result<Onboarded>> created) {
  auto result = co_await std::move(created);
  if (result.is_error()) {
    XLOG_ERROR(kXinitTarget, "create_onboarding_conversations, error={}", result.error().display_chain());
    co_return;
  }
  // Indexed by the numeric value of Onboarded, so the names must stay in its order.
  constexpr std::string_view kOutcomes[] = {"written", "marked", "already_marked"};
  XLOG_DEBUG(kXinitTarget, "onboarding={}", kOutcomes[static_cast<std::size_t>(*result)]);
}

}  // namespace quorvel_ai_chat::app::onboarding
