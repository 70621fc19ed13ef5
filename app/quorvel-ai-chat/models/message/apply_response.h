#pragma once
// One streamed event of a reply merged into its assistant message: text is
// appended (to the last text part of a list), other parts are pushed, and a
// provider id or token count replaces the one held (counts are not summed).
// The entity update of a streaming thread calls it under the message's lease.

#include "ai/provider/xresponse/provider_event_stream.h"
#include "models/message/message.h"

namespace quorvel_ai_chat::models::message {

void append_message_text(Message& message, const xstd::SharedString& text);

void apply_response(Message& message, const ai::provider::xresponse::Response& event);

}  // namespace quorvel_ai_chat::models::message
