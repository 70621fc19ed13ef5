// The event stages of the Google AI and Bedrock decoders: what one parsed
// line gives the reply.
#include <gtest/gtest.h>

#include "ai/provider/amazon_bedrock/language_model/response/response_stream.h"
#include "ai/provider/google_ai/language_model/response/response_stream.h"
#include "stream_test_support.h"

namespace ai::provider {
namespace stream_event_stage_test {

namespace google = google_ai::language_model::response;
namespace bedrock = amazon_bedrock::language_model::response;

// EXPECT_TRUE records a failure but does not stop the test, so an empty Response is returned to
// let the remaining cases run. The error is read only when the parse failed.
google::Response chunk(std::string_view json) {
  auto r = google::deserialize_response(json);
  EXPECT_TRUE(r.ok()) << json << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : google::Response {};
}

// Both the actual and the expected content pass through here, so they are compared as text. No
// content gives "none", which stays distinct from content with an empty part list.
std::string content_json(const std::optional<ai::Content>& content) {
  if (!content) return "none";
  // In-memory parts print through their debug form; texts and base64 files
  // are all these tests produce.
  return xjson::to_debug(*content);
}

TEST(GoogleAIEventStage, BuildsContentFromTheCandidates) {
  struct Case {
    const char* json;
    // std::nullopt means the chunk adds no content at all, while Content(Parts {}) means content
    // that holds no parts. The cases below rely on that difference.
    std::optional<ai::Content> expected;
  };
  using Parts = std::vector<ai::Part>;
  // This builds content from a bare string, not from a list with one text part. A chunk with a
  // single text is expected in this form.
  auto text = [](const char* t) { return ai::Content(xstd::SharedString::from_static(t)); };
  // Only the data is kept in the expected part. The mimeType from the JSON has no place in it, as
  // the case with the type "a" shows.
  auto b64 = [](const char* t) { return ai::Part(ai::Base64FilePart { ai::Base64File { xstd::SharedString::from_static(t) } }); };
  // Parts of all candidates are joined in order, and a candidate without content is skipped. A
  // lone text becomes plain text; two texts, or a text and a file, become a part list. A function
  // call on its own, or content without "parts", leaves an empty list, but a chunk holding only
  // thought text gives no content. In the third-last group, "plan" is dropped and "a" and the
  // image remain.
  const Case cases[] = {
      { R"({"candidates":[{"content":{"parts":[{"text":"Hi"}],"role":"model"}}]})", text("Hi") },
      { R"({"candidates":[{"content":{"parts":[{"text":"a"},{"text":"b"}],"role":"model"}}]})",
        ai::Content(Parts { ai::Part::text("a"), ai::Part::text("b") }) },
      { R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"f","args":{}}}],"role":"model"}}]})",
        ai::Content(Parts {}) },
      { R"({"candidates":[{"content":{"parts":[{"inlineData":{"mimeType":"image/png","data":"iVBO"}}],"role":"model"}}]})",
        ai::Content(Parts { b64("iVBO") }) },
      { R"({"candidates":[{"content":{"parts":[{"text":"Here:"},{"inlineData":{"mimeType":"image/png","data":"iVBO"}},{"thought":true,"thoughtSignature":"s"}],"role":"model"}}]})",
        ai::Content(Parts { ai::Part::text("Here:"), b64("iVBO") }) },
      { R"({"candidates":[{"content":{"parts":[{"text":"one"}],"role":"model"}},{"content":{"parts":[{"text":"two"}],"role":"model"}}]})",
        ai::Content(Parts { ai::Part::text("one"), ai::Part::text("two") }) },
      { R"({"candidates":[{"finishReason":"SAFETY"},{"content":{"parts":[{"text":"x"}],"role":"model"}},{"content":{"parts":[{"text":"y"},{"inlineData":{"mimeType":"a","data":"Zm9v"}}],"role":"model"}}]})",
        ai::Content(Parts { ai::Part::text("x"), ai::Part::text("y"), b64("Zm9v") }) },
      { R"({"candidates":[{"content":{"role":"model"}}]})", ai::Content(Parts {}) },
      // Thought summaries are the model's reasoning, never its answer.
      { R"({"candidates":[{"content":{"parts":[{"text":"Weighing it up","thought":true},{"text":"Hi"}],"role":"model"}}]})", text("Hi") },
      { R"({"candidates":[{"content":{"parts":[{"text":"Weighing it up","thought":true}],"role":"model"}}]})", std::nullopt },
      { R"({"candidates":[{"content":{"parts":[{"text":"hmm","thought":true}],"role":"model"}},{"content":{"parts":[{"text":"b"}],"role":"model"}}]})",
        text("b") },
      { R"({"candidates":[{"content":{"parts":[{"text":"plan","thought":true},{"text":"a"},{"inlineData":{"mimeType":"image/png","data":"iVBO"}}],"role":"model"}}]})",
        ai::Content(Parts { ai::Part::text("a"), b64("iVBO") }) },
      { R"({"candidates":[{"content":{"parts":[{"text":"a","thought":false}],"role":"model"}}]})", text("a") },
      { R"({"candidates":[{"finishReason":"STOP"}]})", std::nullopt },
      { R"({"candidates":[]})", std::nullopt },
      { R"({})", std::nullopt },
  };
  // The JSON is printed with a failure, since the loop gives every case the same line number.
  for (const Case& c : cases) EXPECT_EQ(content_json(google::event_content(chunk(c.json))), content_json(c.expected)) << c.json;
}

