/*
 * Checks how events of a Responses API stream are read, written back and printed for diagnosis,
 * and how the response record inside them is read. An event's type tag selects its kind, and the
 * kind decides which payload, if any, the other keys are read into. Two helpers run the stream
 * reader, one for texts that must be read and one that yields the error text. Error messages are
 * compared word for word, position included, so a change of wording in the reader shows up here.
 */
#include <gtest/gtest.h>

#include "ai/provider/open_ai/language_model/responses_api/response_stream.h"

namespace ai::provider::open_ai::language_model::responses_api {
namespace {

using Kind = ResponseStream::Kind;

// Gives the error text, or "ok" when the read succeeds. A case that wrongly succeeds then fails as
// a plain string mismatch, and the error of a good result is never touched.
std::string read_error(std::string_view text) {
  auto r = deserialize_responses_response_stream(text);
  return r.ok() ? "ok" : r.error().display();
}

// For texts that must be read. A failure is recorded with the text and its error, and the caller
// goes on with a default event, so checks that would dereference a payload should test the pointer
// first.
ResponseStream read(std::string_view text) {
  auto r = deserialize_responses_response_stream(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : ResponseStream {};
}

// A response record as the API sends it at the end of a stream.
constexpr const char* completed_event = R"({
  "type": "response.completed",
  "sequence_number": 42,
  "response": {
    "id": "resp_67ccd3a9da748190baa7f1570fe91ac604becb25c45c1d41",
    "object": "response",
    "created_at": 1741476777,
    "status": "completed",
    "background": false,
    "completed_at": 1741476778,
    "error": null,
    "incomplete_details": null,
    "instructions": "You are a helpful assistant.",
    "max_output_tokens": 2048,
    "max_tool_calls": null,
    "model": "gpt-5-2025-08-07",
    "output": [
      {
        "id": "rs_67ccd3aa4b708190a2d8e1e0e8d6a5f004becb25c45c1d41",
        "type": "reasoning",
        "summary": [{"type": "summary_text", "text": "**Answering**"}]
      },
      {
        "type": "message",
        "id": "msg_67ccd3acc8d48190a77525dc6de64b4104becb25c45c1d41",
        "status": "completed",
        "role": "assistant",
        "content": [
          {
            "type": "output_text",
            "text": "The image depicts a scenic landscape \u2014 with \"quotes\".",
            "annotations": [],
            "logprobs": []
          }
        ]
      },
      {
        "type": "image_generation_call",
        "id": "ig_1",
        "status": "completed",
        "result": "iVBORw0KGgo=",
        "revised_prompt": "A landscape",
        "size": "1024x1024",
        "output_format": "png",
        "quality": "medium",
        "background": "opaque"
      }
    ],
    "parallel_tool_calls": true,
    "previous_response_id": null,
    "prompt_cache_key": null,
    "reasoning": {"effort": "medium", "summary": "auto"},
    "safety_identifier": null,
    "service_tier": "default",
    "store": true,
    "temperature": 1.0,
    "text": {"format": {"type": "text"}, "verbosity": "medium"},
    "tool_choice": "auto",
    "tools": [
      {"type": "web_search", "filters": null, "search_context_size": "medium", "user_location": {"type": "approximate", "city": null, "country": "US", "region": null, "timezone": null}},
      {"type": "function", "name": "lookup", "description": "Looks up a word", "parameters": {"type": "object", "properties": {"word": {"type": "string"}}, "required": ["word"], "additionalProperties": false}, "strict": true}
    ],
    "top_logprobs": 0,
    "top_p": 1.0,
    "truncation": "disabled",
    "usage": {
      "input_tokens": 328,
      "input_tokens_details": {"cached_tokens": 0},
      "output_tokens": 52,
      "output_tokens_details": {"reasoning_tokens": 0},
      "total_tokens": 380
    },
    "user": null,
    "metadata": {"session": "abc"}
  }
})";

// Follows one event from text to value, checks members at several depths, and then writes and
// reads it again.
TEST(ResponsesStream, ReadsARealResponseAndRoundTrips) {
  ResponseStream event = read(completed_event);
  ASSERT_EQ(event.kind, Kind::ResponseCompleted);
  // get returns a null pointer when the event holds another payload type, hence the fatal check
  // before the pointer is used. The response reference below points into event, so event must stay
  // alive and unchanged while it is used.
  const LifecycleEvent* lifecycle = event.get<LifecycleEvent>();
  ASSERT_NE(lifecycle, nullptr);
  const Response& response = lifecycle->response;
  EXPECT_EQ(lifecycle->sequence_number, 42);
  EXPECT_EQ(response.id, "resp_67ccd3a9da748190baa7f1570fe91ac604becb25c45c1d41");
  EXPECT_EQ(response.status, ResponseStatus::Completed);
  EXPECT_EQ(response.output.size(), 3u);
  // The output items keep the order of the text: reasoning at 0, the message at 1 and the image at
  // 2. std::get throws if an item was read as another kind, which fails the test.
  const auto& message = std::get<OutputMessage>(response.output[1]);
  EXPECT_EQ(std::get<ContentOutputText>(message.content.at(0)).text,
            "The image depicts a scenic landscape \xe2\x80\x94 with \"quotes\".");
  EXPECT_EQ(std::get<ImageGenerationCall>(response.output[2]).result, "iVBORw0KGgo=");
  // The total matches the other counts in the text, 328 input tokens plus 52 output tokens.
  EXPECT_EQ(response.usage->total_tokens, 380u);
  EXPECT_EQ(response.tool_choice->kind(), ToolChoice::Auto);
  EXPECT_EQ(response.tools.size(), 2u);
  EXPECT_EQ(response.metadata->at("session"), "abc");
  EXPECT_EQ(response.temperature, 1.0f);
  EXPECT_EQ(response.reasoning->effort, ReasoningEffort::Medium);

  // The written text is compact and the sample is spread over many lines, so the two cannot be
  // compared directly. Instead the text is read again and compared as a value, and a second
  // writing must give the same text as the first.
  std::string written = xjson::to_json(event);
  ResponseStream again = read(written);
  EXPECT_EQ(again, event);
  EXPECT_EQ(xjson::to_json(again), written);
}

// Takes events with payloads through reading and writing. The table's order matters, because two
// entries are used again by index after the loop: 4 is the text delta and 13 is the error.
TEST(ResponsesStream, EventsWithFieldsRoundTrip) {
  const char* events[] = {
      R"({"type":"response.output_item.added","item":{"type":"message","content":[],"id":"msg_1","role":"assistant","status":"in_progress","phase":null},"output_index":0,"sequence_number":2})",
      R"({"type":"response.output_item.done","item":{"type":"function_call","arguments":"{}","call_id":"c","id":"fc","name":"f","status":"completed"},"output_index":1,"sequence_number":9})",
      R"({"type":"response.content_part.added","item_id":"msg_1","output_index":0,"content_index":0,"part":{"type":"output_text","text":"","annotations":[],"logprobs":null},"sequence_number":3})",
      R"({"type":"response.content_part.done","item_id":"msg_1","output_index":0,"content_index":1,"part":{"type":"refusal","refusal":"No"},"sequence_number":7})",
      R"({"type":"response.output_text.delta","item_id":"msg_1","output_index":0,"content_index":0,"delta":"Hel","sequence_number":4})",
      R"({"type":"response.output_text.done","item_id":"msg_1","output_index":0,"content_index":0,"text":"Hello","sequence_number":6})",
      R"({"type":"response.image_generation_call.generating","item_id":"ig_1","sequence_number":5,"output_index":0})",
      R"({"type":"response.image_generation_call.in_progress","item_id":"ig_1","sequence_number":4,"output_index":0})",
      R"({"type":"response.image_generation_call.partial_image","item_id":"ig_1","output_index":0,"partial_image_index":0,"partial_image_b64":"iVBOR","sequence_number":6})",
      R"({"type":"response.apply_patch_call_operation_diff.delta","item_id":"ap_1","output_index":2,"delta":"+x","sequence_number":11})",
      R"({"type":"response.shell_call_command.added","command":"ls","command_index":0,"output_index":3,"sequence_number":12})",
      R"({"type":"response.shell_call_command.delta","command_index":0,"delta":" -l","output_index":3,"sequence_number":13})",
      R"({"type":"response.shell_call_command.done","command":"ls -l","command_index":0,"output_index":3,"sequence_number":14})",
      R"({"type":"error","code":"server_error","message":"The server had an error","param":null,"sequence_number":15})",
  };
  for (const char* text : events) {
    ResponseStream event = read(text);
    // The expected tag comes from a separate plain parse of the same text, so the kind chosen by
    // the event reader is checked against the type key itself.
    EXPECT_EQ(ResponseStream::tag(event.kind), xjson::parse(text).value().find("type")->as_string());
    std::string written = xjson::to_json(event);
    // Compares values and not text, so an entry may have its keys in another order than the
    // writer's, or hold a null that the writer leaves out.
    EXPECT_EQ(read(written), event) << text;
  }
  // The written form puts the tag first and the fields in declared order.
  EXPECT_EQ(xjson::to_json(read(events[4])), events[4]);
  // The error record's own "type" is the tag, so its error_type stays none,
  // and writing leaves it out: the tag stays the only "type".
  EXPECT_EQ(xjson::to_json(read(events[13])), events[13]);
  ResponseStream error = read(events[13]);
  ASSERT_EQ(error.kind, Kind::Error);
  EXPECT_FALSE(error.get<Error>()->error_type.has_value());
  EXPECT_EQ(error.get<Error>()->message, "The server had an error");
}

// Checks the link between kinds and tags from both sides: first with literal names for the events
// that carry a response, and then by going through the kinds by number.
TEST(ResponsesStream, EveryEventIsReadByName) {
  struct Named {
    const char* tag;
    Kind kind;
  };
  // These five events share one payload, a sequence number and a response, so a single body serves
  // for all of them and only the tag changes.
  const Named with_fields[] = {
      { "response.created", Kind::ResponseCreated },
      { "response.in_progress", Kind::ResponseInProgress },
      { "response.completed", Kind::ResponseCompleted },
      { "response.failed", Kind::ResponseFailed },
      { "response.incomplete", Kind::ResponseIncomplete },
  };
  // A response with just the keys that reading insists on. The other members are optional and may
  // be absent.
  const char* minimal_response =
      R"("response":{"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":false,"status":"in_progress","tools":[]})";
  // For the first row this builds
  // {"type":"response.created","sequence_number":0,"response":{...}}. The tag alone decides the
  // kind, since the rest is the same for each row.
  for (const Named& n : with_fields) {
    std::string text = std::string(R"({"type":")") + n.tag + R"(","sequence_number":0,)" + minimal_response + "}";
    EXPECT_EQ(read(text).kind, n.kind) << n.tag;
  }
  // Every kind, by its tag: the kinds without fields read from any keys;
  // the kinds with fields fail without them, naming a missing field.
  for (std::size_t i = 0; i < 56; ++i) {
    // The cast relies on the kinds being numbered from 0 without gaps. The loop's bound is a plain
    // number, so a kind added after 55 is not visited until the bound is raised.
    auto kind = static_cast<Kind>(i);
    std::string tag(ResponseStream::tag(kind));
    std::string text = R"({"type":")" + tag + R"(","anything":{"a":[1,2]},"x":null})";
    auto r = deserialize_responses_response_stream(text);
    // Both outcomes are valid here, depending on the kind. One without fields ignores the
    // unrelated keys and holds NoFields, and one with fields must complain about a missing field.
    if (r.ok()) {
      EXPECT_EQ(r.value().kind, kind) << tag;
      EXPECT_NE(r.value().get<NoFields>(), nullptr) << tag;
    } else {
      // rfind with position 0 can match only at the very start, so a result of 0 means that the
      // message begins with this prefix. Which field is named differs between kinds and is left
      // open.
      EXPECT_EQ(r.error().display().rfind("missing field `", 0), 0u) << tag << ": " << r.error().display();
    }
  }
  // The loop gets its names from tag itself, so a misspelt name used by both reader and writer
  // would pass there. These literals tie a few kinds to their real names.
  EXPECT_EQ(ResponseStream::tag(Kind::ResponseQueued), "response.queued");
  EXPECT_EQ(ResponseStream::tag(Kind::Error), "error");
  // This event is read from its tag and a delta alone, with no item id or sequence number
  // required.
  EXPECT_EQ(read(R"({"type":"response.reasoning_summary_text.delta","delta":"x"})").kind,
            Kind::ResponseReasoningSummaryTextDelta);
}

// Sets out which shapes the reader accepts and the exact message for those it refuses.
TEST(ResponsesStream, ReadingRules) {
  // The tag may come after the fields, so the reader cannot depend on seeing it first. The
  // logprobs key is not a member of this event and is skipped.
  auto last = read(R"({"item_id":"m","output_index":0,"content_index":0,"delta":"d","sequence_number":1,"logprobs":[],"type":"response.output_text.delta"})");
  EXPECT_EQ(last.get<TextDeltaEvent>()->delta, "d");
  // An event may also be an array with the tag first and the fields after it in declared order. A
  // kind without fields is then an array of one.
  auto queued = read(R"(["response.queued"])");
  EXPECT_EQ(queued.kind, Kind::ResponseQueued);
  // By position the values are item id "m", output index 0, content index 1, delta "d" and
  // sequence number 5. The two indexes differ so that swapping them would be noticed.
  auto delta = read(R"(["response.output_text.delta","m",0,1,"d",5])");
  EXPECT_EQ(delta.get<TextDeltaEvent>()->content_index, 1);
  EXPECT_EQ(delta.get<TextDeltaEvent>()->sequence_number, 5);
  // In the array form the error type has a place of its own, the third after the tag. It can
  // therefore be set here, while in the object form the type key is already used up as the tag.
  auto array_error = read(R"(["error","c","m","t",null,null])");
  EXPECT_EQ(array_error.get<Error>()->error_type, "t");
  // An error event may come without a sequence number, unlike the text delta, where it is one of
  // the required fields.
  auto no_sequence = read(R"({"type":"error","code":"c","message":"m","param":"p"})");
  EXPECT_FALSE(no_sequence.get<Error>()->sequence_number.has_value());

  // Messages about the tag or the outer shape end with a line and column, while those about the
  // fields have none. Columns count from 1: in {"type":9} the digit is the ninth character.
  // Lengths in the array form leave out the tag, so an array of the tag, "m" and 0 has length 2
  // where 5 are expected. An empty error marks the unknown tag, which is checked differently
  // below.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      { R"({"type":"response.output_text.delta","item_id":"m","output_index":0,"content_index":0,"sequence_number":1})",
        "missing field `delta`" },
      { R"({"type":"response.unknown"})", "" },
      { R"({"type":9})", "invalid type: integer `9`, expected variant identifier at line 1 column 9" },
      { R"({"item_id":"m"})", "missing field `type` at line 1 column 15" },
      { R"({"type":"response.queued","type":"response.queued"})", "duplicate field `type` at line 1 column 32" },
      { R"("response.queued")", "invalid type: string \"response.queued\", expected internally tagged enum ResponseStream at line 1 column 17" },
      { R"([])", "missing field `type` at line 1 column 2" },
      { R"(["response.queued",1])", "invalid length 1, expected 0 elements in sequence" },
      { R"(["response.output_text.delta","m",0])",
        "invalid length 2, expected struct variant ResponseStream::ResponseOutputTextDelta with 5 elements" },
      { R"(["error","c"])", "invalid length 1, expected struct Error with 5 elements" },
      { R"({"type":"response.output_text.delta","item_id":"m","output_index":null,"content_index":0,"delta":"d","sequence_number":1})",
        "invalid type: null, expected i64" },
      { R"({"type":"response.output_text.delta","item_id":"m","output_index":0,"content_index":"0","delta":"d","sequence_number":1})",
        "invalid type: string \"0\", expected i64" },
      { R"({"type":"response.output_text.delta","item_id":"m","output_index":0,"content_index":0,"delta":"d","sequence_number":1.5})",
        "invalid type: floating point `1.5`, expected i64" },
      { R"({"type":"error","code":5,"message":"m"})", "invalid type: integer `5`, expected a string" },
      { R"({"type":"response.created","sequence_number":0,"response":{"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":false,"tools":[]}})",
        "missing field `status`" },
      { R"({"type":"response.queued"} x)", "trailing characters at line 1 column 28" },
  };
  for (const Case& c : cases) {
    if (c.error.empty()) {
      // The full message goes on to list the known tags, so only its beginning is compared, up to
      // the first two names.
      EXPECT_EQ(read_error(c.text).rfind("unknown variant `response.unknown`, expected one of `response.created`, `response.in_progress`, ", 0), 0u);
      continue;
    }
    EXPECT_EQ(read_error(c.text), c.error) << c.text;
  }
}

