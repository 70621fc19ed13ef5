/*
 * Turns ids into entities by scanning the open conversation's lists from the front, so the first
 * match wins. One private scan does the thread lookup and gives a pointer into the conversation's
 * own list. The public functions read through that pointer or copy the handle out, and the message
 * lookup starts from such a copy. Nothing here changes an entity.
 */
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"

#include "models/conversation/find_conversation_preview.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using loom::app::App;
using loom::app::Entity;
using models::thread::Thread;

namespace {

// The result points into the conversation's thread list, so it must be used or copied before that
// list changes. Null stands for both "no conversation open" and "no such thread".
const Entity<Thread>* find_handle(const Entity<models::conversation::Conversation>& conversation, std::int64_t thread_id,
                                  App& app) {
  const auto& c = conversation.read(app);
  // Checked before the list is read, so threads still held under id 0 are not matched.
  if (c.id == 0) return nullptr;
  for (const auto& thread : c.thread_vec_entity.read(app)) {
    if (thread.read(app).id() == thread_id) return &thread;
  }
  return nullptr;
}

}  // namespace

const Thread* find_conversation_thread(const Entity<models::conversation::Conversation>& conversation, std::int64_t thread_id,
                                       App& app) {
  const Entity<Thread>* found = find_handle(conversation, thread_id, app);
  return found ? &found->read(app) : nullptr;
}

std::optional<Entity<Thread>> find_conversation_thread_entity(const Entity<models::conversation::Conversation>& conversation,
                                                              std::int64_t thread_id, App& app) {
  const Entity<Thread>* found = find_handle(conversation, thread_id, app);
  if (!found) return std::nullopt;
  // Copies the handle, so the caller no longer depends on the list that the pointer leads into.
  return *found;
}

std::optional<Entity<Thread>> find_conversation_thread_entity(const Entity<AIChatWindowState>& window_state,
                                                              std::int64_t thread_id, App& app) {
  return find_conversation_thread_entity(window_state.read(app).conversation_entity, thread_id, app);
}

std::optional<FoundMessage> find_conversation_message(App& app, const Entity<AIChatWindowState>& window_state,
                                                      std::int64_t thread_id, std::int64_t message_id) {
  auto thread = find_conversation_thread_entity(window_state, thread_id, app);
  if (!thread) return std::nullopt;
  const auto& messages = thread->read(app).message_vec_entity.read(app);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // The index holds only for the list as it is now: among ids 7, 9, 12 a search for 9 gives 1,
    // and an insertion or removal before it makes that number stale.
    if (messages[i].read(app).id == message_id) return FoundMessage {*thread, messages[i], i};
  }
  return std::nullopt;
}

std::optional<Entity<models::ConversationPreview>> find_conversation_preview_entity(const Entity<AIChatWindowState>& window_state,
                                                                                   App& app) {
  const AIChatWindowState& state = window_state.read(app);
  return models::conversation::find_conversation_preview(app, state.conversation_preview_vec_entity,
                                                         state.conversation_entity.read(app).id);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
