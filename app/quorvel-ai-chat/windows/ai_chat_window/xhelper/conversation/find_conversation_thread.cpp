#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using loom::app::App;
using loom::app::Entity;
using models::thread::Thread;

std::optional<Entity<Thread>> find_conversation_thread(App& app, const Entity<models::conversation::Conversation>& conversation,
                                                       std::int64_t thread_id) {
  const auto& threads = conversation.read(app).thread_vec_entity;
  if (threads.empty()) return std::nullopt;
  for (const auto& thread : threads.read(app)) {
    if (thread.read(app).id() == thread_id) return thread;
  }
  return std::nullopt;
}

std::optional<FoundMessage> find_conversation_message(App& app, const Entity<AIChatWindowState>& window_state,
                                                      std::int64_t thread_id, std::int64_t message_id) {
  auto thread = find_conversation_thread(app, window_state.read(app).conversation_entity, thread_id);
  if (!thread) return std::nullopt;
  const auto& messages = thread->read(app).message_vec_entity.read(app);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].read(app).id == message_id) return FoundMessage {*thread, messages[i], i};
  }
  return std::nullopt;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
