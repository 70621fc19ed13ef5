#pragma once
// Sending the built request of a streamed reply through the provider's
// client, with the silence limit of reply streams in place of the client's
// overall limit (a long reply may take longer than that, a silent one not),
// and its body bounded to kReplyStreamBytes: a server that sends valid
// events forever ends the reply with "response body is larger than 64 MiB"
// after the events before the bound.
//
//   auto sent = co_await send_reply_request(provider.http_client(), std::move(request));
//   http_client::Response response = CO_TRY(std::move(sent));

#include <cstdint>
#include <memory>

#include "http-client/http_client.h"
#include "http-client/request.h"
#include "http-client/response.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::xresponse {

// The most a reply's stream may bring: far above the longest real reply
// (some hundred thousand tokens, a few images), low enough that a runaway
// server cannot fill the memory.
inline constexpr std::uint64_t kReplyStreamBytes = 64 * http_client::kMiB;

// Fails with "http client is not provided" without a client, and with the
// client's own error when the request cannot be sent.
scheduler::Task<xstd::Result<http_client::Response>> send_reply_request(std::shared_ptr<http_client::HttpClient> client,
                                                                        http_client::Request request);

}  // namespace ai::provider::xresponse
