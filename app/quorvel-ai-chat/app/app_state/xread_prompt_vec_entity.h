#pragma once
// The prompt library loaded from the main database into the application
// state's prompt list: every row of "prompts" in ascending id, each a new
// prompt entity in place of the old ones, the list notified. The chat
// window starts it when it opens, the settings window every time it opens;
// callers detach it with task_detach_and_log_err, so a failed read is
// logged and leaves the list as it was.
//
//   loom::app::task_detach_and_log_err(app, xread_prompt_vec_entity(app.to_async(), app_state));

#include "app/app_state/app_state.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::app_state {

inline constexpr std::string_view kReadPromptVecEntityTarget = "quorvel_ai_chat::app::app_state::xread_prompt_vec_entity";

scheduler::Task<xstd::Result<void>> xread_prompt_vec_entity(loom::app::AsyncApp app, Entity<AppState> app_state);

}  // namespace quorvel_ai_chat::app::app_state
