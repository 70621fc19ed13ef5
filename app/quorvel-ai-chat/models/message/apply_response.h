#pragma once
// One streamed event of a reply merged into its assistant message: text is
// appended (to the last text part of a list), other parts are pushed, and a
// provider id or token count replaces the one held (counts are not summed).
// The entity update of a streaming thread calls it under the message's lease.
//
// The reply's text grows through the stream's GrowingText, so an append
// costs the piece, not the reply so far, and the message holds a handle the
// view and the saves share without copying:
//
//   xstd::GrowingText growth;            // one per streamed reply
//   apply_response(message, event, growth);

#include "ai/provider/xresponse/provider_event_stream.h"
#include "models/message/message.h"
#include "xstd/growing_text.h"

namespace quorvel_ai_chat::models::message {

void append_message_text(Message& message, const xstd::SharedString& text, xstd::GrowingText& growth);

void apply_response(Message& message, const ai::provider::xresponse::Response& event, xstd::GrowingText& growth);

// Once the reply grows no more: its text (or last text part) moves out of
// the room `growth` kept spare, into an allocation of its own size.
void settle_message_text(Message& message, xstd::GrowingText& growth);

}  // namespace quorvel_ai_chat::models::message
