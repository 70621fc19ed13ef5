/*
 * Checks the reader of streamed Responses events and the writer of the request body against
 * literal JSON. Event text goes through deserialize_hugging_face_response_stream, and the tests
 * then take the expected alternative out of the resulting variant and compare its fields, or
 * compare the error text once its position is cut off. Full responses, single output items and the
 * outer event envelope are covered apart, because the same item type follows different rules in
 * each place. Requests go the other way: a Request is filled in step by step and its serialized
 * text must match byte for byte, including key order.
 */
#include <gtest/gtest.h>

#include "ai/provider/hugging_face/language_model/responses_api/request.h"
#include "ai/provider/hugging_face/language_model/responses_api/response_stream.h"

namespace ai::provider::hugging_face::language_model::responses_api {
namespace {

// A failed parse is recorded with the offending text but doesn't stop the test: the caller gets a
// default ResponseStream. A caller that then asks std::get for another alternative throws
// std::bad_variant_access, so the EXPECT message printed first is the one to read.
ResponseStream read(std::string_view text) {
  auto r = deserialize_hugging_face_response_stream(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : ResponseStream {};
}

// The reader's error without its " at line L column C" position.
std::string error_of(std::string_view text) {
  // A text that parses gives "ok", so an error case that is wrongly accepted shows up as a
  // mismatch against its expected message instead of touching a missing error.
  auto r = deserialize_hugging_face_response_stream(text);
  if (r.ok()) return "ok";
  std::string message = r.error().display();
  // When the message holds no position, find gives npos and substr keeps the whole text, so errors
  // with and without a position can be compared alike.
  return message.substr(0, message.find(" at line "));
}

// The tail lands after the response value but still inside the outer object, so it must bring its
// own leading comma, as `,"sequence_number":9` does. Without a tail the event has only its type
// and response.
std::string completed(std::string_view response, std::string_view tail = "") {
  return std::string(R"({"type":"response.completed","response":)") + std::string(response) + std::string(tail) + "}";
}

// One event carries all five output item types and most optional fields at once; the two smaller
// events at the end cover absent and null fields.
TEST(HuggingFaceResponses, FinalResponse) {
  ResponseStream event = read(completed(
      R"({"id":"resp_1","model":"Qwen/Qwen3","object":"response","created_at":-5,"status":"completed","error":null,)"
      R"("instructions":"be kind","max_output_tokens":1024,"metadata":{"a":[1,{"b":null}]},"tool_choice":"auto",)"
      R"("tools":[{"type":"function","name":"f"},3],"temperature":1,"top_p":0.5,"incomplete_details":{"reason":"max_tokens"},)"
      R"("usage":{"input_tokens":10,"input_tokens_details":{},"output_tokens":40,"output_tokens_details":{"reasoning_tokens":7},"total_tokens":50},)"
      R"("output":[{"type":"reasoning","id":"r1","status":null,"content":[{"type":"reasoning_text","text":"think"}],"summary":[]},)"
      R"({"type":"message","id":"m1","role":"assistant","status":"completed","content":[{"type":"output_text","text":"Hi","annotations":[{"url":"https://x","start_index":0},{}]}]},)"
      R"({"type":"function_call","id":"fc","call_id":"c","name":"f","arguments":"{\"a\":1}"},)"
      R"({"type":"mcp_call","id":"mc","name":"search","arguments":"{}","output":"o","status":"done"},)"
      R"({"type":"mcp_list_tools","id":"ml","server_label":"docs","tools":[{"name":"x","any":{"shape":true}}]}],)"
      R"("output_text":"Hi"})", R"(,"sequence_number":9)"));
  const auto& done = std::get<ResponseCompleted>(event);
  const Response& r = done.response;
  EXPECT_EQ(r.id, "resp_1");
  // A negative time is accepted because the field is read as a signed 64-bit integer; the error
  // cases below show that a fraction is not.
  EXPECT_EQ(r.created_at, -5);
  EXPECT_FALSE(r.error.has_value());
  // The limit is kept as a raw JSON value rather than a number, which is why the string "big"
  // further down is accepted too.
  EXPECT_EQ(r.max_output_tokens, xjson::Value(1024));
  // Metadata is free-form: the nested array, object and null must come back out exactly as they
  // were written.
  EXPECT_EQ(xjson::to_string(*r.metadata), R"({"a":[1,{"b":null}]})");
  // The second tool is the bare number 3, so the count of two shows that tools are not checked
  // against a tool shape.
  EXPECT_EQ(r.tools->size(), 2u);
  // The JSON holds the integer 1, which must be accepted for a floating point field.
  EXPECT_EQ(r.temperature, 1.0);
  EXPECT_EQ(r.incomplete_details->reason, "max_tokens");
  EXPECT_EQ(r.usage->total_tokens, 50u);
  // An empty details object is present but has no cached count, so the outer optional is set while
  // the inner one is not.
  EXPECT_FALSE(r.usage->input_tokens_details->cached_tokens.has_value());
  EXPECT_EQ(r.usage->output_tokens_details->reasoning_tokens, 7u);
  // This is an ASSERT because the lines below index up to output[4]; with a shorter list they
  // would read past its end.
  ASSERT_EQ(r.output.size(), 5u);
  EXPECT_EQ(std::get<ReasoningOutput>(r.output[0]).content->at(0), ReasoningContent(ReasoningTextContent { "think" }));
  const auto& message = std::get<OutputMessage>(r.output[1]);
  const auto& text = std::get<OutputTextContent>(message.content.at(0));
  EXPECT_EQ(text.text, "Hi");
  EXPECT_EQ(text.annotations->at(0).url, "https://x");
  // The annotation `{}` equals a default one, so an entry with none of its fields is still kept as
  // an entry.
  EXPECT_EQ(text.annotations->at(1), Annotation {});
  // A call without a result is valid; output stays unset instead of turning into an empty text.
  EXPECT_FALSE(std::get<FunctionCallOutput>(r.output[2]).output.has_value());
  // "done" is not the "completed" used by the other items here, so the status has to be held as
  // plain text and not matched against that one spelling.
  EXPECT_EQ(std::get<McpCallOutput>(r.output[3]).status, "done");
  // Listed tools stay raw JSON with their keys in written order: "name" comes before "any", which
  // sorting would reverse.
  EXPECT_EQ(xjson::to_string(std::get<McpListToolsOutput>(r.output[4]).tools->at(0)), R"({"name":"x","any":{"shape":true}})");
  EXPECT_EQ(done.sequence_number, 9);

  // This is the smallest response the test accepts: id, model, created_at and output. Leaving out
  // status, usage and the rest must not fail.
  auto bare = std::get<ResponseCompleted>(read(completed(R"({"id":"r","model":"m","created_at":1,"output":[]})")));
  EXPECT_FALSE(bare.response.usage.has_value());
  EXPECT_FALSE(bare.sequence_number.has_value());
  // A null usage counts as absent. That leniency is for optional fields only, since a null output
  // is refused in the next test.
  auto usage_null = std::get<ResponseCompleted>(read(completed(R"({"id":"r","model":"m","created_at":1,"output":[],"usage":null,"max_output_tokens":"big"})")));
  EXPECT_FALSE(usage_null.response.usage.has_value());
  EXPECT_EQ(usage_null.response.max_output_tokens, xjson::Value("big"));
}

// Pins the exact wording of errors inside the response object. Each expected text names one
// problem even where the input has several: the second case lacks both model and output, and model
// is the one reported.
TEST(HuggingFaceResponses, FinalResponseErrors) {
  struct Case {
    const char* response;
    const char* error;
  } cases[] = {
      { R"({"id":"r","model":"m","created_at":1,"output_text":"x"})", "missing field `output`" },
      { R"({"id":"r","created_at":1})", "missing field `model`" },
      { R"({"id":"r","model":"m","created_at":1,"output":null})", "invalid type: null, expected a sequence" },
      { R"({"id":"r","model":"m","created_at":1.5,"output":[]})", "invalid type: floating point `1.5`, expected i64" },
      { R"({"id":"r","model":"m","created_at":1,"output":[],"usage":{"input_tokens":1,"output_tokens":2}})", "missing field `total_tokens`" },
      { R"({"id":"r","model":"m","created_at":1,"output":[],"usage":{"input_tokens":-1,"output_tokens":2,"total_tokens":1}})",
        "invalid value: integer `-1`, expected u64" },
      { R"({"id":"r","model":"m","created_at":1,"output":[],"incomplete_details":{}})", "missing field `reason`" },
      { R"({"id":"r","model":"m","created_at":1,"output":[{"type":"web_search_call","id":"w"}]})",
        "unknown variant `web_search_call`, expected one of `message`, `reasoning`, `function_call`, `mcp_call`, `mcp_list_tools`" },
      { R"({"id":"r","model":"m","created_at":1,"output":[{"type":"message","id":"m"}]})", "missing field `content`" },
      { R"({"id":"r","model":"m","created_at":1,"output":[{"type":"message","id":"m","content":[{"type":"refusal","refusal":"no"}]}]})",
        "unknown variant `refusal`, expected `output_text`" },
      { R"({"id":"r","model":"m","created_at":1,"output":[{"type":"function_call","id":"f","name":"n","arguments":"{}"}]})",
        "missing field `call_id`" },
      { R"({"id":"r","model":"m","created_at":1,"id":"again","output":[]})", "duplicate field `id`" },
  };
  // Each response is wrapped into a full event first, so the errors arise below the envelope; the
  // input is printed on a mismatch to tell the cases apart.
  for (const Case& c : cases) EXPECT_EQ(error_of(completed(c.response)), c.error) << c.response;
}

// The added and done events use separate item types. An added item ignores parts that a done item
// keeps, so the same JSON can be valid in one and give different data in the other.
TEST(HuggingFaceResponses, StreamItems) {
  // This builder writes output_index as 1 and the one for done events leaves it out, so the pair
  // covers both a given index and the default of 0.
  auto added = [](std::string_view item) {
    return std::string(R"({"type":"response.output_item.added","output_index":1,"item":)") + std::string(item) + "}";
  };
  auto done = [](std::string_view item) {
    return std::string(R"({"type":"response.output_item.done","item":)") + std::string(item) + "}";
  };
  // The content `[1]` would not be a valid message body, yet the item reads: content is ignored
  // when an item is added.
  auto message = std::get<ResponseOutputItemAdded>(read(added(R"({"type":"message","id":"m","content":[1]})")));
  EXPECT_EQ(message.output_index, 1);
  EXPECT_EQ(message.item, OutputItemAdded(ItemMessage { "m", std::nullopt, std::nullopt }));
  EXPECT_EQ(std::get<ResponseOutputItemAdded>(read(added(R"({"type":"reasoning","id":"r","status":null})"))).item,
            OutputItemAdded(ItemReasoning { "r", std::nullopt }));
  // The same holds for tools here: `[1]` is dropped and only the id and server label are kept.
  EXPECT_EQ(std::get<ResponseOutputItemAdded>(read(added(R"({"type":"mcp_list_tools","id":"l","server_label":"s","tools":[1]})"))).item,
            OutputItemAdded(ItemMcpListTools { "l", "s" }));
  // When the item is done its tools are kept as raw JSON. The event has no output_index, which
  // must read as 0.
  auto tools = std::get<ResponseOutputItemDone>(read(done(R"({"type":"mcp_list_tools","id":"l","server_label":"s","tools":[{"k":[true]}]})")));
  EXPECT_EQ(tools.output_index, 0);
  EXPECT_EQ(xjson::to_string(std::get<ItemMcpListToolsDone>(tools.item).tools->at(0)), R"({"k":[true]})");
  // The summary key has no place in ItemReasoning and is skipped without an error.
  auto reasoning = std::get<ResponseOutputItemDone>(read(done(R"({"type":"reasoning","id":"r","status":"completed","summary":[]})")));
  EXPECT_EQ(reasoning.item, OutputItemDone(ItemReasoning { "r", xstd::SharedString("completed") }));
  auto call = std::get<ResponseOutputItemDone>(read(done(R"({"type":"function_call","id":"f","call_id":"c","name":"n","arguments":"{}"})")));
  EXPECT_FALSE(std::get<ItemFunctionCall>(call.item).output.has_value());

  // The event is a std::string because the builders return temporaries; a pointer into one would
  // dangle once the table is built. The "expected one of" lists differ in order between added and
  // done, so their texts can't be shared.
  struct Case {
    std::string event;
    const char* error;
  } cases[] = {
      { added(R"({"type":"function_call","id":"f","name":"n","arguments":"{}"})"), "missing field `call_id`" },
      { added(R"({"type":"mcp_call","id":"m","server_label":"s"})"), "missing field `name`" },
      { added(R"({"type":"web_search_call","id":"w"})"),
        "unknown variant `web_search_call`, expected one of `message`, `reasoning`, `mcp_list_tools`, `mcp_call`, `function_call`" },
      { added(R"({"type":"message","id":5})"), "invalid type: integer `5`, expected a string" },
      { done(R"({"type":"mcp_call","id":"m","name":"n","arguments":"{}"})"), "missing field `server_label`" },
      { done(R"({"type":"function_call"})"), "missing field `id`" },
      { done(R"({"type":"function_call","id":"f","call_id":"c","name":"n","arguments":{}})"), "invalid type: map, expected a string" },
      { done(R"({"type":"web_search_call","id":"w"})"),
        "unknown variant `web_search_call`, expected one of `message`, `mcp_list_tools`, `mcp_call`, `function_call`, `reasoning`" },
      { done(R"({"id":"m"})"), "missing field `type`" },
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.event), c.error) << c.event;
}

// Covers the fields around the payload: where the type may stand, which numbers have defaults, and
// what happens to event types the reader doesn't know.
TEST(HuggingFaceResponses, StreamEnvelope) {
  // The type comes last on purpose: the reader must find the tag wherever it stands, not only as
  // the first key. Both indexes are missing and become 0.
  auto delta = std::get<ResponseOutputTextDelta>(read(R"({"item_id":"m","delta":"Hel","type":"response.output_text.delta"})"));
  EXPECT_EQ(delta, (ResponseOutputTextDelta { "m", 0, 0, "Hel", std::nullopt }));
  // A null sequence number reads as unset. The indexes are stricter: a missing one is 0, but an
  // explicit null is an error, as the table below shows.
  EXPECT_FALSE(std::get<ResponseOutputTextDelta>(read(R"({"type":"response.output_text.delta","item_id":"m","delta":"","sequence_number":null})"))
                   .sequence_number.has_value());
  auto reasoning = std::get<ResponseReasoningTextDelta>(read(R"({"type":"response.reasoning_text.delta","item_id":"r","output_index":2,"content_index":1,"delta":"t","sequence_number":4})"));
  EXPECT_EQ(reasoning, (ResponseReasoningTextDelta { "r", 2, 1, "t", 4 }));
  auto created = std::get<ResponseCreated>(read(R"({"type":"response.created","sequence_number":0,"response":{"id":"r","created_at":1,"model":"m"}})"));
  // Status and the other optional field of the payload stay unset; id, created_at and model are
  // enough for a response that has just been created.
  EXPECT_EQ(created.response, (ResponseCreatedPayload { "r", std::nullopt, 1, std::nullopt, "m" }));
  // The response object has none of the usual fields, yet the event reads, so only the sequence
  // number matters here.
  EXPECT_EQ(std::get<ResponseInProgress>(read(R"({"type":"response.in_progress","sequence_number":3,"response":{"whole":"object"}})")).sequence_number, 3);
  // This ties the failed event to position 8 of the variant, so reordering or inserting
  // alternatives before it breaks the check.
  EXPECT_EQ(read(R"({"type":"response.failed"})").index(), 8u);
  // Unlisted types give Unknown instead of an error, which lets a stream go on past them. Matching
  // is case-sensitive: "Response.Created" is unknown, and its response of 5 is therefore not read
  // as a payload.
  for (const char* unknown : { R"({"type":"response.content_part.added","part":{}})", R"({"type":"error","message":"x"})",
                               R"({"type":"response.queued"})", R"({"type":"Response.Created","response":5})" })
    EXPECT_TRUE(std::holds_alternative<Unknown>(read(unknown))) << unknown;

  // A type that is a string but unknown is tolerated above, whereas a missing, repeated or
  // non-string type fails. Text after the closing brace fails as well, even though the event
  // before it is complete.
  struct Case {
    const char* event;
    const char* error;
  } cases[] = {
      { R"({"type":"response.reasoning_text.done","item_id":"r"})", "missing field `text`" },
      { R"({"type":"response.output_text.delta","item_id":"m","delta":"x","output_index":null})", "invalid type: null, expected i64" },
      { R"({"type":"response.output_text.delta","item_id":"m","delta":"x","output_index":1.5})",
        "invalid type: floating point `1.5`, expected i64" },
      { R"({"type":"response.completed","sequence_number":1})", "missing field `response`" },
      { R"({"type":"response.created","response":{"id":"r","created_at":1}})", "missing field `model`" },
      { R"({"type":7})", "invalid type: integer `7`, expected variant identifier" },
      { R"({"item_id":"m","delta":"x"})", "missing field `type`" },
      { R"({"type":"response.failed","type":"response.failed"})", "duplicate field `type`" },
      { R"("response.failed")", "invalid type: string \"response.failed\", expected internally tagged enum ResponseStream" },
      { R"({"type":"response.failed"} x)", "trailing characters" },
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.event), c.error) << c.event;
  // The debug form writes defaulted indexes as 0 and an unset optional as None.
  EXPECT_EQ(xjson::to_debug(delta), "ResponseOutputTextDelta { item_id: \"m\", output_index: 0, content_index: 0, delta: \"Hel\", sequence_number: None }");
  EXPECT_EQ(xjson::to_debug(read(R"({"type":"x"})")), "Unknown");
}

