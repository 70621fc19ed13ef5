/*
 * Feeds reply bodies to the Anthropic stream decoder and compares the items that come out, written
 * as short strings. In the expected values "T:" marks text, "#" a token count and "E:" an error,
 * and one item may hold both text and count, as in "T:a#2". The tests go from single events,
 * through the log of an unreadable payload, to a whole reply cut at different read boundaries and
 * a body that breaks off. A new stream is made for each body, because the decoder carries token
 * counts from one event to the next.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "ai/provider/anthropic/language_model/response/response_stream.h"
#include "stream_test_support.h"
#include "xlog/xlog.h"

namespace ai::provider::anthropic::language_model::response {
namespace {

using namespace stream_test;
using Items = std::vector<std::string>;

// Hands over the body as one string and drains the stream to its end, so the result shows both the
// items and that nothing follows them.
Items decode(std::string_view body) {
  auto stream = anthropic_response_stream(http_client::AsyncBody(std::string(body)));
  return drain(*stream);
}

// One payload as a server-sent event: the "data: " line and the blank line that closes the event.
// The JSON must stay on one line, since each line is handled by itself.
std::string data(std::string_view json) { return "data: " + std::string(json) + "\n\n"; }

// Each row is decoded alone, so a count in it owes nothing to an earlier event. An empty list
// means the event is read without error but yields no item, which is how thinking, tool and
// citation events are expected to behave.
TEST(AnthropicDecoder, EventsByKind) {
  struct Case {
    const char* name;
    std::string line;
    Items items;
  };
  // Counts are the sum of input and output tokens: 25 + 1 gives "#26", and a sum past the largest
  // 64-bit value stays at 18446744073709551615. Zero or absent counts give no item. An error with
  // a "type" is an event of its own and keeps its bare message, while one without it is read by
  // the fallback and gets the "API error: " prefix.
  const Case cases[] = {
    { "start with usage only",
      data(R"({"type":"message_start","message":{"type":"message","content":[],"usage":{"input_tokens":25,"output_tokens":1}}})"),
      { "#26" } },
    { "start with zero counts",
      data(R"({"type":"message_start","message":{"type":"message","content":[],"usage":{"input_tokens":0,"output_tokens":0}}})"), {} },
    { "start with absent counts", data(R"({"type":"message_start","message":{"type":"message","content":[],"usage":{}}})"), {} },
    { "start without usage", data(R"({"type":"message_start","message":{"type":"message","content":[]}})"), {} },
    { "start with text blocks",
      data(R"({"type":"message_start","message":{"id":"msg_1","type":"message","content":[{"type":"text","text":"Hel"},)"
           R"({"type":"thinking","thinking":"hidden","signature":"s"},{"type":"text","text":"lo"}]}})"),
      { "T:Hello" } },
    { "start with text and usage",
      data(R"({"type":"message_start","message":{"type":"message","content":[{"type":"text","text":"a"}],"usage":{"output_tokens":2}}})"),
      { "T:a#2" } },
    // An empty text changes nothing: no event.
    { "text block start", data(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})"), {} },
    { "text block start with text",
      data(R"({"type":"content_block_start","index":1,"content_block":{"type":"text","text":"Hi","citations":[]}})"), { "T:Hi" } },
    { "thinking block start",
      data(R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":"","signature":""}})"), {} },
    { "tool block start",
      data(R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"t","name":"n","input":{}}})"), {} },
    { "text delta", data(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi \u2014 there"}})"),
      { "T:Hi \xe2\x80\x94 there" } },
    { "thinking delta", data(R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"hm"}})"), {} },
    { "signature delta", data(R"({"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"Eq"}})"), {} },
    { "input json delta",
      data(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"a\": "}})"), {} },
    { "citations delta",
      data(R"({"type":"content_block_delta","index":1,"delta":{"type":"citations_delta","citation":{"type":"char_location",)"
           R"("cited_text":"c","document_index":0,"document_title":null,"start_char_index":0,"end_char_index":1}}})"),
      {} },
    { "compaction delta", data(R"({"type":"content_block_delta","index":0,"delta":{"type":"compaction_delta"}})"), {} },
    { "output tokens only", data(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":15}})"), { "#15" } },
    { "both counts", data(R"({"type":"message_delta","delta":{},"usage":{"input_tokens":10,"output_tokens":5}})"), { "#15" } },
    { "saturating sum",
      data(R"({"type":"message_delta","delta":{},"usage":{"input_tokens":18446744073709551615,"output_tokens":5}})"),
      { "#18446744073709551615" } },
    { "no counts", data(R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"},"usage":{}})"), {} },
    { "block stop", data(R"({"type":"content_block_stop","index":0})"), {} },
    { "message stop", data(R"({"type":"message_stop"})"), {} },
    { "ping", "event: ping\n" + data(R"({"type": "ping"})"), {} },
    { "error event", data(R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"), { "E:Overloaded" } },
    { "error body without type", data(R"({"error":{"message":"Rate limited"}})"), { "E:API error: Rate limited" } },
    { "unknown event", data(R"({"type":"message_paused"})"), { "E:API error: Invalid response format" } },
    { "unknown block kind",
      data(R"({"type":"content_block_start","index":2,"content_block":{"type":"web_search_tool_result","tool_use_id":"s"}})"),
      { "E:API error: Invalid response format" } },
    { "event and comment lines", "event: message_stop\n: comment\nid: 4\nretry: 10\n\n", {} },
  };
  // The case name is printed on a mismatch, and EXPECT lets the remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(decode(c.line), c.items) << c.name;
}

TEST(AnthropicDecoder, AnEventThatReadsAsNeitherIsLogged) {
  // Must exist before decode runs, since the lines to be checked are logged while the stream is
  // drained.
  xlog::ScopedCapture capture;
  EXPECT_EQ(decode(data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"x"}})")),
            (Items { "E:API error: Invalid response format" }));
  // The payload has no "index", so it is not read as a delta although its text is there. The log
  // has to name the missing field, because the item itself says only that the format is invalid.
  // The target is that of the shared frame, kResponseStreamTarget, not one of this provider.
  EXPECT_TRUE(capture.contains("ai::provider::xresponse::response_stream", "error=missing field `index`"));
  EXPECT_TRUE(capture.contains("ai::provider::xresponse::response_stream", "response_error="));
  EXPECT_TRUE(capture.contains("ai::provider::xresponse::response_stream", "response_text={\"type\":\"content_block_delta\""));
}

TEST(AnthropicDecoder, ItemsFollowTheLinesThatMadeThem) {
  // Eight events, of which four yield items: the start gives 7 + 1 = 8 tokens, the two deltas
  // their text, and message_delta the closing count. The "event: " lines are not read as payloads;
  // the kind comes from the "type" in the JSON.
  const std::string reply =
      "event: message_start\n" +
      data(R"({"type":"message_start","message":{"id":"msg_1","type":"message","role":"assistant","content":[],"model":"m","usage":{"input_tokens":7,"output_tokens":1}}})") +
      "event: content_block_start\n" + data(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") +
      "event: ping\n" + data(R"({"type":"ping"})") +
      "event: content_block_delta\n" + data(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})") +
      "event: content_block_delta\n" + data(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"lo"}})") +
      "event: content_block_stop\n" + data(R"({"type":"content_block_stop","index":0})") +
      "event: message_delta\n" + data(R"({"type":"message_delta","delta":{"stop_reason":"end_turn","stop_sequence":null},"usage":{"output_tokens":2}})") +
      "event: message_stop\n" + data(R"({"type":"message_stop"})");
  // The closing count keeps the 7 input tokens of the start: 7 + 2.
  const Items expected = { "#8", "T:Hel", "T:lo", "#9" };
  EXPECT_EQ(decode(reply), expected);
  // Whatever the read boundaries, and with CR LF line ends.
  for (std::size_t size : { 1u, 7u, 100u }) {
    // With pieces of one byte every line, and even its "data: " prefix, is spread over many reads,
    // so the items come out right only if partial lines are joined.
    auto stream = anthropic_response_stream(body_in_pieces(reply, size));
    EXPECT_EQ(drain(*stream), expected) << size;
  }
  // Puts a carriage return before each line feed, so the blank lines between events hold a lone
  // carriage return until the line cutter removes it.
  std::string crlf;
  for (char c : reply) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(decode(crlf), expected);
}

TEST(AnthropicDecoder, ABodyThatFailsMidway) {
  // The first piece ends its line and must still give its text. The second stops inside the JSON
  // with no line feed, so it must give no item, not even a format error, once the read fails.
  auto stream = anthropic_response_stream(body_of({
      data(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"par"}})"),
      std::string(R"(data: {"type":"content_block_delta","ind)"),
      xstd::Error::from_errno("recv", ECONNRESET).with_context("error reading response body"),
  }));
  Items items = drain(*stream);
  // ASSERT stops the test here, so the indexing below stays in range. Two items also show that the
  // stream ends after the read error.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "T:par");
  // Only the root cause is shown: the added context "error reading response body" is stepped over.
  EXPECT_EQ(items[1], "E:Unexpected error: recv: Connection reset by peer");
}

}  // namespace
}  // namespace ai::provider::anthropic::language_model::response