// Reads the response record on its own, without an event around it, to check which members are
// required, how strict their types are and which other forms are accepted.
TEST(ResponsesResponse, RequiredFieldsAndEdgeCases) {
  // Parses first and then converts the resulting value, so conversion errors carry no line or
  // column. Duplicate keys are kept in the parsed value, which lets the conversion itself decide
  // what to do with them. The text must be valid JSON, since the parse result is used without a
  // check.
  auto read_response = [](std::string_view text) {
    xjson::ParseOptions options;
    options.keep_duplicate_keys = true;
    return xjson::from_value<Response>(xjson::parse(text, options).value());
  };
  // Adds two optional members as null to the required ones. Both must read as unset, the same as
  // if their keys were absent.
  const char* minimal = R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":false,"status":"in_progress","tools":[],"store":null,"usage":null})";
  auto response = read_response(minimal).value();
  EXPECT_FALSE(response.store.has_value());
  EXPECT_FALSE(response.usage.has_value());
  // Null stands for unset only in optional members, so it is refused for parallel_tool_calls and
  // output. Integers are strict as well: 4096.0 has the wrong type even though it is whole, while
  // -1 has the right type but a value that u64 cannot hold. Names must match exactly, so canceled
  // with one l is unknown.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      { R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":false,"status":"in_progress"})", "missing field `tools`" },
      { R"({"created_at":1,"model":"m","output":[],"parallel_tool_calls":false,"status":"in_progress"})", "missing field `id`" },
      { R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":null,"status":"in_progress","tools":[]})",
        "invalid type: null, expected a boolean" },
      { R"({"created_at":1,"id":"r","model":"m","output":null,"parallel_tool_calls":true,"status":"in_progress","tools":[]})",
        "invalid type: null, expected a sequence" },
      { R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":true,"status":"canceled","tools":[]})",
        "unknown variant `canceled`, expected one of `completed`, `failed`, `in_progress`, `cancelled`, `queued`, `incomplete`" },
      { R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":true,"status":"completed","tools":[],"instructions":[]})",
        "invalid type: sequence, expected a string" },
      { R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":true,"status":"completed","tools":[],"max_output_tokens":4096.0})",
        "invalid type: floating point `4096.0`, expected u64" },
      { R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":true,"status":"completed","tools":[],"max_output_tokens":-1})",
        "invalid value: integer `-1`, expected u64" },
      { R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":true,"status":"completed","tools":[],"metadata":{"a":1}})",
        "invalid type: integer `1`, expected a string" },
      { R"({"created_at":1,"id":"r","model":"m","output":[{"type":"unknown"}],"parallel_tool_calls":true,"status":"completed","tools":[]})",
        "unknown variant `unknown`, expected one of `message`, `file_search_call`, `function_call`, `web_search_call`, `computer_call`, `image_generation_call`, `reasoning`, `code_interpreter_call`, `local_shell_call`, `shell_call`, `shell_call_output`, `apply_patch_call`, `mcp_call`, `mcp_list_tools`, `custom_tool_call`, `apply_patch_call_output`, `mcp_approval_request`" },
  };
  for (const Case& c : cases) {
    auto r = read_response(c.text);
    EXPECT_EQ(r.ok() ? "ok" : r.error().display(), c.error) << c.text;
  }
  // Gathers the lenient cases. An enum value may also be an object with the name as its key and
  // null as its value, the integer 1 is accepted for a floating member, and of two equal metadata
  // keys the last one wins, giving "2" for k.
  auto status = read_response(R"({"created_at":1,"id":"r","model":"m","output":[],"parallel_tool_calls":true,"status":{"completed":null},"tools":[],"temperature":1,"metadata":{"k":"1","k":"2"}})").value();
  EXPECT_EQ(status.status, ResponseStatus::Completed);
  EXPECT_EQ(status.temperature, 1.0f);
  EXPECT_EQ(status.metadata->at("k"), "2");
  // The array form needs all 28 elements.
  std::string array = "[1,\"r\",null,null,null,null,\"m\",null,[],true,null,null,null,\"completed\",null,null,null,[],null,null,null,null,null,null,null,null,null";
  // Closing the array here leaves it with 27 elements. An optional member cannot be dropped from
  // the end as it can in an object, because the array form counts places, so one more null is
  // needed to make it readable.
  auto short_form = read_response(array + "]");
  EXPECT_EQ(short_form.error().display(), "invalid length 27, expected struct Response with 28 elements");
  EXPECT_TRUE(read_response(array + ",null]").ok());
}

