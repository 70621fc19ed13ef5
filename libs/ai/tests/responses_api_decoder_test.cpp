// The two Responses API decoders, OpenAI's and Hugging Face's, over bodies
// in memory: which event gives which item, the fallback error bodies, and
// what is logged.

#include <gtest/gtest.h>

#include "ai/provider/hugging_face/language_model/responses_api/response/response_stream.h"
#include "ai/provider/open_ai/language_model/responses_api/response/response_stream.h"
#include "stream_test_support.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace responses_api_decoder_test {

using namespace stream_test;
using Items = std::vector<std::string>;
namespace oa = open_ai::language_model::responses_api::response;
namespace hf = hugging_face::language_model::responses_api::response;

// Each call builds a new stream, so no decoder state carries over from one case to the next.
Items decode_open_ai(std::string_view body) {
  auto stream = oa::open_ai_responses_stream(http_client::AsyncBody(std::string(body)));
  return drain(*stream);
}

// Same path as the OpenAI helper but through the other decoder, which lets the two tables below be
// compared event by event.
Items decode_hugging_face(std::string_view body) {
  auto stream = hf::hugging_face_responses_stream(http_client::AsyncBody(std::string(body)));
  return drain(*stream);
}

// The JSON has to stay on one line, since a line feed inside it would end the data line early. The
// second line feed adds the blank line that closes an event.
std::string sse_data(std::string_view json) { return "data: " + std::string(json) + "\n\n"; }

// An OpenAI lifecycle event with a response record; `extra` adds members to it.
std::string lifecycle(std::string_view type, std::string_view status, std::string_view extra = "") {
  // `extra` lands directly after the "tools" array, so it must be empty or start with a comma. The
  // closing "}}" ends first the response record and then the event. For example, an extra of
  // ,"error":null makes the record end in "tools":[],"error":null.
  return sse_data(std::string(R"({"type":")") + std::string(type) +
              R"(","sequence_number":1,"response":{"id":"resp_68af","object":"response","created_at":1756315696,)"
              R"("status":")" + std::string(status) + R"(","model":"gpt-5-2025-08-07","output":[],)"
              R"("parallel_tool_calls":true,"tools":[])" + std::string(extra) + "}}");
}

