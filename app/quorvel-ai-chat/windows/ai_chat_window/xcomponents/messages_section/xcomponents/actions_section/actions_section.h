#pragma once
// The action row under every message: Copy, Bookmark, Edit (the edit
// drawer), Speak, then for replies Regenerate and Stop generation, then
// Delete (the delete dialog). Rebuilt every frame from the message's
// snapshot, so icons and enabled states follow the message within a frame:
// Copy needs the markdown, Speak a text to read and no generation running,
// Regenerate no generation running, Stop one running.
//
//   column.child(actions_section(message, markdown, openai, window_state, app_state, app));

#include <cstdint>
#include <optional>
#include <string_view>

#include "ai/provider/provider.h"
#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "loom/element/any_element.h"
#include "models/message/message.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/shared_string.h"

namespace loom::components {
struct ClickEvent;
}

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    actions_section {

// A message is generating while a reply is awaited for it.
bool is_generating(const models::message::Message& message);

loom::element::AnyElement actions_section(const models::message::Message& message,
                                          const std::optional<xstd::SharedString>& markdown,
                                          const loom::app::Entity<ai::provider::Provider>& openai,
                                          const loom::app::Entity<AIChatWindowState>& window_state,
                                          const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

// The markdown as one plain-text clipboard entry; without one, nothing. The
// click goes no further in either case.
void copy_message(const std::optional<xstd::SharedString>& markdown, const loom::components::ClickEvent& event,
                  loom::window::Window& window, loom::app::App& app);

// The message back to Initial (when it is still in the open conversation)
// and its generation dropped from the window's task manager in every case.
void stop_generation(const loom::app::Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                     std::int64_t message_id, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::actions_section
