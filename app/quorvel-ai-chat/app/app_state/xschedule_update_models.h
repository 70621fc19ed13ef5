#pragma once
// xschedule_update_models: the refresh loop of one provider's model list
// (OpenRouter, Ollama, LM Studio), a detached main-thread task. One second
// after it starts, then every hour, it fetches the list on the async I/O
// runtime from a copy of the provider and stores it in the provider, which
// is then notified (so the offered models are rebuilt). The first failed
// request ends the loop with one error line
// "Failed to request models, provider_name=<name>: <cause>"; the provider
// keeps the list it had.

#include <chrono>

#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::app_state {

inline constexpr std::string_view kUpdateModelsTarget = "quorvel_ai_chat::app::app_state::xschedule_update_models";
inline constexpr std::chrono::seconds kFirstModelsRefresh {1};
inline constexpr std::chrono::seconds kModelsRefreshInterval {3600};

// The loop itself; ends only with an error.
scheduler::Task<xstd::Result<void>> update_models_loop(loom::app::AsyncApp app,
                                                       loom::app::Entity<ai::provider::Provider> provider);

// Spawns the loop and detaches it; its error is logged.
void xschedule_update_models(loom::app::App& app, loom::app::Entity<ai::provider::Provider> provider);

}  // namespace quorvel_ai_chat::app::app_state
