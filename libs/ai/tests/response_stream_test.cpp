/*
 * Feeds hand-written event-stream bodies to the reply reader and compares the drained items,
 * written as short labelled strings, with the expected ones. Bytes are joined into lines, data
 * lines reach a payload stage, and a payload the stage refuses goes to an error-body function
 * whose error the stage turns into an item. The last two tests plug in a stage and a line handler
 * of their own, so that each half is exercised apart from the chat completions decoder. Where
 * logging matters, a capture is opened before decoding, because item and log carry different
 * detail.
 */
#include "ai/provider/xresponse/response_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_stream.h"
#include "stream_test_support.h"
#include "xlog/xlog.h"

namespace ai::provider::xresponse {
namespace response_stream_test {

using namespace stream_test;
using open_ai::language_model::chat_completions_api::response::chat_completions_response_stream;
using open_ai::language_model::chat_completions_api::response::ErrorBodyForm;

// Log lookups below match on this target, so it has to equal the one the reader logs under.
constexpr const char* kTarget = "ai::provider::xresponse::response_stream";

// The content is spliced in unescaped, so the caller chooses what the JSON holds: "a\\rb" arrives
// as the escape \r and decodes to a carriage return, while "a\rb" puts a raw one inside the string
// and makes the JSON invalid.
std::string chunk(std::string_view content) {
  return std::string(R"({"choices":[{"index":0,"delta":{"content":")") + std::string(content) + R"("}}]})";
}

std::vector<std::string> decode(http_client::AsyncBody body, ErrorBodyForm form = ErrorBodyForm::Object) {
  auto stream = chat_completions_response_stream(std::move(body), form);
  return drain(*stream);
}

// A reply that exercises every line rule at once.
const std::string kReply =
    ": OPENROUTER PROCESSING\n"
    "event: message\r\n"
    "id: 7\n"
    "retry: 100\n"
    "\n"
    "data: " + chunk("H\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80") + "\r\n"
    "\r\n"
    "data:" + chunk("no space") + "\n"
    "DATA: " + chunk("upper case") + "\n"
    "data: " + chunk("a\\rb") + "\n"
    "data: [DONE]\n"
    "data: " + chunk("after done") + "\n"
    "data: " + chunk("last, no line feed");

// Four of the seven chunks and markers in the reply survive. "data:" without its space and
// upper-case "DATA:" are passed over without an error, and [DONE] gives no item but does not stop
// reading either, hence "after done".
const std::vector<std::string> kReplyItems = {
    "T:H\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80",
    "T:a\rb",
    "T:after done",
    "T:last, no line feed",
};

TEST(ResponseStream, LineRulesHoldForEveryReadBoundary) {
  EXPECT_EQ(decode(http_client::AsyncBody(kReply)), kReplyItems);
  // Every piece size, down to one byte per read: lines, "\r\n" pairs and
  // UTF-8 sequences are cut at every place.
  for (std::size_t size = 1; size <= kReply.size(); size += (size < 40 ? 1 : 37))
    EXPECT_EQ(decode(body_in_pieces(kReply, size)), kReplyItems) << "pieces of " << size;
  // Every single cut point.
  for (std::size_t cut = 1; cut < kReply.size(); ++cut) {
    // The cut runs from 1 to size - 1, so neither piece is empty.
    auto body = body_of({ kReply.substr(0, cut), kReply.substr(cut) });
    EXPECT_EQ(decode(std::move(body)), kReplyItems) << "cut at " << cut;
  }
}

TEST(ResponseStream, LongLinesSpanBufferRefills) {
  // More than three buffers long, so the line can't be held by one fill; the 17 keeps its length
  // off a multiple of the capacity. The second chunk shows that reading resumes at the right byte.
  std::string text(3 * LineBuffer::kCapacity + 17, 'x');
  std::string reply = "data: " + chunk(text) + "\n" + "data: " + chunk("next") + "\n";
  EXPECT_EQ(decode(http_client::AsyncBody(reply)), (std::vector<std::string> { "T:" + text, "T:next" }));
  EXPECT_EQ(decode(body_in_pieces(reply, 1000)), (std::vector<std::string> { "T:" + text, "T:next" }));
}

TEST(ResponseStream, ALineBeyondTheCapEndsTheStreamWithAnErrorNamingIt) {
  // A line of exactly the cap still passes (here a comment, which gives no item).
  std::string at_cap = ":" + std::string(LineBuffer::kMaxLineBytes - 1, 'c');
  EXPECT_EQ(decode(body_in_pieces(at_cap + "\n" + "data: " + chunk("after") + "\n", 1 << 20)),
            (std::vector<std::string> { "T:after" }));
  // The prefix counts towards the cap, which makes this line six bytes too long.
  std::string over = "data: " + std::string(LineBuffer::kMaxLineBytes, 'x');
  xlog::ScopedCapture capture;
  // Unlike an unreadable payload, an overlong line is final: the valid chunk after it gives no
  // item.
  EXPECT_EQ(decode(body_in_pieces("data: " + chunk("before") + "\n" + over + "\ndata: " + chunk("never") + "\n", 1 << 20)),
            (std::vector<std::string> { "T:before", "E:Unexpected error: stream line longer than 64 MiB" }));
  EXPECT_TRUE(capture.contains(kTarget, "Error from server, error=stream line longer than 64 MiB"));
}

TEST(ResponseStream, CarriageReturnRules) {
  // One CR before the LF goes, a second one stays (blank after the JSON
  // value); a CR inside a line stays (raw inside a JSON string it makes the
  // payload unreadable); a last line without LF keeps its CR.
  EXPECT_EQ(decode(http_client::AsyncBody("data: " + chunk("a") + "\r\r\n")), (std::vector<std::string> { "T:a" }));
  EXPECT_EQ(decode(http_client::AsyncBody("data: " + chunk("a\rb") + "\r\n")),
            (std::vector<std::string> { "E:API error: Invalid response format" }));
  // With its CR kept, the text no longer equals the [DONE] marker, so it is parsed as a payload
  // and fails. The next case adds the LF, which strips the CR and restores the marker.
  EXPECT_EQ(decode(http_client::AsyncBody("data: [DONE]\r")), (std::vector<std::string> { "E:API error: Invalid response format" }));
  EXPECT_EQ(decode(http_client::AsyncBody("data: [DONE]\r\n")), (std::vector<std::string> {}));
}

TEST(ResponseStream, EmptyBodiesEndWithoutItems) {
  for (const char* body : { "", "\n\n", ": keep-alive\n: keep-alive\n", "event: ping\ndata: [DONE]\n\n" })
    EXPECT_EQ(decode(http_client::AsyncBody(body)), (std::vector<std::string> {})) << body;
  auto stream = chat_completions_response_stream(http_client::AsyncBody(), ErrorBodyForm::Object);
  EXPECT_FALSE(run(stream->next()).has_value());
  EXPECT_FALSE(run(stream->next()).has_value());  // the end, again
  EXPECT_EQ(stream->size_hint().lower, 0u);
  EXPECT_EQ(response_debug(Response::text("hi")),
            "Response { provider_message_id: None, content: Some(Text(\"hi\")), token_count: None }");
  // With a lower bound of 0 and no upper one, the hint promises nothing about the number of items.
  EXPECT_FALSE(stream->size_hint().upper.has_value());
}

TEST(ResponseStream, PayloadsThatAreNoEventGoToTheFallbackBody) {
  struct Case {
    std::string payload;
    ErrorBodyForm form;
    std::string item;
  };
  // The form decides which shape of "error" the fallback reads: an object with a message, or a
  // plain string. A mismatch ends in the invalid format text, as the "model not loaded" object
  // shows under both forms. The "API error: " prefix marks items that came through the fallback.
  const Case cases[] = {
      // The payload's own error form: the message unprefixed.
      { R"({"error":{"message":"m","type":"t"},"choices":"x"})", ErrorBodyForm::Object, "E:m" },
      // No payload (payloads are objects), but the array form of the error body.
      { R"([{"message":"in an array"}])", ErrorBodyForm::Object, "E:API error: in an array" },
      { R"(["m"])", ErrorBodyForm::Object, "E:API error: Invalid response format" },
      { R"({"error":"model not loaded"})", ErrorBodyForm::String, "E:API error: model not loaded" },
      { R"({"error":"model not loaded"})", ErrorBodyForm::Object, "E:API error: Invalid response format" },
      { R"(["model not loaded"])", ErrorBodyForm::String, "E:API error: model not loaded" },
      { "", ErrorBodyForm::Object, "E:API error: Invalid response format" },
      { "{", ErrorBodyForm::String, "E:API error: Invalid response format" },
      { "not json at all", ErrorBodyForm::Object, "E:API error: Invalid response format" },
  };
  for (const Case& c : cases) {
    auto items = decode(http_client::AsyncBody("data: " + c.payload + "\n"), c.form);
    EXPECT_EQ(items, (std::vector<std::string> { c.item })) << c.payload;
  }
}

TEST(ResponseStream, AnUnreadablePayloadIsLoggedThreeTimes) {
  xlog::ScopedCapture capture;
  // 601 characters, enough to pass the 512 cut: the log keeps the brace and 511 z, then adds
  // "...".
  std::string long_payload = "{" + std::string(600, 'z');
  auto items = decode(http_client::AsyncBody("data: " + long_payload + "\ndata: " + chunk("ok") + "\n"));
  EXPECT_EQ(items, (std::vector<std::string> { "E:API error: Invalid response format", "T:ok" }));
  std::vector<std::string> errors;
  // Filtering by level leaves out the debug record of the same line, which would otherwise upset
  // the count of three.
  for (const auto& r : capture.records())
    if (r.target == kTarget && r.level == xlog::scale_level(xlog::Level::Error)) errors.push_back(r.message);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_TRUE(errors[0].starts_with("error=")) << errors[0];
  EXPECT_TRUE(errors[1].starts_with("response_error=")) << errors[1];
  EXPECT_EQ(errors[2], "response_text={" + std::string(511, 'z') + "...");
  // Every data line is logged at debug level, cut to 512 characters.
  EXPECT_TRUE(capture.contains(kTarget, "{" + std::string(511, 'z') + "..."));
}

TEST(ResponseStream, InvalidUtf8LinesAreErrorsAndReadingGoesOn) {
  xlog::ScopedCapture capture;
  // \xff and \xfe can't occur in UTF-8 at all, while \xe2\x82 lacks the third byte of its
  // sequence. The second bad line is also the last and has no LF, so the check has to cover that
  // path too.
  const std::string reply = "data: " + chunk("one") + "\n" + "data: " + chunk("bad \xff\xfe") + "\n" + "data: " +
                            chunk("two") + "\n" + "data: " + chunk("cut \xe2\x82");
  const std::vector<std::string> expected = { "T:one", "E:Unexpected error", "T:two", "E:Unexpected error" };
  EXPECT_EQ(decode(http_client::AsyncBody(reply)), expected);
  EXPECT_EQ(decode(body_in_pieces(reply, 3)), expected);
  EXPECT_TRUE(capture.contains(kTarget, "Error from server, error=stream did not contain valid UTF-8"));
}

TEST(ResponseStream, ABodyFailureGivesItsRootCauseAndEndsTheStream) {
  xlog::ScopedCapture capture;
  auto reset = xstd::error("connection reset by peer");
  auto wrapped = xstd::error("error reading response body").with_cause(xstd::error("transport").with_cause(reset));
  // The failure falls in the middle of a data line. The half line before it is dropped and the
  // piece after it is not joined on, so only "half" and the error come out.
  auto stream = chat_completions_response_stream(
      body_of({ "data: " + chunk("half") + "\ndata: {\"choi", wrapped, "ces\":[]}\n" }), ErrorBodyForm::Object);
  EXPECT_EQ(drain(*stream), (std::vector<std::string> { "T:half", "E:Unexpected error: connection reset by peer" }));
  EXPECT_FALSE(run(stream->next()).has_value());
  EXPECT_TRUE(capture.contains(kTarget, "Error from server, error=error reading response body: transport: connection reset by peer"));

  // A failure without inner causes is its own root.
  EXPECT_EQ(decode(body_of({ xstd::error("error reading response body: timed out") })),
            (std::vector<std::string> { "E:Unexpected error: error reading response body: timed out" }));
  // At most ten steps down the chain.
  xstd::Error deep = xstd::error("layer 12");
  // Builds from the inside out, leaving layer 0 outermost and layer 12 as the true root. Ten steps
  // from layer 0 reach layer 10, which is the text expected.
  for (int i = 11; i >= 0; --i) deep = xstd::error("layer " + std::to_string(i)).with_cause(std::move(deep));
  EXPECT_EQ(decode(body_of({ deep })), (std::vector<std::string> { "E:Unexpected error: layer 10" }));
}

TEST(ResponseStream, NothingCrashesOnHostileBytes) {
  // The fixed seed gives the same bodies on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  const std::string alphabet[] = { "data: ", "{", "}", "[", "]", "\"", ":", ",", "\n", "\r", "\r\n", "[DONE]", "\xff",
                                   "\xe2\x82", "\xac", "choices", "error", "message", "0", "null", " ", "\\" };
  for (int round = 0; round < 200; ++round) {
    std::string body;
    const int tokens = static_cast<int>(random() % 200);
    for (int i = 0; i < tokens; ++i) body += alphabet[random() % std::size(alphabet)];
    // Pieces are 1 to 16 bytes long, so tokens are often split between reads.
    auto items = decode(body_in_pieces(body, 1 + random() % 16));
    for (const std::string& item : items)
      EXPECT_TRUE(item.starts_with("E:") || item.starts_with("T:") || item.starts_with("#") || item == "-") << item;
  }
}

// A provider with state of its own plugs into the same frame.
class CountingStage final : public SseEventStage {
 public:
  // The count rises only after the payload is accepted, so a refused one leaves it unchanged. The
  // error returned here sends the payload to the error-body function.
  xstd::Result<std::optional<StreamItem>> on_payload(std::string_view payload) override {
    if (payload != "tick") return xstd::error("not a tick");
    Response event;
    event.token_count = ++m_ticks;
    return std::optional<StreamItem>(event);
  }
  // Receives the error made from the payload's body, not the "not a tick" from on_payload, and
  // shares the tick count with it.
  std::optional<StreamItem> on_error(xstd::Error error) override {
    return StreamItem(xstd::error("counted " + std::to_string(m_ticks) + ": " + error.display()));
  }

