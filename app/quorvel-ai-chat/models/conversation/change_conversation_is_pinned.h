#pragma once
// change_conversation_is_pinned: the "Star"/"Unstar" choice of a sidebar
// row's menu. The menu closes, the preview's flag flips at once (read from
// the preview now, not from the label) and the list is told, so the
// sidebar sorts again; the row's flag is written in the background (TRUE
// or NULL, "updated_at" untouched), a failure only logged.

#include <cstdint>
#include <source_location>

#include "headless/components/popover/popover_content.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::models::conversation {

inline constexpr std::string_view kChangePinnedTarget = "quorvel_ai_chat::models::conversation::change_conversation_is_pinned";

// The new flag, or none when no preview has the id (then nothing changes).
std::optional<bool> change_conversation_is_pinned(
    const headless::components::popover::PopoverContentStateRc& menu,
    const loom::app::Entity<windows::ai_chat_window::AIChatWindowState>& window_state, std::int64_t conversation_id,
    loom::app::App& app, std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::models::conversation
