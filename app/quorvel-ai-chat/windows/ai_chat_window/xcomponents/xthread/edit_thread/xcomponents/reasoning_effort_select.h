#pragma once
// The reasoning effort select of the thread settings drawers: "No
// reasoning", then the low, medium and high efforts (ids "ONE", "TWO",
// "THREE"); the current effort marked, a choice handed to `choose`.

#include <functional>

#include "loom/app/app.h"
#include "models/thread/reasoning_effort.h"
#include "quorvel-ui/components/select/select_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::reasoning_effort_select {

using Choose = std::function<void(models::thread::ReasoningEffort effort, loom::app::App& app)>;

loom::app::Entity<quorvel_ui::components::select::SelectContent> reasoning_effort_select(models::thread::ReasoningEffort effort,
                                                                                        Choose choose, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::reasoning_effort_select
