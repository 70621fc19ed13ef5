#pragma once
// AIChatWindowState: the chat window's state entity, made when the window
// opens: the layout and tab values, the sidebar width shared with its
// resize callback, the registry of running generations, the pending
// message and thread settings, the open conversation (a placeholder of id
// 0 until one is opened), the sidebar's previews, the bookmarked messages,
// the window's toasts and the input area's sizes.

#include <cstdint>
#include <memory>
#include <vector>

#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "headless/components/toaster/toaster.h"
#include "models/conversation/conversation.h"
#include "models/conversation/transient_conversation.h"
#include "models/conversation_preview.h"
#include "models/message/message.h"
#include "models/thread/transient_thread.h"
#include "windows/ai_chat_window/message_task_manager.h"

namespace quorvel_ai_chat::windows::ai_chat_window {

// 0 horizontal, otherwise vertical.
struct ConversationSectionLayout {
  std::uint8_t value { 0 };
};

// 0 when the window opens, 1 a new conversation, 2 an open conversation.
struct AIChatContentTab {
  std::uint8_t value { 0 };
};

inline constexpr float kDefaultSidebarWidth = 300.0f;

struct AIChatWindowState {
  std::vector<loom::app::Subscription> subscriptions;
  loom::app::Entity<ConversationSectionLayout> conversation_section_layout_entity;
  std::shared_ptr<float> sidebar_width = std::make_shared<float>(kDefaultSidebarWidth);
  loom::app::Entity<MessageTaskManager> message_task_manager_entity;
  loom::app::Entity<models::conversation::TransientConversation> transient_conversation_entity;
  loom::app::Entity<loom::app::EntityList<models::ConversationPreview>> conversation_preview_vec_entity;
  loom::app::Entity<models::conversation::Conversation> conversation_entity;
  loom::app::Entity<loom::app::EntityList<models::message::Message>> bookmarked_message_vec_entity;
  loom::app::Entity<AIChatContentTab> ai_chat_content_tab_entity;
  loom::app::Entity<models::thread::TransientThread> transient_thread_entity;
  loom::app::Entity<headless::components::toaster::Toaster> toaster_entity;
  std::uint32_t message_text_area_rows { 1 };
  // NOTE: the height the window's title bar keeps (its own 34 px over any
  // style): the input band and the new-conversation card are placed in the
  // height below it, so the band ends at the window's bottom.
  float title_bar_height { 34.0f };
  float message_text_area_row_height { 26.0f };

  // The input area's height: rows times row height, plus 130.
  float input_area_height() const { return static_cast<float>(message_text_area_rows) * message_text_area_row_height + 130.0f; }
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window
