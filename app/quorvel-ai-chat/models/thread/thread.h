#pragma once
// Thread: one thread of a conversation as an entity: its stored settings and
// the list of its message entities, oldest first. The engine reads the
// settings when it builds a request and grows the list as a send adds
// messages; the conversation view listens to the list's events.

#include <cstdint>
#include <optional>
#include <span>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "db/thread/create_thread.h"
#include "db/thread/thread_row.h"
#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/message/message.h"
#include "xstd/growing_text.h"

namespace quorvel_ai_chat::models::thread {

using MessageList = loom::app::EntityList<message::Message>;

struct Thread {
  db::thread::ThreadRow row;
  loom::app::Entity<MessageList> message_vec_entity;

  std::int64_t id() const { return row.id; }
};

// The settings of a stored thread, as the new-conversation screen keeps
// them, and back into a row (its ids kept).
db::thread::ThreadSettings thread_settings_of(const db::thread::ThreadRow& row);
void apply_thread_settings(db::thread::ThreadRow& row, const db::thread::ThreadSettings& settings);

// Merges streamed events, in order, into the message (under one lease) and
// notifies it; its text grows through `growth` (see apply_response).
void apply_responses_to_message(loom::app::App& app, const loom::app::Entity<message::Message>& message,
                                std::span<const ai::provider::xresponse::Response> events, xstd::GrowingText& growth);

}  // namespace quorvel_ai_chat::models::thread
