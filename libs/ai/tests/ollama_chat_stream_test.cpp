// Ollama chat answers of the recorded shapes (streamed, with thinking, with
// an error line, with streaming off) served by a loopback Ollama and carried
// by the real HTTP client through the Ollama road: whole, in 7-byte and in
// 1-byte pieces, they give the same events. A record's text is one event; a
// piece of the body that completes no record gives none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/provider/ollama/chat_response_stream.h"
#include "ai/provider/ollama/chat_stream.h"
#include "loopback_client.h"
#include "stream_test_support.h"
#include "testing/ollama_server.h"

namespace ai::provider::ollama {
namespace {

using ai::testing_loopback::make_client;
using ai::testing_loopback::run;
using testing_support::ollama_chat_line;
using testing_support::ollama_done_line;
using testing_support::OllamaScript;
using testing_support::OllamaServer;
using testing_support::pieces_of;
using ::testing::StartsWith;

using Items = std::vector<std::string>;

Provider provider_at(const OllamaServer& server) {
  Provider::Record<ProviderKind::Ollama> record;
  record.id = "ollama";
  record.name = "Ollama";
  record.api_url = xstd::SharedString(server.base_url());
  record.http_client = make_client();
  return Provider::make<ProviderKind::Ollama>(std::move(record));
}

// The events of one answer, through the road from the request on.
Items answer(OllamaServer& server, OllamaScript script) {
  server.set_script(std::move(script));
  ThreadSettings settings;
  settings.model_id = "qwen3:8b";
  auto started = run(request_chat_stream(provider_at(server), settings, { ContextMessage::user(Content(xstd::SharedString("Hi"))) }));
  if (!started) return { "failed: " + started.error().display_chain() };
  return stream_test::drain(*started.value());
}

const std::string kStop = ollama_done_line(26, 4);

TEST(OllamaChatStream, RecordedShapesGiveTheSameEventsWhateverThePieces) {
  struct Case {
    const char* name;
    std::string body;
    bool whole_answer;
    Items items;
  };
  const Case cases[] = {
      { "streamed", ollama_chat_line("Hel") + ollama_chat_line("lo \xf0\x9f\x91\x8b") + kStop, false,
        { "T:Hel", "T:lo \xf0\x9f\x91\x8b", "#30" } },
      // Reasoning text gives no event: the reply holds the answer only.
      { "with thinking",
        ollama_chat_line("", "The user") + ollama_chat_line("", " greets.") + ollama_chat_line("Hi") + ollama_chat_line("!") + kStop,
        false, { "T:Hi", "T:!", "#30" } },
      { "an error line ends the reply",
        ollama_chat_line("par") + R"({"error":"an error was encountered while running the model: unexpected EOF"})" "\n" +
            ollama_chat_line("lost"),
        false, { "T:par", "E:an error was encountered while running the model: unexpected EOF" } },
      // An older server's last record has no message.
      { "a last record without message",
        ollama_chat_line("a") + R"({"model":"qwen3:8b","created_at":"t","done":true,"prompt_eval_count":3,"eval_count":1})" "\n",
        false, { "T:a", "#4" } },
      // With streaming off: one record, without a line feed, as application/json.
      { "streaming off",
        R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:02Z","message":{"role":"assistant","content":"Hello there",)"
        R"("thinking":"A greeting."},"done_reason":"stop","done":true,"total_duration":5191566416,"load_duration":2154458,)"
        R"("prompt_eval_count":26,"prompt_eval_duration":383809000,"eval_count":298,"eval_duration":4799921000})",
        true, { "T:Hello there#324" } },
      // A whole answer without reply text says what came instead.
      { "a load answer",
        R"({"model":"qwen3:8b","created_at":"t","message":{"role":"assistant","content":""},"done_reason":"load","done":true})" "\n",
        false, { "E:Ollama sent no reply text: 1 record arrived without message text" } },
      { "reasoning only", ollama_chat_line("", "Hmm.") + kStop, false,
        { "#30", "E:Ollama sent no reply text: 2 records arrived without message text" } },
      // An older or misconfigured server answers in the generate form.
      { "the generate form",
        R"({"model":"qwen3:8b","created_at":"t","response":"Hel","done":false})" "\n"
        R"({"model":"qwen3:8b","created_at":"t","response":"lo","done":false})" "\n"
        R"({"model":"qwen3:8b","created_at":"t","response":"","done":true,"prompt_eval_count":26,"eval_count":2})" "\n",
        false, { "#28", "E:Ollama sent no reply text: 3 records arrived in the generate form (\"response\" fields, no \"message\")" } },
      { "streaming off in the generate form",
        R"({"model":"qwen3:8b","created_at":"t","response":"Hello","done":true})", true,
        { "E:Ollama sent no reply text: 1 record arrived in the generate form (\"response\" fields, no \"message\")" } },
      { "an empty body", "", false, { "E:Ollama sent no reply text: the answer held no records" } },
      { "blank lines only", "\n \r\n\n", false, { "E:Ollama sent no reply text: the answer held no records" } },
      // An error with no text before it is the only end.
      { "an error first", R"({"error":"model is loading"})" "\n", false, { "E:model is loading" } },
  };
  OllamaServer server;
  for (const Case& c : cases) {
    for (std::size_t size : { c.body.size(), std::size_t { 7 }, std::size_t { 1 } }) {
      OllamaScript script = c.whole_answer ? OllamaScript::whole(c.body) : OllamaScript::stream({});
      script.pieces = pieces_of(c.body, size);
      EXPECT_EQ(answer(server, std::move(script)), c.items) << c.name << ", pieces of " << size;
      // The client may join pieces the network brings together: the reads of exactly that size too.
      auto exact = ollama_response_stream(stream_test::body_in_pieces(c.body, size));
      EXPECT_EQ(stream_test::drain(*exact), c.items) << c.name << ", reads of " << size;
    }
  }
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests()[0].path, "/api/chat");
}

// Read one byte at a time, the body gives one event per record that adds
// something, never one per read.
TEST(OllamaChatStream, ABodyReadByteByByteGivesOneEventPerRecord) {
  std::string body;
  Items expected;
  for (int i = 0; i < 200; ++i) {
    body += ollama_chat_line(" w" + std::to_string(i));
    expected.push_back("T: w" + std::to_string(i));
  }
  body += kStop;
  expected.push_back("#30");
  auto stream = ollama_response_stream(stream_test::body_in_pieces(body, 1));
  EXPECT_EQ(stream_test::drain(*stream), expected);
}

TEST(OllamaChatStream, ALineOfAnotherShapeEndsTheReplyAfterTheRecordsBeforeIt) {
  struct Case {
    const char* name;
    std::string bad;
  };
  const Case cases[] = {
      { "missing members", R"({"model":"m","message":{"content":"lost"}})" },
      { "not json", "not json" },
      { "another object", R"({"status":"loading"})" },
      { "a count out of range", R"({"model":"m","created_at":"t","done":true,"eval_count":-1})" },
  };
  for (const Case& c : cases) {
    const std::string body = ollama_chat_line("a") + "\r\n" + c.bad + "\n" + ollama_chat_line("b");
    for (std::size_t size : { body.size(), std::size_t { 7 }, std::size_t { 1 } }) {
      auto stream = ollama_response_stream(stream_test::body_in_pieces(body, size));
      EXPECT_EQ(stream_test::drain(*stream), (Items { "T:a", "E:API error: Invalid response format" })) << c.name << ", " << size;
    }
  }
}

TEST(OllamaChatStream, ALineThatNeverEndsIsRefusedPast64MiB) {
  std::vector<stream_test::ScriptedBody::Step> steps { ollama_chat_line("a") };
  const std::string mib(std::size_t { 1024 * 1024 }, 'x');
  for (int i = 0; i < 64; ++i) steps.emplace_back(mib);
  steps.emplace_back(std::string("x\n") + ollama_chat_line("never"));
  auto stream = ollama_response_stream(stream_test::body_of(std::move(steps)));
  EXPECT_EQ(stream_test::drain(*stream), (Items { "T:a", "E:Unexpected error: stream line longer than 64 MiB" }));
}

TEST(OllamaChatStream, ACutBodyFailsToReadTheResponse) {
  OllamaServer server;
  Items items = answer(server, OllamaScript::stream({ ollama_chat_line("Hel"), ollama_chat_line("lo") }, OllamaScript::End::Abort));
  ASSERT_EQ(items.size(), 3u) << ::testing::PrintToString(items);
  EXPECT_EQ(items[0], "T:Hel");
  EXPECT_EQ(items[1], "T:lo");
  EXPECT_THAT(items[2], StartsWith("E:Failed to read response: "));
}

TEST(OllamaChatStream, AFailedStatusGivesTheServersTextAndNoServerTheFixedOne) {
  OllamaServer server;
  EXPECT_EQ(answer(server, OllamaScript::failure(404, R"({"error":"model \"qwen3:8b\" not found, try pulling it first"})")),
            (Items { "failed: {\"error\":\"model \\\"qwen3:8b\\\" not found, try pulling it first\"}" }));
  Provider::Record<ProviderKind::Ollama> record;
  record.id = "ollama";
  record.name = "Ollama";
  record.api_url = "http://127.0.0.1:9";
  record.http_client = make_client();
  auto refused = run(request_chat_stream(Provider::make<ProviderKind::Ollama>(std::move(record)), {}, {}));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display_chain(), kTransportError);
}

}  // namespace
}  // namespace ai::provider::ollama
