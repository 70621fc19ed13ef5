// A chat-completions reply end to end: a real HTTP server on 127.0.0.1, the
// real HTTP client, the provider's request and decoder.

#include <gtest/gtest.h>

#include "ai/provider/chat_completions_stream.h"
#include "default-http-client/default_http_client.h"
#include "loopback_client.h"
#include "stream_test_support.h"
#include "testing/chat_completions_server.h"

namespace ai::provider {
namespace {

using namespace std::chrono_literals;
using namespace stream_test;
using testing_support::chat_chunk_line;
using testing_support::chat_usage_line;
using testing_support::ChatCompletionsScript;
using testing_support::ChatCompletionsServer;
using End = ChatCompletionsScript::End;
using Stream = std::unique_ptr<xresponse::ProviderEventStream>;

using ai::testing_loopback::make_client;

// The record takes its id and name from the kind and its address from the running server. The
// address has no path of its own: the provider's request code adds the one for its kind, which is
// why the first test can expect different paths from one server.
template <ProviderKind K>
Provider provider_at(const ChatCompletionsServer& server, std::shared_ptr<http_client::HttpClient> client) {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(provider_kind_name(K)));
  record.api_url = xstd::SharedString(server.base_url());
  // The tests look for this key after "Bearer " in the recorded Authorization header, so the two
  // texts must change together.
  record.api_key = xstd::SharedString("sk-loopback");
  record.http_client = std::move(client);
  return Provider::make<K>(std::move(record));
}

// With nothing set but the model, the optional settings stay out of the request body, and the body
// can be compared as one exact text.
ThreadSettings settings_of(std::string_view model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

// Two kinds of failure stay apart here. A refusal before the stream opens, such as an HTTP error
// status, comes back as the error of the Result; a failure after that is an item of the stream,
// which `drain` shows with the prefix "E:".
xstd::Result<Stream> start(const Provider& provider, std::string_view model = "grok-4") {
  std::vector<ContextMessage> context = { ContextMessage::user(Content(xstd::SharedString("Say hello"))) };
  return run(request_chat_completions_stream(provider, settings_of(model), std::move(context)));
}

// Raw server-sent events, one entry for each piece the server writes. The usage chunk carries 9
// and 3 tokens, which the tests expect as the single total "#12"; the comment line and the closing
// [DONE] give no item.
const std::vector<std::string> kHello = {
    "data: {\"id\":\"chatcmpl-loop\",\"object\":\"chat.completion.chunk\",\"created\":1700000000,\"model\":\"grok-4\","
    "\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\"},\"finish_reason\":null}]}\n\n",
    ": keep-alive\n\n",
    chat_chunk_line("Hel"),
    chat_chunk_line("lo \xf0\x9f\x91\x8b"),
    chat_usage_line(9, 3),
    "data: [DONE]\n\n",
};

TEST(ChatCompletionsEndToEnd, AReplyStreamsIntoEvents) {
  ChatCompletionsServer server;
  auto script = ChatCompletionsScript::stream(kHello);
  // The pause between pieces spreads the reply over time, so that the decoder meets it in parts
  // and not as one finished body.
  script.gap = 5ms;
  server.set_script(script);
  auto client = make_client();

  auto stream = start(provider_at<ProviderKind::XAI>(server, client));
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  // The role chunk adds nothing and gives no event; the usage chunk without choices still gives its count.
  EXPECT_EQ(drain(*stream.value()), (std::vector<std::string> { "T:Hel", "T:lo \xf0\x9f\x91\x8b", "#12" }));

  auto requests = server.requests();
  // An assertion and not an expectation, since the lines below index the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/chat/completions");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-loopback");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // The whole body is compared, so a new default member, or a change in the order of members,
  // fails here.
  EXPECT_EQ(requests[0].body, R"({"model":"grok-4","messages":[{"role":"user","content":"Say hello"}],"stream":true})");

  // The same stream from OpenRouter also reports the usage chunk.
  auto routed = start(provider_at<ProviderKind::OpenRouter>(server, client), "x-ai/grok-4");
  ASSERT_TRUE(routed.ok()) << routed.error().display_chain();
  EXPECT_EQ(drain(*routed.value()), (std::vector<std::string> { "T:Hel", "T:lo \xf0\x9f\x91\x8b", "#12" }));
  // The server still plays the script set above and adds to the same record of requests, so the
  // second call is at index 1.
  EXPECT_EQ(server.requests().at(1).path, "/api/v1/chat/completions");
}

TEST(ChatCompletionsEndToEnd, ErrorsInsideTheStream) {
  ChatCompletionsServer server;
  auto client = make_client();
  // Text that came before the error must still reach the reader: "par" is delivered first, then
  // the error's message. The code 503 inside the event is not part of the text shown.
  server.set_script(ChatCompletionsScript::stream(
      { chat_chunk_line("par"), "data: {\"error\":{\"message\":\"Upstream overloaded\",\"code\":503}}\n\n" }));
  EXPECT_EQ(drain(*start(provider_at<ProviderKind::XAI>(server, client)).value()),
            (std::vector<std::string> { "T:par", "E:Upstream overloaded" }));

  // OpenRouter's failure in the middle of a reply: the error beside the choices ends it.
  const std::string limit =
      "data: {\"id\":\"gen-1\",\"created\":1700000000,\"model\":\"x-ai/grok-4\",\"error\":{\"code\":400,"
      "\"message\":\"Token limit reached\"},\"choices\":[{\"index\":0,\"delta\":{\"content\":\"\"},\"finish_reason\":\"error\"}]}\n\n";
  // The last chunk holds both an error and a choice with empty content. The empty content gives no
  // text item, and the result is the same for both providers below.
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("par"), limit }));
  EXPECT_EQ(drain(*start(provider_at<ProviderKind::OpenRouter>(server, client), "x-ai/grok-4").value()),
            (std::vector<std::string> { "T:par", "E:Token limit reached" }));
  EXPECT_EQ(drain(*start(provider_at<ProviderKind::XAI>(server, client)).value()),
            (std::vector<std::string> { "T:par", "E:Token limit reached" }));

  // An error given as a bare string is read by kind: LM Studio's decoder passes the text on, while
  // xAI's expects an object and reports an invalid format.
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("x"), "data: {\"error\":\"model unloaded\"}\n\n" }));
  EXPECT_EQ(drain(*start(provider_at<ProviderKind::LMStudio>(server, client), "local-model").value()),
            (std::vector<std::string> { "T:x", "E:API error: model unloaded" }));
  EXPECT_EQ(drain(*start(provider_at<ProviderKind::XAI>(server, client)).value()),
            (std::vector<std::string> { "T:x", "E:API error: Invalid response format" }));
}

