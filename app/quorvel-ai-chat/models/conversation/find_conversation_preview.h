#pragma once
// The first preview of the window's list with a conversation id, or none.

#include <cstdint>
#include <optional>

#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/conversation_preview.h"

namespace quorvel_ai_chat::models::conversation {

std::optional<loom::app::Entity<ConversationPreview>> find_conversation_preview(
    loom::app::App& app, const loom::app::Entity<loom::app::EntityList<ConversationPreview>>& previews, std::int64_t id);

}  // namespace quorvel_ai_chat::models::conversation
