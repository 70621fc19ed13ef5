#pragma once
// The settings drawer of a saved thread of the open conversation: "Thread"
// over the nine entries (thread_settings_form.h). There is no Save: every
// change goes into the thread at once, so its next request carries it,
// and into its row in the background (row_write_queue.h keeps the writes
// of the row in order, the last value stored last). A model picked here
// also becomes the provider of the conversation's preview and row.
//
//   root.content_builder = make_content_builder<DrawerContent>([=](Window&, App& app) {
//     return open_edit_thread_drawer(window_state, app_state, thread_id, app);
//   });

#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "models/conversation_preview.h"
#include "models/thread/thread.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

inline constexpr std::string_view kEditThreadTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::edit_thread_drawer_content";

// The drawer of the open conversation's thread with the id; none (the
// drawer stays shut) when no conversation is open or none of its threads
// has the id.
std::optional<loom::app::Entity<quorvel_ui::components::drawer::DrawerContent>> open_edit_thread_drawer(
    const loom::app::Entity<AIChatWindowState>& window_state, const loom::app::Entity<app::app_state::AppState>& app_state,
    std::int64_t thread_id, loom::app::App& app);

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> new_edit_thread_drawer_content_entity(
    loom::app::Entity<models::thread::Thread> thread, std::optional<loom::app::Entity<models::ConversationPreview>> preview,
    loom::app::Entity<app::app_state::AppState> app_state, loom::app::App& app);

// The body, drawn anew every time the drawer draws.
loom::element::AnyElement edit_thread_drawer_content(const loom::app::Entity<models::thread::Thread>& thread,
                                                     const loom::app::Entity<app::app_state::AppState>& app_state,
                                                     const std::optional<loom::app::Entity<models::ConversationPreview>>& preview,
                                                     std::uint8_t size, loom::window::Window& window, loom::app::App& app);

// A model picked in the drawer: the thread's provider and model (its row
// written whole), then the preview's provider and the conversation's row
// when the drawer has a preview.
void choose_drawer_provider_model(xstd::SharedString provider_id, xstd::SharedString model_id,
                                  const loom::app::Entity<models::thread::Thread>& thread,
                                  const std::optional<loom::app::Entity<models::ConversationPreview>>& preview,
                                  loom::app::App& app, std::source_location location = std::source_location::current());

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
