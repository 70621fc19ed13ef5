/*
 * Searches the preview list from the front by conversation id and returns the entity handle,
 * through which a caller can update the listed preview.
 */
#include "models/conversation/find_conversation_preview.h"

namespace quorvel_ai_chat::models::conversation {

std::optional<loom::app::Entity<ConversationPreview>> find_conversation_preview(
    loom::app::App& app, const loom::app::Entity<loom::app::EntityList<ConversationPreview>>& previews, std::int64_t id) {
  for (const auto& p : previews.read(app)) {
    if (p.read(app).id == id) return p;
  }
  return std::nullopt;
}

}  // namespace quorvel_ai_chat::models::conversation
