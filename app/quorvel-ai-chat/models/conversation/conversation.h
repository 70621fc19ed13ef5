#pragma once
// Conversation: an open conversation as an entity: its id, its flags and the
// list of its thread entities, in display order. A send reaches every
// thread of the list.

#include <cstdint>
#include <optional>

#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/thread/thread.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::conversation {

struct Conversation {
  std::int64_t id { 0 };
  std::optional<xstd::SharedString> name;
  std::optional<xstd::SharedString> provider_id;
  bool is_pinned { false };
  bool is_temporary { false };
  bool is_web_search_enabled { false };
  loom::app::Entity<loom::app::EntityList<thread::Thread>> thread_vec_entity;
};

}  // namespace quorvel_ai_chat::models::conversation