// Many kinds are known to the decoder yet give no item. They are listed with an empty result
// because an event it does not know gives an error item instead, so dropping a kind from the
// decoder would show up here.
TEST(OpenAiResponsesDecoder, EventsByKind) {
  struct Case {
    const char* name;
    std::string line;
    Items items;
  };
  // A refusal is reported once, from the finished content part; its delta and done events stay
  // silent, or the text would appear twice. Images follow the same idea: partial ones are passed
  // over and the finished one gives a part, provided it has a result. The usage case expects
  // total_tokens, 1234, rather than the input or output count. A failed response without an error
  // object falls back to a fixed text. An error event gives its bare message, while a body with
  // only an "error" member gets the "API error: " prefix of the fallback.
  const Case cases[] = {
    { "created", lifecycle("response.created", "in_progress"), { "id:resp_68af" } },
    { "in progress", lifecycle("response.in_progress", "in_progress"), {} },
    { "queued", sse_data(R"({"type":"response.queued","sequence_number":0,"response":{}})"), {} },
    { "completed with usage",
      lifecycle("response.completed", "completed",
                R"(,"usage":{"input_tokens":1200,"input_tokens_details":{"cached_tokens":0},"output_tokens":34,)"
                R"("output_tokens_details":{"reasoning_tokens":0},"total_tokens":1234})"),
      { "#1234" } },
    { "completed without usage", lifecycle("response.completed", "completed"), {} },
    { "incomplete", lifecycle("response.incomplete", "incomplete", R"(,"incomplete_details":{"reason":"max_output_tokens"})"),
      {} },
    { "failed with its error",
      lifecycle("response.failed", "failed", R"(,"error":{"code":"server_error","message":"The model crashed"})"),
      { "E:The model crashed" } },
    { "failed without an error", lifecycle("response.failed", "failed", R"(,"error":null)"),
      { "E:OpenAI Responses API stream failed" } },
    { "text delta",
      sse_data(R"({"type":"response.output_text.delta","item_id":"msg_1","output_index":0,"content_index":0,)"
           R"("delta":"Hi \u2014 there","logprobs":[],"sequence_number":4})"),
      { "T:Hi \xe2\x80\x94 there" } },
    { "text done",
      sse_data(R"({"type":"response.output_text.done","item_id":"msg_1","output_index":0,"content_index":0,"text":"Hi","sequence_number":5})"),
      {} },
    { "output text part added",
      sse_data(R"({"type":"response.content_part.added","item_id":"msg_1","output_index":0,"content_index":0,)"
           R"("part":{"type":"output_text","annotations":[],"logprobs":[],"text":""},"sequence_number":3})"),
      {} },
    { "refusal part added",
      sse_data(R"({"type":"response.content_part.added","item_id":"msg_1","output_index":0,"content_index":0,)"
           R"("part":{"type":"refusal","refusal":""},"sequence_number":3})"),
      {} },
    { "refusal part done",
      sse_data(R"({"type":"response.content_part.done","item_id":"msg_1","output_index":0,"content_index":0,)"
           R"("part":{"type":"refusal","refusal":"I can't help with that."},"sequence_number":6})"),
      { "T:I can't help with that." } },
    { "empty refusal part done",
      sse_data(R"({"type":"response.content_part.done","item_id":"msg_1","output_index":0,"content_index":0,)"
           R"("part":{"type":"refusal","refusal":""},"sequence_number":6})"),
      {} },
    { "output text part done",
      sse_data(R"({"type":"response.content_part.done","item_id":"msg_1","output_index":0,"content_index":0,)"
           R"("part":{"type":"output_text","annotations":[],"text":"Hi"},"sequence_number":6})"),
      {} },
    { "refusal delta", sse_data(R"({"type":"response.refusal.delta","item_id":"msg_1","delta":"I can't","sequence_number":4})"), {} },
    { "refusal done", sse_data(R"({"type":"response.refusal.done","item_id":"msg_1","refusal":"I can't help","sequence_number":5})"), {} },
    { "partial image",
      sse_data(R"({"type":"response.image_generation_call.partial_image","item_id":"ig_1","output_index":0,)"
           R"("partial_image_index":0,"partial_image_b64":"iVBORw0KGgo=","sequence_number":6})"),
      {} },
    { "finished image",
      sse_data(R"({"type":"response.output_item.done","output_index":0,"sequence_number":7,"item":{"type":"image_generation_call",)"
           R"("id":"ig_1","status":"completed","result":"iVBORw0KGgo=","revised_prompt":"A cat","size":"1024x1024"}})"),
      { "P:1" } },
    { "image call without a result",
      sse_data(R"({"type":"response.output_item.done","output_index":0,"sequence_number":7,)"
           R"("item":{"type":"image_generation_call","id":"ig_1","status":"failed"}})"),
      {} },
    { "finished message",
      sse_data(R"({"type":"response.output_item.done","output_index":0,"sequence_number":8,"item":{"type":"message","id":"msg_1",)"
           R"("status":"completed","role":"assistant","content":[{"type":"output_text","text":"Hi","annotations":[]}]}})"),
      {} },
    { "reasoning summary delta",
      sse_data(R"({"type":"response.reasoning_summary_text.delta","item_id":"rs_1","delta":"**Thinking**","sequence_number":2})"), {} },
    { "error event",
      sse_data(R"({"type":"error","code":"rate_limit_exceeded","message":"Rate limit reached for gpt-5","param":null,"sequence_number":3})"),
      { "E:Rate limit reached for gpt-5" } },
    // The code is optional in the official schema: null or absent, the message still ends the reply.
    { "error event, null code",
      sse_data(R"({"type":"error","code":null,"message":"The server had an error while processing your request.","param":null,"sequence_number":4})"),
      { "E:The server had an error while processing your request." } },
    { "error event, no code", sse_data(R"({"type":"error","message":"Overloaded","sequence_number":4})"), { "E:Overloaded" } },
    { "error body", sse_data(R"({"error":{"message":"Upstream unavailable","type":"server_error"}})"), { "E:API error: Upstream unavailable" } },
    { "unknown event", sse_data(R"({"type":"response.output_audio.delta","delta":"AAA="})"), { "E:API error: Invalid response format" } },
    { "done marker", "data: [DONE]\n\n", {} },
    { "event and comment lines", "event: response.created\n: keep-alive\n\n", {} },
  };
  // The body is drained to its end, so the comparison also catches surplus items, not just a wrong
  // first one. The name is printed on failure because the JSON lines look much alike.
  for (const Case& c : cases) EXPECT_EQ(decode_open_ai(c.line), c.items) << c.name;
}

// Checks the content of the part, which the table above can't do, as its "P:1" gives only the
// number of parts.
TEST(OpenAiResponsesDecoder, AFinishedImageIsOneBase64Part) {
  const std::string base64(20000, 'A');  // longer than the line buffer
  // Pieces of 4096 bytes spread the single data line over several reads, so the image has to be
  // put together from all of them before the JSON can be parsed.
  auto stream = oa::open_ai_responses_stream(stream_test::body_in_pieces(
      sse_data(R"({"type":"response.output_item.done","output_index":0,"sequence_number":7,"item":{"type":"image_generation_call",)"
           R"("id":"ig_1","status":"completed","result":")" + base64 + R"("}})"),
      4096));
  auto item = run(stream->next());
  // Both the end of the stream and an error item must be ruled out before value() is used on the
  // next line.
  ASSERT_TRUE(item && item->ok());
  const auto* parts = item->value().content->parts();
  // A null here means that the content is not a list of parts. The checks are ASSERTs because the
  // lines after them follow the pointer.
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->size(), 1u);
  // Names the Base64 alternative of the part, so a part of another kind holding the same image
  // would fail. The pointer refers into `item`, which lives until the end of the test.
  const auto* image = std::get_if<ai::Base64FilePart>(&parts->front());
  ASSERT_NE(image, nullptr);
  // Comparing all 20000 characters would reveal a piece lost or repeated at a read boundary.
  EXPECT_EQ(image->base64_file.base64.view(), base64);
  EXPECT_FALSE(run(stream->next()).has_value());
}

// The error event still gives its item, but is kept out of the per-event log that the other two
// kinds appear in.
TEST(OpenAiResponsesDecoder, LogsEventsButNotErrorEvents) {
  // Has to exist before decoding starts, as the records are written while the stream is drained.
  xlog::ScopedCapture capture;
  // The items are ignored, since only the log is examined here. Three events share one body, which
  // also puts the error event last.
  decode_open_ai(lifecycle("response.created", "in_progress") +
                 sse_data(R"({"type":"response.output_text.delta","item_id":"msg_1","output_index":0,"content_index":0,"delta":"Hi","sequence_number":4})") +
                 sse_data(R"({"type":"error","code":"c","message":"boom","sequence_number":5})"));
  const char* target = oa::kResponseStreamTarget;
  EXPECT_TRUE(capture.contains(target, "response_stream=ResponseCreated"));
  EXPECT_TRUE(capture.contains(target, "response.id=resp_68af"));
  EXPECT_TRUE(capture.contains(target, "item_id=msg_1, delta=Hi"));
  // A negative check proves little alone; the three above show that the target is right and that
  // events were captured under it.
  EXPECT_FALSE(capture.contains(target, "response_stream=Error"));
}

// Differs from the OpenAI table in what it does with strange input: an event type it does not name
// gives no item, but a "type" that is no text still makes the payload unreadable.
TEST(HuggingFaceResponsesDecoder, EventsByKind) {
  struct Case {
    const char* name;
    std::string line;
    Items items;
  };
  // The members of a finished response without the surrounding braces, so that each case can add
  // its own before the record is closed.
  const std::string final_response =
      R"("id":"resp_9f2c","object":"response","created_at":1756315696,"model":"Qwen/Qwen3-32B","status":"completed",)"
      R"("output":[{"type":"message","id":"msg_1","role":"assistant","status":"completed",)"
      R"("content":[{"type":"output_text","text":"Hi","annotations":[]}]}])";
  // As with `lifecycle`, the added members must be empty or begin with a comma. The sequence
  // number and the record stay the same, so the cases differ only in usage and error.
  auto completed = [&](std::string_view members) {
    return sse_data(R"({"type":"response.completed","sequence_number":9,"response":{)" + final_response + std::string(members) + "}}");
  };
  // A completed event can carry both usage and an error, and then one event gives two items, the
  // count first: "#2", then "E:Model is overloaded". A null error counts as none. An error that is
  // a plain text, or whose message is the number 5, gives the fixed unknown error text instead.
  // For a failed event the message inside the response is not used at all. The fallback body takes
  // "error" as a string here, so the object form ends in the invalid format text.
  const Case cases[] = {
    { "created",
      sse_data(R"({"type":"response.created","sequence_number":0,"response":{"id":"resp_9f2c","object":"response",)"
           R"("created_at":1756315696,"status":"in_progress","model":"Qwen/Qwen3-32B","output":[]}})"),
      { "id:resp_9f2c" } },
    { "in progress", sse_data(R"({"type":"response.in_progress","sequence_number":1,"response":{"id":"resp_9f2c"}})"), {} },
    { "item added",
      sse_data(R"({"type":"response.output_item.added","output_index":0,"item":{"type":"message","id":"msg_1","role":"assistant",)"
           R"("status":"in_progress","content":[]},"sequence_number":2})"),
      {} },
    { "text delta",
      sse_data(R"({"type":"response.output_text.delta","item_id":"msg_1","output_index":0,"content_index":0,"delta":"Hel","sequence_number":4})"),
      { "T:Hel" } },
    { "reasoning delta",
      sse_data(R"({"type":"response.reasoning_text.delta","item_id":"rs_1","output_index":0,"content_index":0,"delta":"hm"})"), {} },
    { "content part added, a kind it does not name",
      sse_data(R"({"type":"response.content_part.added","item_id":"msg_1","part":{"type":"output_text","text":""}})"), {} },
    { "error event, a kind it does not name", sse_data(R"({"type":"error","message":"ignored"})"), {} },
    { "completed with usage and a null error",
      completed(R"(,"error":null,"usage":{"input_tokens":20,"output_tokens":30,"total_tokens":50})"), { "#50" } },
    { "completed without usage", completed(""), {} },
    { "completed with an error object",
      completed(R"(,"error":{"code":"model_error","message":"Model is overloaded"},"usage":{"input_tokens":1,"output_tokens":1,"total_tokens":2})"),
      { "#2", "E:Model is overloaded" } },
    { "completed with an error object, no usage",
      completed(R"(,"error":{"code":"model_error","message":"Model is overloaded"})"), { "E:Model is overloaded" } },
    { "completed with an error text", completed(R"(,"error":"overloaded")"), { "E:unknown error from HuggingFace Responses API" } },
    { "completed with an error without a text message", completed(R"(,"error":{"message":5})"),
      { "E:unknown error from HuggingFace Responses API" } },
    { "failed", sse_data(R"({"type":"response.failed","sequence_number":3,"response":{"error":{"message":"not read"}}})"),
      { "E:HuggingFace Responses API stream failed" } },
    { "error body with a text", sse_data(R"({"error":"Model Qwen/Qwen3-32B is not served"})"),
      { "E:API error: Model Qwen/Qwen3-32B is not served" } },
    { "error body with an object", sse_data(R"({"error":{"message":"m"}})"), { "E:API error: Invalid response format" } },
    { "a type that is no text", sse_data(R"({"type":7})"), { "E:API error: Invalid response format" } },
    { "done marker", "data: [DONE]\n\n", {} },
  };
  // Order matters in this comparison: an error ahead of the token count would fail the case that
  // has both.
  for (const Case& c : cases) EXPECT_EQ(decode_hugging_face(c.line), c.items) << c.name;
}

// The annotation event sits between two deltas, so the test shows both that it gives no item of
// its own and that the text after it still arrives.
TEST(HuggingFaceResponsesDecoder, AnUnknownEventDoesNotEndTheReply) {
  EXPECT_EQ(decode_hugging_face(
                sse_data(R"({"type":"response.output_text.delta","item_id":"m","delta":"a"})") +
                sse_data(R"({"type":"response.output_text.annotation.added","annotation":{"url":"https://example.com"}})") +
                sse_data(R"({"type":"response.output_text.delta","item_id":"m","delta":"b"})")),
            (Items { "T:a", "T:b" }));
}

TEST(HuggingFaceResponsesDecoder, LogsEveryEvent) {
  xlog::ScopedCapture capture;
  // The second event has a type this decoder does not name. It gives no item, so the log is the
  // one place where it can be seen.
  decode_hugging_face(sse_data(R"({"type":"response.output_text.delta","item_id":"msg_1","delta":"Hi"})") +
                      sse_data(R"({"type":"response.queued"})"));
  const char* target = hf::kResponseStreamTarget;
  EXPECT_TRUE(capture.contains(target, "response_stream=ResponseOutputTextDelta"));
  EXPECT_TRUE(capture.contains(target, "item_id=msg_1"));
  EXPECT_TRUE(capture.contains(target, "delta=Hi"));
  // Events it can't name are logged under this common label, not under their own type.
  EXPECT_TRUE(capture.contains(target, "response_stream=Unknown"));
}

}  // namespace responses_api_decoder_test
}  // namespace ai::provider
