#pragma once
// Thread: one thread of a conversation as an entity: its stored settings and
// the list of its message entities, oldest first. The engine reads the
// settings when it builds a request and grows the list as a send adds
// messages; the conversation view listens to the list's events.

#include <cstdint>
#include <optional>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "db/thread/thread_row.h"
#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/message/message.h"

namespace quorvel_ai_chat::models::thread {

using MessageList = loom::app::EntityList<message::Message>;

struct Thread {
  db::thread::ThreadRow row;
  loom::app::Entity<MessageList> message_vec_entity;

  std::int64_t id() const { return row.id; }
};

// Merges one streamed event into the message with that id (its lease only)
// and notifies it; nothing when no message of the list has the id.
void apply_response_to_message(loom::app::App& app, const loom::app::Entity<MessageList>& messages,
                               std::int64_t message_id, const ai::provider::xresponse::Response& event);

}  // namespace quorvel_ai_chat::models::thread