// The diagnostic form is meant for people and is not JSON. It has three shapes, one for each way
// an event holds its data.
TEST(ResponsesStream, DiagnosticForm) {
  auto delta = read(R"({"type":"response.output_text.delta","item_id":"m","output_index":0,"content_index":0,"delta":"Hi","sequence_number":4})");
  // Fields held by the event itself are listed after the kind's name, in declared order and with
  // strings quoted. The tag is not repeated as a field.
  EXPECT_EQ(xjson::to_debug(delta),
            "ResponseOutputTextDelta { item_id: \"m\", output_index: 0, content_index: 0, delta: \"Hi\", sequence_number: 4 }");
  // A kind without fields prints as its bare name, and the unknown key x leaves no trace.
  EXPECT_EQ(xjson::to_debug(read(R"({"type":"response.queued","x":1})")), "ResponseQueued");
  // An error has its own record type, so that record is printed inside the kind's name. Optional
  // members show as Some or None, while the message, which is required, is printed plainly.
  EXPECT_EQ(xjson::to_debug(read(R"({"type":"error","code":"c","message":"m"})")),
            "Error(Error { code: Some(\"c\"), message: \"m\", error_type: None, param: None, sequence_number: None })");
}

}  // namespace
}  // namespace ai::provider::open_ai::language_model::responses_api
