#include "ai/provider/xresponse/reply_request.h"

#include "http-client/silence_limit.h"

namespace ai::provider::xresponse {

scheduler::Task<xstd::Result<http_client::Response>> send_reply_request(std::shared_ptr<http_client::HttpClient> client,
                                                                        http_client::Request request) {
  if (!client) co_return xstd::error("http client is not provided");
  request.extensions.insert(http_client::SilenceLimit {});
  co_return co_await client->send(std::move(request));
}

}  // namespace ai::provider::xresponse
