#pragma once
// The start-up's onboarding step: once per settings file, the onboarding
// conversations are written into the main database on the async I/O
// runtime; only when that succeeds is "is_onboard_conversations_created"
// set and the settings file saved. A failure leaves the flag unset, so the
// next start tries again. The step does not wait for the writing.

#include "app/app_config_state/app_config_state.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::onboarding {

inline constexpr std::string_view kXinitTarget = "quorvel_ai_chat::app::onboarding::xinit";

// Needs the MainDB and AsyncRuntime globals when the flag is unset.
void xinit(loom::app::App& app, const loom::app::Entity<app_config_state::AppConfigState>& app_config_state);

// Awaits the writing, then records its success in the settings.
scheduler::Task<void> finish(scheduler::Task<xstd::Result<void>> created, loom::app::AsyncApp app,
                             loom::app::Entity<app_config_state::AppConfigState> app_config_state);

}  // namespace quorvel_ai_chat::app::onboarding
