#pragma once
// The title bar's bookmarks: a drawer, "Bookmarked messages", listing every
// bookmarked message of the window in the list's order (the newest bookmark
// first). Each entry shows the message's markdown as plain text cut to three
// lines (the cut marked with "…"), a Copy button (disabled without a text)
// and a Delete bookmark button, which takes the entry out at once
// (models/message/change_bookmarked_message.h).
//
//   right.child(message_bookmark_drawer(std::move(bookmark_button), window_state));

#include <cstdint>

#include "loom/app/app.h"
#include "loom/element/any_element.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::message_bookmark_drawer {

inline constexpr std::size_t kBookmarkLines = 3;

// The drawer root with `trigger` (the title bar's bookmark button).
loom::element::AnyElement message_bookmark_drawer(quorvel_ui::components::button::Button trigger,
                                                  const loom::app::Entity<AIChatWindowState>& window_state);

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> message_bookmark_drawer_content(
    const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::message_bookmark_drawer
