/*
 * Feeds newline-delimited JSON records to GenerationLineReader in hand-cut pieces, then lets
 * GenerationChunks pull the same kind of records from the body of a loopback HTTP answer. The
 * reader holds an unfinished line between feeds, so the order of the calls matters: feed for each
 * piece, take_failure when a feed that gave records may have met a bad line, and finish once for a
 * last line without a line feed. GenerationChunks is asked by next until it gives an empty
 * optional, which is the end of the stream.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/provider/ollama/generation_chunks.h"
#include "loopback_client.h"
#include "testing/http_server.h"

namespace ai::provider::ollama {
namespace {

using ai::testing_loopback::make_client;
using ai::testing_loopback::run;
using testing_support::HttpServer;
using testing_support::Reply;

// The text goes into the JSON as it is, so it must hold nothing that needs escaping, such as a
// quote. The doubled braces are literal ones to fmt, and the line feed at the end is what
// completes the record for the reader.
std::string line(std::string_view text, bool done = false) {
  return fmt::format(R"({{"model":"llama3","created_at":"2024-01-01T00:00:00Z","response":"{}","done":{}}})", text,
                     done ? "true" : "false") +
         "\n";
}

// Joining hides how the text was split into records; a test that cares about their number checks
// size itself.
std::string texts(const std::vector<GenerationResponse>& records) {
  std::string out;
  for (const auto& r : records) out += r.response;
  return out;
}

TEST(OllamaGenerationLines, ReadsWholeLinesAndKeepsACutOneForLater) {
  GenerationLineReader reader;
  std::string second = line("lo");
  // Twenty bytes end inside the key "created_at", so the second record can't be parsed yet: this
  // feed gives "Hel" alone, and the next one gives "lo" once the rest has come.
  auto first = reader.feed(line("Hel") + second.substr(0, 20));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(texts(*first), "Hel");
  auto rest = reader.feed(second.substr(20) + line(" world"));
  ASSERT_TRUE(rest.ok());
  EXPECT_EQ(texts(*rest), "lo world");
  // An empty piece is neither an error nor the end, just no records.
  auto nothing = reader.feed("");
  ASSERT_TRUE(nothing.ok());
  EXPECT_TRUE(nothing->empty());
}

TEST(OllamaGenerationLines, ALineOfAnotherShapeIsAnInvalidFormatAfterTheRecordsBeforeIt) {
  struct Case {
    std::string name;
    std::string bad;
  };
  const Case cases[] = {
      { "missing members", R"({"model":"m","response":"lost"})" },
      { "not json", "not json" },
      { "another object", R"({"status":"loading"})" },
  };
  for (const Case& c : cases) {
    GenerationLineReader reader;
    // The good record before the bad line makes this feed succeed, so "a" isn't lost. The failure
    // waits in take_failure, and "b", after the bad line, is never given.
    auto records = reader.feed(line("a") + "\r\n" + c.bad + "\n" + line("b"));
    ASSERT_TRUE(records.ok()) << c.name;
    EXPECT_EQ(texts(*records), "a") << c.name;
    auto failure = reader.take_failure();
    ASSERT_TRUE(failure) << c.name;
    EXPECT_EQ(failure->display(), "API error: Invalid response format") << c.name;
    // Alone in its piece, the line fails the piece at once.
    GenerationLineReader alone;
    auto first = alone.feed(c.bad + "\n");
    ASSERT_FALSE(first.ok()) << c.name;
    EXPECT_EQ(first.error().display(), "API error: Invalid response format") << c.name;
  }
}

TEST(OllamaGenerationLines, ALineThatNeverEndsIsRefusedPast64MiB) {
  GenerationLineReader reader;
  // A finished line doesn't count towards the limit of the next one, or the 64 pieces below would
  // already pass it.
  auto first = reader.feed(line("a"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(texts(*first), "a");
  const std::string mib(std::size_t { 1024 * 1024 }, 'x');
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(reader.feed(mib).ok()) << i;  // 64 MiB exactly is kept
  // One byte more makes 67108865 bytes without a line feed, and the feed fails.
  auto over = reader.feed("x");
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().display(), "Unexpected error: stream line longer than 64 MiB");
  // The cut line is dropped, not read at the end.
  auto end = reader.finish();
  ASSERT_TRUE(end.ok());
  EXPECT_TRUE(end->empty());
}

TEST(OllamaGenerationLines, AFinalLineWithoutLineFeedIsReadAtTheEnd) {
  GenerationLineReader reader;
  std::string last = line("", true);
  // Without its line feed the record looks like a cut one to feed, so only finish can tell that it
  // is whole.
  last.pop_back();
  auto none = reader.feed(line("x") + last);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(texts(*none), "x");
  auto end = reader.finish();
  ASSERT_TRUE(end.ok());
  ASSERT_EQ(end->size(), 1u);
  EXPECT_TRUE(end->front().done);
  EXPECT_EQ(end->front().response, "");
}

TEST(OllamaGenerationLines, TheServersErrorRecordEndsTheStream) {
  GenerationLineReader reader;
  auto records = reader.feed(line("x") + R"({"error":"model 'llama9' not found"})" "\n");
  ASSERT_TRUE(records.ok());
  EXPECT_EQ(texts(*records), "x");
  auto failure = reader.take_failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->display(), "model 'llama9' not found");
  // With no record ahead of it the error fails the feed itself, in the server's own words.
  auto alone = GenerationLineReader().feed(R"({"error":"model 'llama9' not found"})" "\n");
  ASSERT_FALSE(alone.ok());
  EXPECT_EQ(alone.error().display(), "model 'llama9' not found");
}

TEST(OllamaGenerationChunks, StreamsRecordsFromALoopbackServer) {
  HttpServer server;
  std::string cut = line("lo");
  // The first chunk stops 10 bytes into the "lo" record, the second completes it and the third
  // carries two records, so chunks and records don't line up.
  server.route("POST", "/api/generate",
               Reply::chunks({ line("Hel") + cut.substr(0, 10), cut.substr(10), line(" there") + line("", true) },
                             std::chrono::milliseconds(20), false, "application/x-ndjson"));
  auto client = make_client();
  auto response = run(client->post_json(server.url("/api/generate"), http_client::AsyncBody(R"({"stream":true})")));
  ASSERT_TRUE(response.ok()) << response.error().display_chain();
  GenerationChunks chunks(std::move(response->body));
  std::string text;
  bool done = false;
  // The bound of 100 rounds keeps a stream that never reports its end from looping here forever.
  for (int i = 0; i < 100; ++i) {
    auto next = run(chunks.next());
    ASSERT_TRUE(next.ok()) << next.error().display_chain();
    if (!*next) break;
    for (const auto& r : **next) {
      text += r.response;
      // Once set, the flag stays set whatever records follow.
      done = done || r.done;
    }
  }
  EXPECT_EQ(text, "Hello there");
  EXPECT_TRUE(done);
  // Asking again after the end gives the end again, not an error.
  auto after = run(chunks.next());
  ASSERT_TRUE(after.ok());
  EXPECT_FALSE(*after);
}

TEST(OllamaGenerationChunks, ACutBodyFailsWithTheReadFailure) {
  HttpServer server;
  server.route("POST", "/api/generate",
               Reply::chunks({ line("Hel"), line("lo") }, std::chrono::milliseconds(0), true, "application/x-ndjson"));
  auto client = make_client();
  auto response = run(client->post_json(server.url("/api/generate"), http_client::AsyncBody("{}")));
  ASSERT_TRUE(response.ok()) << response.error().display_chain();
  GenerationChunks chunks(std::move(response->body));
  std::string text;
  std::optional<xstd::Error> failure;
  for (int i = 0; i < 100 && !failure; ++i) {
    auto next = run(chunks.next());
    if (!next) {
      failure = next.error();
      break;
    }
    if (!*next) break;
    text += texts(**next);
  }
  // Both records arrived before the cut, so their text comes out before the failure does.
  EXPECT_EQ(text, "Hello");
  ASSERT_TRUE(failure);
  EXPECT_THAT(failure->display(), ::testing::StartsWith("Failed to read response: "));
  // The failure is told once; afterwards the stream just reads as ended, so a caller that drops
  // the error can't tell a cut reply from a whole one.
  auto after = run(chunks.next());
  ASSERT_TRUE(after.ok());
  EXPECT_FALSE(*after);
}

}  // namespace
}  // namespace ai::provider::ollama
