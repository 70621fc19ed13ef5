#pragma once
// The rename drawer of a conversation: "Conversation" over a "Name" field
// holding the current name, Cancel and Save. Save closes the drawer, puts
// the name in the sidebar's preview (the list is told) and in the open
// conversation when it is this one, and writes it in the background. A
// failed write puts the stored name back and says so in a toast, so the
// sidebar never shows a name the table does not hold.
//
//   root.content_builder = make_content_builder<DrawerContent>([=](Window& w, App& app) {
//     return edit_conversation_drawer_content(menu, window_state, conversation_id, w, app);
//   });

#include <cstdint>
#include <optional>
#include <source_location>

#include "headless/components/popover/popover_content.h"
#include "loom/app/app.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation {

inline constexpr std::string_view kEditConversationTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation::edit_conversation_drawer_content";
inline constexpr std::string_view kUnableToRenameConversation = "Unable to rename conversation";

std::optional<loom::app::Entity<quorvel_ui::components::drawer::DrawerContent>> edit_conversation_drawer_content(
    const headless::components::popover::PopoverContentStateRc& menu, const loom::app::Entity<AIChatWindowState>& window_state,
    std::int64_t conversation_id, loom::window::Window& window, loom::app::App& app);

// The Save handler's work: the name, cleaned (xstd::string_utf::clean_name),
// into the preview and the open conversation at once, the write in the
// background.
void save_conversation_name(const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t conversation_id,
                            xstd::SharedString name, loom::app::App& app,
                            std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation
