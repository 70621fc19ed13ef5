/*
 * Sends a streamed reply's request under a silence limit and returns the response with a bounded
 * body.
 */
#include "ai/provider/xresponse/reply_request.h"

#include "http-client/silence_limit.h"

namespace ai::provider::xresponse {

scheduler::Task<xstd::Result<http_client::Response>> send_reply_request(std::shared_ptr<http_client::HttpClient> client,
                                                                        http_client::Request request) {
  if (!client) co_return xstd::error("http client is not provided");
  // Must be set before the request is moved into send.
  request.extensions.insert(http_client::SilenceLimit {});
  auto sent = co_await client->send(std::move(request));
  http_client::Response response = CO_TRY(std::move(sent));
  // Bounded before the caller gets it, whatever the status.
  response.limit_body(kReplyStreamBytes);
  co_return response;
}

}  // namespace ai::provider::xresponse
