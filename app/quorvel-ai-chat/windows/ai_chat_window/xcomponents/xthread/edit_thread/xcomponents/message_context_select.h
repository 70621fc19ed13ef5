#pragma once
// The message context limit select of the thread settings drawers: its
// trigger's label and its list, "All previous messages" (no limit) then
// "No messages" and the last 1 to 10 messages. The list marks the current
// limit (none for a limit beyond 10) and hands a choice to `choose`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "loom/app/app.h"
#include "quorvel-ui/components/select/select_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::message_context_select {

// "All previous messages", "No messages", "Last 1 message", "Last n messages".
std::string message_context_limit_label(const std::optional<std::int64_t>& limit);

using Choose = std::function<void(std::optional<std::int64_t> limit, loom::app::App& app)>;

loom::app::Entity<quorvel_ui::components::select::SelectContent> message_context_select(std::optional<std::int64_t> limit,
                                                                                       Choose choose, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::message_context_select
