#include "app/app_state/xschedule_update_models.h"

#include <fmt/format.h>

#include "ai/provider/request_models.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::app::app_state {

using ai::provider::ModelEntry;
using ai::provider::Provider;

scheduler::Task<xstd::Result<void>> update_models_loop(loom::app::AsyncApp app, loom::app::Entity<Provider> strong) {
  // NOTE: a weak handle, so a loop waiting on its timer never keeps the
  // provider alive past the application.
  loom::app::WeakEntity<Provider> weak = strong.downgrade();
  strong = {};
  co_await app.background_executor().timer(kFirstModelsRefresh);
  while (true) {
    auto upgraded = weak.upgrade();
    // The provider went (the application quit, or its settings made a new
    // one with a loop of its own): nothing is left to refresh.
    if (!upgraded) co_return xstd::ok();
    loom::app::Entity<Provider> provider = std::move(*upgraded);
    auto named = app.update([&](loom::app::App& cx) { return provider.read(cx).name(); });
    xstd::SharedString name = CO_TRY(std::move(named));
    auto started = app.update([&](loom::app::App& cx) {
      Provider copy = provider.read(cx);
      return xruntime::spawn_runtime(cx, [copy = std::move(copy)]() mutable {
        return ai::provider::request_models(std::move(copy));
      });
    });
    auto request = CO_TRY(std::move(started));
    // Nor while the request is out: the application may quit meanwhile.
    provider = {};
    xstd::Result<std::vector<ModelEntry>> fetched = co_await std::move(request);
    if (fetched.is_error())
      co_return std::move(fetched).error().with_context(
          fmt::format("Failed to request models, provider_name={}", name.view()));
    std::vector<ModelEntry> models = std::move(fetched).value();
    upgraded = weak.upgrade();
    if (!upgraded) co_return xstd::ok();
    provider = std::move(*upgraded);
    CO_TRY(app.update([&](loom::app::App& cx) {
      provider.update(cx, [&](Provider& p, loom::app::Context<Provider>& pcx) {
        XLOG_DEBUG(kUpdateModelsTarget, "provider.name={}, models.len={}", name.view(), models.size());
        p.set_fetched_models(std::move(models));
        pcx.notify();
      });
    }));
    provider = {};
    co_await app.background_executor().timer(kModelsRefreshInterval);
  }
}

void xschedule_update_models(loom::app::App& app, loom::app::Entity<Provider> provider) {
  loom::app::task_detach_and_log_err(app, update_models_loop(app.to_async(), std::move(provider)));
}

}  // namespace quorvel_ai_chat::app::app_state
