/*
 * Checks the request helpers of HttpClient against a client that stores the request instead of
 * sending it. get, post_json and forward_send end in the overridden `send`, so the stored request
 * shows the method, headers and extensions they produced, and the counter shows whether `send` was
 * reached at all. NoopHttpClient is then checked to fail each operation with one fixed message.
 */
#include "http-client/http_client.h"

#include <gtest/gtest.h>

#include "http-client/redirect_policy.h"
#include "scheduler/block_on.h"

namespace http_client {
namespace {

// Records what reaches `send`.
class RecordingClient final : public HttpClient {
 public:
  std::optional<HeaderValue> user_agent() const override { return std::nullopt; }
  std::optional<Uri> proxy() const override { return std::nullopt; }
  // An ordinary function, not a coroutine, so the request is recorded at the call itself and not
  // when the returned task is awaited.
  SendTask send(Request request) override {
    ++sent;
    last = std::move(request);
    return answer();
  }
  int sent { 0 };
  std::optional<Request> last;

 private:
  static SendTask answer() {
    Response response;
    // Differs from the default 200, so a test that sees 204 knows the response came from here.
    response.status = 204;
    co_return response;
  }
};

TEST(HttpClient, GetAttachesTheRedirectPolicy) {
  RecordingClient client;
  ASSERT_TRUE(scheduler::block_on(client.get("http://h/a", AsyncBody(), true)).ok());
  EXPECT_EQ(client.last->method, "GET");
  EXPECT_EQ(*client.last->extensions.get<RedirectPolicy>(), RedirectPolicy::always());
  ASSERT_TRUE(scheduler::block_on(client.get("http://h/a", AsyncBody(), false)).ok());
  EXPECT_EQ(*client.last->extensions.get<RedirectPolicy>(), RedirectPolicy::never());
}

TEST(HttpClient, PostJsonHasOnlyTheContentTypeHeader) {
  RecordingClient client;
  auto response = scheduler::block_on(client.post_json("http://h/v1", AsyncBody("{}")));
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response->status, 204);
  ASSERT_EQ(client.last->headers.size(), 1u);
  EXPECT_EQ(client.last->headers.entries()[0].first, "Content-Type");
  EXPECT_EQ(client.last->headers.entries()[0].second, "application/json");
  // Unlike get, post_json attaches no redirect policy, so the lookup gives null.
  EXPECT_EQ(client.last->extensions.get<RedirectPolicy>(), nullptr);
  EXPECT_EQ(client.last->method, "POST");
}

TEST(HttpClient, BuildErrorsNeverReachSend) {
  RecordingClient client;
  // The blank in the host makes the URI invalid. display_chain puts the builder's context in front
  // of the parser's message.
  auto get = scheduler::block_on(client.get("http://exa mple/", AsyncBody("x"), true));
  ASSERT_FALSE(get.ok());
  EXPECT_EQ(get.error().display_chain(), "invalid request URI: invalid uri character");
  auto post = scheduler::block_on(client.post_json("", AsyncBody("{}")));
  ASSERT_FALSE(post.ok());
  // Covers both calls above: the empty URI of the second is refused before `send` too.
  EXPECT_EQ(client.sent, 0);
}

TEST(HttpClient, ForwardSendHandsTheRequestOver) {
  RecordingClient client;
  Request request;
  request.method = "DELETE";
  ASSERT_TRUE(scheduler::block_on(client.forward_send(std::move(request))).ok());
  EXPECT_EQ(client.last->method, "DELETE");
}

TEST(NoopHttpClient, EveryOperationFails) {
  NoopHttpClient client;
  EXPECT_FALSE(client.user_agent());
  EXPECT_FALSE(client.proxy());
  std::vector<xstd::Result<Response>> results;
  results.push_back(scheduler::block_on(client.send(Request())));
  results.push_back(scheduler::block_on(client.get("http://h/", AsyncBody(), true)));
  results.push_back(scheduler::block_on(client.post_json("http://h/", AsyncBody("{}"))));
  results.push_back(scheduler::block_on(client.forward_send(Request())));
  for (const auto& result : results) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().display(), "http client is not provided");
  }
}

}  // namespace
}  // namespace http_client
