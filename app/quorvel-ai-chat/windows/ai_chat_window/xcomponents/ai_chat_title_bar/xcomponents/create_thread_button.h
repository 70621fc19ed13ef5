#pragma once
// The title bar's "New thread" button while a conversation is open:
// enabled below 3 threads; its click adds a thread with the first enabled
// model of the application's list (none when no model is enabled).

#include <cstdint>
#include <optional>

#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_thread_button {

struct CreateThreadButton {
  loom::app::Entity<AIChatWindowState> window_state;
  std::int64_t conversation_id { 0 };
  std::size_t thread_count { 0 };
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;

  loom::element::AnyElement into_element() &&;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::create_thread_button
