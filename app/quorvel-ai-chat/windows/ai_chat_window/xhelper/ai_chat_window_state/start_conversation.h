#pragma once
// start_conversation: the new-conversation screen's Send. It refuses an
// empty message ("Please enter a message") and a missing model ("Please
// select a model") with nothing changed, stores the conversation and its
// thread (create_conversation_and_threads), and when that is done empties
// the message box, the attachments and the web-search switch, puts the
// thread settings back to their defaults (the model stays chosen), shows
// the conversation view and sends the message, whose first reply names
// the conversation. A failed start says "Unable to create conversation"
// and keeps the message, attachments and settings.
//
//   start_conversation(text_area_renderer, window_state, app_state, app);

#include <string_view>

#include "app/app_state/app_state.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "windows/ai_chat_window/xhelper/thread/compute_user_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state {

inline constexpr std::string_view kStartConversationTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state::start_conversation";
inline constexpr std::string_view kEnterMessageToast = "Please enter a message";
inline constexpr std::string_view kCreateConversationFailedToast = "Unable to create conversation";

void start_conversation(const loom::app::Entity<headless::components::text_input::TextInputRenderer>& text_area,
                        const loom::app::Entity<AIChatWindowState>& window_state,
                        const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

// The pending message's text when it holds more than white space, else
// none (the text kept is the untrimmed one).
std::optional<xstd::SharedString> message_to_send(const models::conversation::TransientConversation& pending);

// The attached paths, in list order, as the engine takes them.
std::vector<xhelper::thread::Attachment> attachment_paths(const models::conversation::TransientConversation& pending,
                                                          loom::app::App& app);

// After a hand-over: the text area empty (its listeners hear of it at its
// next paint), one row, no text, no attachments, web search off.
void clear_pending_message(const loom::app::Entity<headless::components::text_input::TextInputRenderer>& text_area,
                           const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

// After a start: the thread settings back to their defaults (the model
// stays chosen) and the conversation view shown.
void show_started_conversation(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state
