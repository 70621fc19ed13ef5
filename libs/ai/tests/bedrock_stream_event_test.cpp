/*
 * Parses single JSON lines of a Bedrock reply stream into StreamEvent values and checks both what
 * is accepted and how bad input is reported. An event has one optional member per kind of record,
 * so a test reads a line and then looks at the member it expects to be filled. The read helper
 * serves lines that must parse, and read_error turns the outcome into text for lines that must
 * fail. The reader is lenient about unknown names but strict about types, ranges, required fields
 * and repeated keys.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/provider/amazon_bedrock/language_model/response/stream_event.h"

namespace ai::provider::amazon_bedrock::language_model::response {
namespace {

using ::testing::HasSubstr;

// A failed parse is recorded with the offending line, and an empty event is returned. EXPECT is
// used because the ASSERT macros of GoogleTest work only in functions that return void.
StreamEvent read(std::string_view text) {
  auto r = deserialize_bedrock_stream_event(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : StreamEvent {};
}

// A line that is wrongly accepted yields "ok", which holds none of the expected error texts, so
// the check on it fails.
std::string read_error(std::string_view text) {
  auto r = deserialize_bedrock_stream_event(text);
  return r.ok() ? "ok" : r.error().display();
}

TEST(BedrockStreamEvent, ReadsEachMember) {
  auto start = read(R"({"contentBlockStart":{"contentBlockIndex":1,"start":{"toolUse":{"toolUseId":"t1","name":"search"}}}})");
  EXPECT_EQ(start.content_block_start,
            (ContentBlockStart { 1, ContentBlockStartPayload { ToolUseStart { "t1", "search" } } }));
  // A missing start and an empty one are kept apart: without the key the field is nullopt, while
  // {} gives a payload that is present but has nothing set.
  EXPECT_EQ(read(R"({"contentBlockStart":{"contentBlockIndex":0}})").content_block_start->start, std::nullopt);
  EXPECT_EQ(read(R"({"contentBlockStart":{"contentBlockIndex":0,"start":{}}})").content_block_start->start,
            ContentBlockStartPayload {});

  EXPECT_EQ(read(R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"text":"Hel\u00e9"}}})").content_block_delta->delta->text,
            "Hel\xC3\xA9");
  // Tool input arrives in pieces, so the text {"q": is not valid JSON by itself. It must be kept
  // as a plain string and not parsed here.
  EXPECT_EQ(read(R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"toolUse":{"input":"{\"q\":"}}}})")
                .content_block_delta->delta->tool_use->input,
            "{\"q\":");
  auto reasoning = read(R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"reasoningContent":{"signature":"s"}}}})");
  EXPECT_EQ(reasoning.content_block_delta->delta->reasoning_content, (ReasoningDelta { std::nullopt, "s", std::nullopt }));
  EXPECT_FALSE(read(R"({"contentBlockDelta":{"contentBlockIndex":2}})").content_block_delta->delta);
  // 4294967295 is the largest value a u32 can hold; the next number up is among the refused lines
  // further down.
  EXPECT_EQ(read(R"({"contentBlockStop":{"contentBlockIndex":4294967295}})").content_block_stop->content_block_index,
            4294967295u);

  EXPECT_EQ(read(R"({"messageStart":{"role":"assistant"}})").message_start->role, Role::Assistant);
  EXPECT_EQ(read(R"({"messageStop":{"stopReason":"tool_use","additionalModelResponseFields":{}}})").message_stop->stop_reason,
            StopReason::ToolUse);
  // A stop reason may also come as an object with the variant name as its key and null as its
  // value, and reads the same as the bare string.
  EXPECT_EQ(read(R"({"messageStop":{"stopReason":{"guardrail_intervened":null}}})").message_stop->stop_reason,
            StopReason::GuardrailIntervened);
  EXPECT_FALSE(read(R"({"messageStop":{}})").message_stop->stop_reason);

  // A count that is left out becomes 0, so a record with outputTokens alone gives 0 and 7. Fields
  // the reader does not know, such as totalTokens and metrics, are skipped.
  EXPECT_EQ(read(R"({"metadata":{"usage":{"outputTokens":7}}})").metadata->usage, (StreamUsage { 0, 7 }));
  EXPECT_EQ(read(R"({"metadata":{"usage":{"inputTokens":3,"outputTokens":4,"totalTokens":7},"metrics":{"latencyMs":1}}})")
                .metadata->usage,
            (StreamUsage { 3, 4 }));

  auto throttled = read(R"({"throttlingException":{}})");
  ASSERT_TRUE(throttled.throttling_exception);
  EXPECT_FALSE(throttled.throttling_exception->message);
  EXPECT_EQ(read(R"({"validationException":{"message":"bad"}})").validation_exception->message, "bad");

  // An unknown member is no error, and a known member set to null counts as absent. Both leave an
  // event equal to an empty one.
  EXPECT_EQ(read(R"({"somethingNew":{"a":[1]}})"), StreamEvent {});
  EXPECT_EQ(read(R"({"contentBlockDelta":null})"), StreamEvent {});
}

// Records may also be arrays whose elements fill the fields in order. In [[5]] the outer array is
// the metadata and the inner one its usage, so 5 is the input count and the output count defaults
// to 0. Trailing optional fields may be left out, but a missing required one is reported by the
// length found, and so is one element too many.
TEST(BedrockStreamEvent, ReadsTheArrayFormOfMemberRecords) {
  EXPECT_EQ(read(R"({"contentBlockDelta":[3]})").content_block_delta, (ContentBlockDelta { 3, std::nullopt }));
  EXPECT_EQ(read(R"({"contentBlockDelta":[3,["x"]]})").content_block_delta->delta->text, "x");
  EXPECT_EQ(read(R"({"metadata":[[5]]})").metadata->usage, (StreamUsage { 5, 0 }));
  EXPECT_THAT(read_error(R"({"contentBlockStart":[]})"),
              HasSubstr("invalid length 0, expected struct ContentBlockStart with 2 elements"));
  EXPECT_THAT(read_error(R"({"contentBlockStart":[0,{"toolUse":["id"]}]})"),
              HasSubstr("invalid length 1, expected struct ToolUseStart with 2 elements"));
  EXPECT_THAT(read_error(R"({"contentBlockStop":[1,2]})"), HasSubstr("invalid length 2"));
}

// The rows mark where leniency ends. A usage count may be missing but not null, an unknown stop
// reason is refused although an unknown member is skipped, and -1 and 4294967296 sit just outside
// the u32 range on either side. Anything after the closing brace is an error too.
TEST(BedrockStreamEvent, RefusesMalformedLines) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      { R"({"contentBlockStart":{"contentBlockIndex":0,"start":{"toolUse":{"toolUseId":"t"}}}})", "missing field `name`" },
      { R"({"contentBlockStart":{"contentBlockIndex":0,"start":{"toolUse":{"toolUseId":"t","name":null}}}})", "invalid type: null" },
      { R"({"contentBlockDelta":{"delta":{"text":"x"}}})", "missing field `contentBlockIndex`" },
      { R"({"contentBlockStop":{"contentBlockIndex":-1}})", "invalid value: integer `-1`, expected u32" },
      { R"({"contentBlockStop":{"contentBlockIndex":4294967296}})", "invalid value: integer `4294967296`, expected u32" },
      { R"({"messageStop":{"stopReason":"model_context_window_exceeded"}})",
        "unknown variant `model_context_window_exceeded`, expected one of `end_turn`, `stop_sequence`, `max_tokens`, "
        "`tool_use`, `content_filtered`, `guardrail_intervened`" },
      { R"({"messageStop":{"stopReason":3}})", "expected value" },
      { R"({"messageStart":{"role":"system"}})", "unknown variant `system`, expected `user` or `assistant`" },
      { R"({"metadata":{"usage":{"inputTokens":null}}})", "invalid type: null, expected u64" },
      { R"({"messageStart":{},"messageStart":{}})", "duplicate field `messageStart`" },
      { R"({"contentBlockDelta":{"contentBlockIndex":0,"contentBlockIndex":1}})", "duplicate field `contentBlockIndex`" },
      { R"({"metadata":{}} x)", "trailing characters" },
      { R"([DONE])", "expected value" },
  };
  for (const Case& c : cases) EXPECT_THAT(read_error(c.json), HasSubstr(c.error)) << c.json;
}

}  // namespace
}  // namespace ai::provider::amazon_bedrock::language_model::response
