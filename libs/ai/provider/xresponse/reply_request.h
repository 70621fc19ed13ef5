#pragma once
// Sending the built request of a streamed reply through the provider's
// client, with the silence limit of reply streams in place of the client's
// overall limit (a long reply may take longer than that, a silent one not).
//
//   auto sent = co_await send_reply_request(provider.http_client(), std::move(request));
//   http_client::Response response = CO_TRY(std::move(sent));

#include <memory>

#include "http-client/http_client.h"
#include "http-client/request.h"
#include "http-client/response.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::xresponse {

// Fails with "http client is not provided" without a client, and with the
// client's own error when the request cannot be sent.
scheduler::Task<xstd::Result<http_client::Response>> send_reply_request(std::shared_ptr<http_client::HttpClient> client,
                                                                        http_client::Request request);

}  // namespace ai::provider::xresponse