TEST(ChatCompletionsEndToEnd, AFailureStatusGivesTheProvidersMessage) {
  ChatCompletionsServer server;
  auto client = make_client();
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  // A body of the expected form gives its own message. Anything else, whether HTML, empty or JSON
  // of another shape, falls back to the status code with its reason phrase, as in "503 Service
  // Unavailable".
  const Case cases[] = {
      { 401, R"({"error":"Authentication Fails, Your api key is invalid","code":"invalid_api_key"})",
        "API error: Authentication Fails, Your api key is invalid" },
      { 429, R"({"error":"Rate limit reached"})", "API error: Rate limit reached" },
      { 503, "<html>Service down</html>", "API error: 503 Service Unavailable" },
      { 500, "", "API error: 500 Internal Server Error" },
      // DeepSeek's error body holds a text; the object form is no error body there.
      { 400, R"({"error":{"message":"bad model"}})", "API error: 400 Bad Request" },
  };
  for (const Case& c : cases) {
    server.set_script(ChatCompletionsScript::failure(c.status, c.body));
    auto stream = start(provider_at<ProviderKind::DeepSeek>(server, client), "deepseek-chat");
    // The failure must come from the start call itself: with an error status there is no stream to
    // read.
    ASSERT_FALSE(stream.ok()) << c.status;
    EXPECT_EQ(stream.error().display(), c.error);
  }
}

TEST(ChatCompletionsEndToEnd, AStreamThatStopsHalfWay) {
  ChatCompletionsServer server;
  // The second piece breaks off inside a JSON text and has no line end. The fragment must not be
  // decoded; the reader gets the complete first chunk and then the read error.
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("Hel"), "data: {\"choices\":[{\"ind" }, End::Abort));
  auto stream = start(provider_at<ProviderKind::XAI>(server, make_client()));
  ASSERT_TRUE(stream.ok());
  auto items = drain(*stream.value());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "T:Hel");
  EXPECT_TRUE(items[1].starts_with("E:Unexpected error: error reading response body: ")) << items[1];
}