// The expected count of 30 is the total, not the prompt's 3, and it arrives in the same event as
// the text.
TEST(GoogleAIEventStage, AStreamOfThoughtsAndAnswerGivesOnlyTheAnswer) {
  const std::string body =
      "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"**Considering the greeting**\",\"thought\":true}],"
      "\"role\":\"model\"},\"index\":0}]}\r\n\r\n"
      "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"Hello!\"}],\"role\":\"model\"},\"index\":0}],"
      "\"usageMetadata\":{\"promptTokenCount\":3,\"totalTokenCount\":30}}\r\n\r\n";
  // One byte at a time splits every line, even between \r and \n. Seven bytes cut at uneven
  // places, and 4096 is longer than the body, so it arrives in one read. The result must not
  // depend on the cuts.
  for (std::size_t size : { 1u, 7u, 4096u }) {
    // Body and stream are built anew for each size, because draining a stream uses up its pieces.
    auto stream = google::google_ai_response_stream(stream_test::body_in_pieces(body, size));
    // The thoughts-only chunk changes nothing and gives no event.
    EXPECT_EQ(stream_test::drain(*stream), (std::vector<std::string> { "T:Hello!#30" })) << size;
  }
}

TEST(GoogleAIEventStage, TakesTheTotalTokenCountWhenNotNegative) {
  EXPECT_EQ(google::event_token_count(chunk(R"({"usageMetadata":{"promptTokenCount":2,"totalTokenCount":42}})")), 42u);
  // Zero is a real count and must not be taken for a missing one.
  EXPECT_EQ(google::event_token_count(chunk(R"({"usageMetadata":{"totalTokenCount":0}})")), 0u);
  // A negative total is dropped rather than converted, since as an unsigned number -1 would become
  // a huge count.
  EXPECT_EQ(google::event_token_count(chunk(R"({"usageMetadata":{"totalTokenCount":-1}})")), std::nullopt);
  // The prompt count does not stand in for a missing total.
  EXPECT_EQ(google::event_token_count(chunk(R"({"usageMetadata":{"promptTokenCount":2}})")), std::nullopt);
  EXPECT_EQ(google::event_token_count(chunk(R"({})")), std::nullopt);
}

// Flattens three layers into one string: the line may fail to parse, a parsed event may have no
// step, and a step holds either an error or text. The prefixes keep these outcomes apart in the
// table.
std::string step_text(std::string_view json) {
  auto event = bedrock::deserialize_bedrock_stream_event(json);
  if (!event) return "unreadable: " + event.error().display();
  auto step = bedrock::event_step(*event);
  // The outer optional is tested before the result inside it. An event without a step is
  // "nothing", which differs from a step with empty text, shown as "text: ".
  if (!step) return "nothing";
  if (!*step) return "error: " + step->error().display();
  return "text: " + step->value().into_string();
}

TEST(BedrockEventStage, TurnsDeltasIntoTextAndExceptionsIntoErrors) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // An empty text delta still gives a step, while tool input, reasoning and the start, stop and
  // metadata events give none. An exception without a message gets a default text that depends on
  // its kind. The last two cases fix the precedence: an internal server error wins over a
  // validation error although it comes later in the JSON, and a throttling exception wins over the
  // text delta beside it.
  const Case cases[] = {
      { R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"text":"Hello"}}})", "text: Hello" },
      { R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"text":""}}})", "text: " },
      { R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"toolUse":{"input":"{"}}}})", "nothing" },
      { R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"reasoningContent":{"text":"hmm"}}}})", "nothing" },
      { R"({"contentBlockDelta":{"contentBlockIndex":0}})", "nothing" },
      { R"({"messageStart":{"role":"assistant"}})", "nothing" },
      { R"({"contentBlockStart":{"contentBlockIndex":0}})", "nothing" },
      { R"({"contentBlockStop":{"contentBlockIndex":0}})", "nothing" },
      { R"({"messageStop":{"stopReason":"end_turn"}})", "nothing" },
      { R"({"metadata":{"usage":{"inputTokens":1,"outputTokens":2}}})", "nothing" },
      { R"({})", "nothing" },
      { R"({"internalServerException":{"message":"boom"}})", "error: Bedrock internal server error: boom" },
      { R"({"internalServerException":{}})", "error: Bedrock internal server error: Unknown error" },
      { R"({"modelStreamErrorException":{"message":"m"}})", "error: Bedrock model stream error: m" },
      { R"({"modelStreamErrorException":{}})", "error: Bedrock model stream error: Unknown error" },
      { R"({"throttlingException":{}})", "error: Bedrock throttling: Request throttled" },
      { R"({"throttlingException":{"message":"slow down"}})", "error: Bedrock throttling: slow down" },
      { R"({"validationException":{}})", "error: Bedrock validation error: Validation error" },
      { R"({"validationException":{"message":"v"},"internalServerException":{"message":"i"}})",
        "error: Bedrock internal server error: i" },
      { R"({"contentBlockDelta":{"contentBlockIndex":0,"delta":{"text":"t"}},"throttlingException":{}})",
        "error: Bedrock throttling: Request throttled" },
  };
  // step_text returns a std::string, so this compares characters and not pointers, although the
  // expected value is a const char*.
  for (const Case& c : cases) EXPECT_EQ(step_text(c.json), c.expected) << c.json;
}

}  // namespace stream_event_stage_test
}  // namespace ai::provider
