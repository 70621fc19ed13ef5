#pragma once
// TransientConversation: what the input bars hold for the next message
// before it is sent: its text, the attached files and the conversation
// flags the new-conversation screen creates the conversation with.

#include <filesystem>
#include <optional>

#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::conversation {

// One attached file's path.
struct AttachedFile {
  std::filesystem::path path;
};

struct TransientConversation {
  std::optional<xstd::SharedString> message_content;
  bool is_web_search_enabled { false };
  bool is_temporary { false };
  loom::app::Entity<loom::app::EntityList<AttachedFile>> file_path_vec_entity;
};

}  // namespace quorvel_ai_chat::models::conversation