TEST(ChatCompletionsEndToEnd, ASilentStallEndsAtTheClientsTimeout) {
  ChatCompletionsServer server;
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("Hel") }, End::Stall));
  // The server goes silent after one chunk, so only the client's limit of 1.5 seconds can end the
  // wait. The error has the same prefix as a broken connection.
  auto stream = start(provider_at<ProviderKind::XAI>(server, make_client(1500ms)));
  ASSERT_TRUE(stream.ok());
  auto items = drain(*stream.value());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "T:Hel");
  EXPECT_TRUE(items[1].starts_with("E:Unexpected error: error reading response body: ")) << items[1];
}

TEST(ChatCompletionsEndToEnd, AReplyStillArrivingPastTheOverallLimitReachesItsEnd) {
  ChatCompletionsServer server;
  std::vector<std::string> pieces;
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    pieces.push_back(chat_chunk_line(std::to_string(i)));
    expected.push_back("T:" + std::to_string(i));
  }
  auto script = ChatCompletionsScript::stream(pieces);
  // Twenty pieces at 50 ms take about 1000 ms, well past the client's 600 ms below, yet no single
  // pause comes near that limit. The stream must therefore run to its end as long as data keeps
  // arriving.
  script.gap = 50ms;  // a second in all
  server.set_script(script);
  auto stream = start(provider_at<ProviderKind::XAI>(server, make_client(600ms)));
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  EXPECT_EQ(drain(*stream.value()), expected);
}

// Through the real client the body's bound (as large as the line cap, and
// counted from the body's first byte) ends the line first.
TEST(ChatCompletionsEndToEnd, AnEndlessLineEndsTheStreamAtTheBoundOfAReply) {
  ChatCompletionsServer server;
  std::vector<std::string> pieces { chat_chunk_line("Hel"), "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" };
  // 65 pieces of 1 MiB each make 65 MiB, so the bound is passed within the last of them.
  for (int i = 0; i < 65; ++i) pieces.push_back(std::string(1 << 20, 'x'));  // past 64 MiB, no line feed
  // The keep-alive comments after the pieces come too late to end the line.
  server.set_script(ChatCompletionsScript::stream(pieces, End::KeepAlive));
  auto stream = start(provider_at<ProviderKind::XAI>(server, make_client()));
  ASSERT_TRUE(stream.ok());
  EXPECT_EQ(drain(*stream.value()), (std::vector<std::string> { "T:Hel", "E:Unexpected error: response body is larger than 64 MiB" }));
  // The script ends in keep-alives and does not close the connection, so the wait below succeeds
  // only once the client's side has let go of it.
  stream.value().reset();
  EXPECT_TRUE(server.wait_for_client_gone(5s));
}

TEST(ChatCompletionsEndToEnd, ThousandsOfCommentLinesInTinyPiecesReadOnTheDefaultStack) {
  ChatCompletionsServer server;
  std::string comments;
  for (int i = 0; i < 2000; ++i) comments += ": keep-alive\n\n";
  std::vector<std::string> pieces { chat_chunk_line("Hel") };
  // One comment with its blank line is 14 bytes, so steps of 7 cut each into ": keep-" and "alive"
  // with the line ends. That makes 4000 pieces for 2000 comments, and no item between the two
  // texts. A decoder that went one call deeper for each of them would use up stack here.
  for (std::size_t i = 0; i < comments.size(); i += 7) pieces.push_back(comments.substr(i, 7));
  pieces.push_back(chat_chunk_line("lo"));
  server.set_script(ChatCompletionsScript::stream(pieces));
  auto stream = start(provider_at<ProviderKind::XAI>(server, make_client()));
  ASSERT_TRUE(stream.ok());
  EXPECT_EQ(drain(*stream.value()), (std::vector<std::string> { "T:Hel", "T:lo" }));
}

TEST(ChatCompletionsEndToEnd, AConsumerGivesUpOnAKeptAliveStall) {
  ChatCompletionsServer server;
  // After the one text the reply stays open with comment lines still arriving, so the connection
  // is busy although the reader has nothing to receive.
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("Hel") }, End::KeepAlive));
  auto stream = start(provider_at<ProviderKind::XAI>(server, make_client()));
  ASSERT_TRUE(stream.ok());
  auto first = run(stream.value()->next());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(describe(*first), "T:Hel");
  // Keep-alive comments give no items: the wait is bounded here, then the
  // stream is dropped, which abandons the transfer.
  auto next = stream.value()->next();
  EXPECT_FALSE(scheduler::block_on_for(next, 300ms));
  stream.value().reset();
  EXPECT_TRUE(server.wait_for_client_gone(5s));
}

}  // namespace
}  // namespace ai::provider
