#pragma once
// The provider-independent pieces of a streamed reply, and the stream that
// yields them. Every provider's decoder (chat completions, Anthropic,
// Responses API, Google AI, Bedrock, Ollama) is a ProviderEventStream; the
// reply consumer drives it without knowing which one it is:
//
//   std::unique_ptr<ProviderEventStream> stream = ...;
//   for (;;) {
//     auto next = co_await stream->next();
//     if (!next) break;                       // the reply is complete
//     if (!next->ok()) co_return next->error();  // the first error ends the reply
//     apply(next->value());
//   }
//
// The stream may be created on one thread and driven on another; it is
// driven by one task at a time. Keep it alive while a `next()` is awaited.
// Dropping it drops the response body, which abandons the transfer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ai/message_content.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::xresponse {

// One piece of a reply. An event with nothing set is valid and changes
// nothing.
struct Response {
  // The provider's id of the reply; replaces the stored one when present.
  std::optional<xstd::SharedString> provider_message_id;
  // Content to append: text, or parts such as a generated image.
  std::optional<Content> content;
  // The provider's token count of the exchange; replaces the stored one.
  std::optional<std::uint64_t> token_count;

  bool operator==(const Response&) const = default;

  static Response text(xstd::SharedString text) {
    Response r;
    r.content = Content(std::move(text));
    return r;
  }
};

// "Response { provider_message_id: None, content: Some(Text(\"hi\")), token_count: None }"
std::string response_debug(const Response& response);

// Leaves out an empty text; true when the event then changes nothing (no
// id, no content, no token count). The decoders hand on no such event: each
// one would cost the reply's consumer a save for nothing.
bool prune_empty(Response& response);

// An event, or an error whose display text is the message the user sees.
using StreamItem = xstd::Result<Response>;

struct SizeHint {
  std::size_t lower { 0 };
  std::optional<std::size_t> upper;
};

class ProviderEventStream {
 public:
  virtual ~ProviderEventStream() = default;
  ProviderEventStream() = default;
  ProviderEventStream(const ProviderEventStream&) = delete;
  ProviderEventStream& operator=(const ProviderEventStream&) = delete;

  // The next item, or nullopt at the end of the reply (and at every call
  // after it). Suspends while the body has no complete piece yet.
  virtual scheduler::Task<std::optional<StreamItem>> next() = 0;
  // No decoder knows how many items are left.
  virtual SizeHint size_hint() const { return {}; }
};

}  // namespace ai::provider::xresponse
