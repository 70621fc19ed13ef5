#pragma once
// The Ollama reply stream: the body is read line by line, one ChatResponse
// record per line (a streamed answer), or one record for the whole body
// (an answer with streaming off). A record's `message.content` becomes a
// text event; the last record's counts (prompt and answer) its token count.
// Reasoning text, and a record that adds nothing, give no event. The
// server's error line {"error": "..."} ends the reply with the server's
// text, a line of any other shape with "API error: Invalid response format",
// a failed body read with "Failed to read response: " and the failure, a
// line past 64 MiB with "Unexpected error: stream line longer than 64 MiB".
// A body that ends without any reply text and without such an error ends
// with empty_answer_text: a server that answers in the generate form
// ("response", no "message") would otherwise give a silently empty reply.
// Nothing after such an end is handed out.
//
//   auto stream = ollama_response_stream(std::move(response.body));
//   while (auto item = co_await stream->next()) { ... }

#include <cstddef>
#include <memory>
#include <string>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"

namespace ai::provider::ollama {

// "Ollama sent no reply text: " and what arrived: no record, records in the
// generate form, or records without message text.
std::string empty_answer_text(std::size_t records, std::size_t generate_records);

std::unique_ptr<xresponse::ProviderEventStream> ollama_response_stream(http_client::AsyncBody body);

}  // namespace ai::provider::ollama
