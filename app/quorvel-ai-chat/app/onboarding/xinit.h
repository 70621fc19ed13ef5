#pragma once
// The start-up's onboarding step: once per database, the onboarding
// conversations are written into the main database on the async I/O
// runtime, with the database's onboarding mark in the same transaction. A
// database with the mark gets nothing, whatever the settings say, so a lost
// or reset settings file never brings a second set. Settings that an
// earlier program marked ("is_onboard_conversations_created" true) stand
// for a set that was written: only the mark is recorded. A failure leaves
// no mark, so the next start tries again. The step does not wait for the
// writing.

#include "app/app_config_state/app_config_state.h"
#include "app/onboarding/create_onboarding_conversations.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::onboarding {

inline constexpr std::string_view kXinitTarget = "quorvel_ai_chat::app::onboarding::xinit";

// Needs the MainDB and AsyncRuntime globals.
void xinit(loom::app::App& app, const loom::app::Entity<app_config_state::AppConfigState>& app_config_state);

// Awaits the writing and logs its outcome.
scheduler::Task<void> finish(scheduler::Task<xstd::Result<Onboarded>> created);

}  // namespace quorvel_ai_chat::app::onboarding