 private:
  std::uint64_t m_ticks { 0 };
};

TEST(ResponseStream, AProviderStagePlugsIn) {
  // "tock" is no JSON, so it yields the invalid format text; the last payload is a readable error
  // body and yields its message. Both report a count of 2.
  auto stream = sse_event_stream(http_client::AsyncBody("data: tick\ndata: tick\ndata: tock\ndata: {\"error\":{\"message\":\"x\"}}\n"),
                                 response_error_body, std::make_unique<CountingStage>());
  EXPECT_EQ(drain(*stream), (std::vector<std::string> { "#1", "#2", "E:counted 2: API error: Invalid response format",
                                                        "E:counted 2: API error: x" }));
}

// A decoder with line rules of its own reuses the reading half.
class UpperHandler final : public LineHandler {
 public:
  // The line arrives whole, without any "data: " rule applied, and its case is left alone. It is a
  // view, so the text is copied into a string that the item can own. An empty line gives no item
  // and reading goes on.
  std::optional<StreamItem> on_line(std::string_view line) override {
    if (line.empty()) return std::nullopt;
    return StreamItem(Response::text(xstd::SharedString(std::string(line))));
  }
};

TEST(ResponseStream, ALineHandlerPlugsIn) {
  // Lines keep an inner CR, lose one CR before the LF, and the last line keeps its CR.
  for (std::size_t size : { 1, 2, 64 }) {
    // A size of 2 splits the first "\r\n" between two reads, and 64 delivers all 12 bytes at once.
    LineEventStream stream(body_in_pieces("a\r\n\nb\rc\r\r\nd\r", size), std::make_unique<UpperHandler>());
    EXPECT_EQ(drain(stream), (std::vector<std::string> { "T:a", "T:b\rc\r", "T:d\r" }));
  }
}

}  // namespace response_stream_test
}  // namespace ai::provider::xresponse