TEST(HuggingFaceResponses, RequestBody) {
  namespace oa = open_ai::language_model::responses_api;
  Request request;
  request.model = "any/Model-Id";
  // An otherwise untouched request still writes input, as an empty array, and stream; unset
  // optional fields leave no key behind.
  EXPECT_EQ(serialize_request(request), R"({"model":"any/Model-Id","input":[],"stream":true})");

  request.input = std::vector<oa::InputListItem> { oa::input_message(oa::MessageRole::User, ai::Content(xstd::SharedString("Hi"))) };
  request.temperature = 1.2;
  request.top_p = 0.9;
  // Zero is written to the body, so a field is left out because it is unset, not because its value
  // is zero.
  request.max_output_tokens = 0;
  // The unset second member of the text config leaves no key, while the unset summary of reasoning
  // and the unset message status are written as null. The expected body below depends on that
  // difference.
  request.text = oa::TextConfig { oa::TextFormat(oa::settings::TextFormatText {}), std::nullopt };
  request.metadata = std::map<std::string, xstd::SharedString> { { "k", xstd::SharedString("v") } };
  request.instructions = xstd::SharedString("Be brief.");
  // Only name and parameters are filled in; the "function" type in the expected text comes from
  // the serializer or the tool's defaults. An empty parameters object is written as `{}`.
  FunctionTool tool;
  tool.name = "lookup";
  tool.parameters = xjson::Value::object();
  request.tools = std::vector<FunctionTool> { tool };
  request.tool_choice = ToolChoice(ToolChoiceFunction { "function", { "lookup" } });
  request.reasoning = oa::settings::Reasoning { oa::ReasoningEffort::Low, std::nullopt };
  // The keys follow the request's own fixed order, not the order of the assignments above:
  // instructions is set before tools but after metadata, and stream comes right after input.
  EXPECT_EQ(serialize_request(request),
            R"({"model":"any/Model-Id","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"Hi"}],"status":null}],)"
            R"("stream":true,"temperature":1.2,"top_p":0.9,"max_output_tokens":0,"text":{"format":{"type":"text"}},"metadata":{"k":"v"},)"
            R"("instructions":"Be brief.","tools":[{"type":"function","name":"lookup","parameters":{}}],)"
            R"("tool_choice":{"type":"function","function":{"name":"lookup"}},"reasoning":{"effort":"low","summary":null}})");
  // A tool choice is either an object naming a function or a bare word, and the bare word must be
  // written as a plain JSON string.
  request.tool_choice = ToolChoice(xstd::SharedString("auto"));
  EXPECT_NE(serialize_request(request).find(R"("tool_choice":"auto")"), std::string::npos);
}

}  // namespace
}  // namespace ai::provider::hugging_face::language_model::responses_api
