#pragma once
// The Edit button's drawer of a message's action row, titled "Message": one
// entry per part of the message's content as it was when the drawer opened:
// a text as an editable area (5 to 10 rows, growing with the text), an
// attached image as a preview of at most 8 by 8 rem (other files as an
// empty box), a link as its URL. Only texts change: Save puts the edited
// texts back in their places (a single text stays a single text), shows the
// new content at once, stores it with a NULL token count and closes the
// drawer; Cancel and the close button close it without a change.
//
//   root.content_builder = make_content_builder<DrawerContent>([=](Window& w, App& a) {
//     return std::optional(edit_message_drawer_content(window_state, thread_id, message_id, w, a));
//   });

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "ai/message_content.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

inline constexpr std::string_view kEditMessageDrawerTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::"
    "xcomponents::edit_message_drawer";

// The parts the drawer shows: none for a message gone or without content,
// a single text as one text part.
std::vector<ai::Part> parts_snapshot(const std::optional<ai::Content>& content);

// The content Save stores: each text part with its area's text (untrimmed),
// every other part as it was; exactly one text part gives a single text.
ai::Content edited_content(const std::vector<ai::Part>& snapshot, const std::map<std::size_t, std::string>& texts);

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> edit_message_drawer_content(
    const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id, std::int64_t message_id,
    loom::window::Window& window, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
