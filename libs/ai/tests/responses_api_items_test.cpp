/*
 * Checks how the JSON text of response output items, token usage and their nested types is turned
 * into C++ values, written back and printed for diagnostics. A text is first parsed into a generic
 * value by buffer and then converted by xjson::from_value. Tests that expect success go through
 * read, which hands back the converted value, while those that expect failure go through
 * read_error, which hands back the error text for an exact comparison. The tests share only these
 * helpers and keep no state between them, so they can run in any order. Many expectations rest on
 * the order of alternatives and fields in the types, so reordering a declaration can break them.
 */
#include <gtest/gtest.h>

#include "ai/provider/open_ai/language_model/responses_api/output_item.h"
#include "ai/provider/open_ai/language_model/responses_api/usage.h"

namespace ai::provider::open_ai::language_model::responses_api {
namespace {

// Buffered values keep repeated keys, as a streamed event holds them.
xjson::Value buffer(std::string_view text) {
  xjson::ParseOptions options;
  // Without this the duplicate cases further down lose their meaning: the repeated `type` and
  // `message` keys have to reach from_value to be rejected there, and the repeated "k" attribute
  // has to reach it to be resolved there.
  options.keep_duplicate_keys = true;
  // The parse result is unwrapped without a check, so a text given to these helpers must be
  // well-formed JSON. The errors compared in the tests come from the conversion step, not from the
  // parser.
  return xjson::parse(text, options).value();
}

// Returns the literal "ok" when the conversion succeeds, so a text that was expected to fail but
// reads shows up as a plain string mismatch instead of touching an error that is not there.
template <class T>
std::string read_error(std::string_view text) {
  auto r = xjson::from_value<T>(buffer(text));
  return r.ok() ? "ok" : r.error().display();
}

// Needs T to be default constructible. The expectation is non-fatal: after a failed conversion the
// test goes on with an empty T, so later checks in the same test may fail as well. The first
// failure, which prints the text and the error, is the one to look at.
template <class T>
T read(std::string_view text) {
  auto r = xjson::from_value<T>(buffer(text));
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : T {};
}

// Each of the seventeen kinds in its written form: read, written back to the
// same text, and read again to the same value.
TEST(ResponsesOutputItem, EveryKindRoundTrips) {
  // The order of the rows is part of the test, because a row's position must equal the index of
  // its alternative in OutputItem. Each row must also be exactly what the writer produces: same
  // key order, no spaces, and explicit nulls where the writer emits them, as for the reasoning
  // `status`. The empty second file search result shows the opposite case, where unset fields are
  // left out and `{}` stays `{}`. Fractions such as -0.25 and 0.5 are exact in binary, so they
  // survive as text.
  const char* items[] = {
      R"({"type":"message","content":[{"type":"output_text","text":"Hi","annotations":[{"type":"url_citation","end_index":2,"start_index":0,"title":"T","url":"https://x"},{"type":"file_citation","file_id":"f","filename":"a.pdf","index":1},{"type":"container_file_citation","container_id":"c","end_index":3,"file_id":"f","filename":"b","start_index":1},{"type":"file_path","file_id":"f","index":0}],"logprobs":[{"token":"Hi","bytes":[72,105],"logprob":-0.25,"top_logprobs":[{"token":"Hey","bytes":[72],"logprob":-2.5}]}]},{"type":"refusal","refusal":"No"}],"id":"msg_1","role":"assistant","status":"completed","phase":"final_answer"})",
      R"({"type":"file_search_call","id":"fs_1","queries":["q"],"status":"searching","results":[{"attributes":{"a":"s","b":1.5,"c":true},"file_id":"f","filename":"n","score":0.5,"text":"t"},{}]})",
      R"({"type":"function_call","arguments":"{\"a\":1}","call_id":"call_1","id":"fc_1","name":"get_weather","status":"completed"})",
      R"({"type":"web_search_call","id":"ws_1","status":"completed","action":{"type":"search","query":"q","sources":[{"type":"url","url":"https://x"},{"type":"api","name":"n"}]}})",
      R"({"type":"computer_call","id":"cu_1","action":{"type":"drag","path":[{"x":1,"y":2},{"x":3,"y":4}]},"call_id":"call_2","pending_safety_checks":[{"id":"sc_1","message":"m"}],"status":"in_progress"})",
      R"({"type":"image_generation_call","id":"ig_1","status":"generating","result":"aGVsbG8=","revised_prompt":"a cat","size":"1024x1536","output_format":"png","quality":"high"})",
      R"({"type":"reasoning","id":"rs_1","summary":[{"type":"summary_text","text":"s"}],"status":null,"content":[{"type":"reasoning_text","text":"r"}],"encrypted_content":"gAAA"})",
      R"({"type":"code_interpreter_call","id":"ci_1","code":"print 1","container_id":"cntr_1","outputs":[{"type":"logs","logs":"1\n"},{"type":"image","url":"https://i"}],"status":"interpreting"})",
      R"({"type":"local_shell_call","id":"lsh_1","action":{"command":["ls","-l"],"env":{"A":"1","B":"2"},"type":"exec","timeout_ms":1000,"working_directory":"/tmp"},"call_id":"call_3","status":null})",
      R"({"type":"shell_call","id":"sh_1","action":{"commands":["ls"],"max_output_length":100},"call_id":"call_4","status":"incomplete","environment":{"type":"container_reference","container_id":"cntr_2"}})",
      R"({"type":"shell_call_output","id":"sho_1","call_id":"call_4","status":"completed","output":[{"outcome":{"type":"exit","exit_code":-1},"stderr":"","stdout":"a"},{"outcome":{"type":"timeout"},"stderr":"e","stdout":""}]})",
      R"({"type":"apply_patch_call","call_id":"call_5","operation":{"type":"update_file","path":"a.txt","diff":"@@ -1 +1 @@"},"status":"in_progress"})",
      R"({"type":"mcp_call","id":"mcp_1","arguments":"{}","name":"search","server_label":"docs","status":"calling","error":{"code":1},"output":"o"})",
      R"({"type":"mcp_list_tools","id":"mcpl_1","server_label":"docs","tools":[{"input_schema":{"type":"object","properties":{}},"name":"search","annotations":null,"description":"d"},{"input_schema":null,"name":"x","annotations":{"readOnly":true},"description":null}],"error":null})",
      R"({"type":"custom_tool_call","id":"ctc_1","call_id":"call_6","input":"x = 1","name":"python"})",
      R"({"type":"apply_patch_call_output","id":"apo_1","call_id":"call_5","status":"failed"})",
      R"({"type":"mcp_approval_request","id":"mcpr_1","arguments":"{\"q\":\"x\"}","name":"search","server_label":"docs","approval_request_id":null})",
  };
  std::size_t index = 0;
  for (const char* text : items) {
    OutputItem item = read<OutputItem>(text);
    // Ties the tag name to the position: "custom_tool_call" is the fifteenth row, so its index
    // must be 14, the same number that ReadingRules uses as a numeric tag.
    EXPECT_EQ(item.index(), index) << text;
    std::string written = xjson::to_json(item);
    EXPECT_EQ(written, text);
    // Comparing the text alone would not notice a field that equality sees but the writer drops,
    // so the value is compared too.
    EXPECT_EQ(read<OutputItem>(written), item);
    ++index;
  }
  // Guards the table itself. A new kind needs a new row, a new count here, and new bounds and
  // names in the tag errors of ReadingRules.
  EXPECT_EQ(index, 17u);
}

TEST(ResponsesOutputItem, ReadingRules) {
  // The tag anywhere; unknown keys skipped; array form; positional tag.
  EXPECT_EQ(read<OutputItem>(R"({"call_id":"c","input":"i","name":"n","extra":[1,{"a":2}],"type":"custom_tool_call"})"),
            read<OutputItem>(R"({"type":"custom_tool_call","call_id":"c","input":"i","name":"n"})"));
  // In array form the tag is the first element and the fields follow in declared order. The null
  // fills the place of the optional `id`; without it "c" would be taken as the id and the rest
  // would shift by one.
  auto custom = read<OutputItem>(R"(["custom_tool_call", null, "c", "i", "n"])");
  EXPECT_EQ(std::get<CustomToolCall>(custom).name, "n");
  // A numeric tag is a zero-based index into the alternatives.
  EXPECT_EQ(read<OutputItem>(R"({"type":14,"call_id":"c","input":"i","name":"n"})").index(), 14u);
  // An enum value may also be written as a map with one key, the variant name, whose value is
  // null. The absent `phase` reads as no value rather than as an error.
  auto role = read<OutputItem>(R"({"type":"message","content":[],"id":"m","role":{"assistant":null},"status":"completed"})");
  EXPECT_EQ(std::get<OutputMessage>(role).role, OutputMessageRole::Assistant);
  EXPECT_FALSE(std::get<OutputMessage>(role).phase.has_value());
  // A null schema is kept as a JSON null value, not treated as a missing field. The optional
  // `annotations` and `description` are left out altogether.
  auto schema = read<OutputItem>(R"({"type":"mcp_list_tools","id":"i","server_label":"s","tools":[{"input_schema":null,"name":"t"}]})");
  EXPECT_TRUE(std::get<McpListTools>(schema).tools.at(0).input_schema.is_null());

  // Messages are matched word for word, and their wording depends on the case. One allowed name is
  // printed alone, two are joined by "or", and three or more follow "one of". Lengths of tagged
  // arrays leave out the tag: `["click","left",10]` has three elements but reports length 2. An
  // array that is too short names the struct, while one that is too long, such as `["wait",1]`,
  // says "expected 0 elements in sequence".
  struct Case {
    // Some texts are wrong in more than one way, which pins down what is reported first. The local
    // shell action with `"A":1` also lacks `command`, yet the bad value is reported, since missing
    // fields are looked for only after the keys present have been read.
    const char* text;
    // For numbers, "invalid type" means the wrong kind and "invalid value" the right kind out of
    // range. 3.0 is refused for an i64 even though it is whole, 9223372036854775808 is one above
    // the i64 maximum, and 256 is one above the u8 maximum. The tag differs: 17 is an invalid
    // value, but -1 is an invalid type.
    const char* error;
  } cases[] = {
      { R"({"type":"Message"})",
        "unknown variant `Message`, expected one of `message`, `file_search_call`, `function_call`, `web_search_call`, "
        "`computer_call`, `image_generation_call`, `reasoning`, `code_interpreter_call`, `local_shell_call`, `shell_call`, "
        "`shell_call_output`, `apply_patch_call`, `mcp_call`, `mcp_list_tools`, `custom_tool_call`, "
        "`apply_patch_call_output`, `mcp_approval_request`" },
      { R"({"type":17})", "invalid value: integer `17`, expected variant index 0 <= i < 17" },
      { R"({"type":-1})", "invalid type: integer `-1`, expected variant identifier" },
      { R"({"id":"x"})", "missing field `type`" },
      { R"({"type":"custom_tool_call","type":"custom_tool_call"})", "duplicate field `type`" },
      { R"("message")", "invalid type: string \"message\", expected internally tagged enum OutputItem" },
      { R"(["custom_tool_call", null, "c"])", "invalid length 2, expected struct CustomToolCall with 4 elements" },
      { R"({"type":"message","content":[],"id":"m","role":"assistant"})", "missing field `status`" },
      { R"({"type":"message","content":"hi","id":"m","role":"assistant","status":"completed"})",
        "invalid type: string \"hi\", expected a sequence" },
      { R"({"type":"function_call","call_id":"c","name":"n","arguments":{"a":1}})",
        "invalid type: map, expected a string" },
      { R"({"type":"function_call","arguments":"{}","call_id":"c"})", "missing field `name`" },
      { R"({"type":"function_call","arguments":"{}","call_id":"c","name":"n","status":"done"})",
        "unknown variant `done`, expected one of `in_progress`, `completed`, `incomplete`" },
      { R"({"type":"apply_patch_call_output","call_id":"c","status":"in_progress"})",
        "unknown variant `in_progress`, expected `completed` or `failed`" },
      { R"({"type":"apply_patch_call","call_id":"c","operation":{"type":"delete_file","path":"p"},"status":"incomplete"})",
        "unknown variant `incomplete`, expected `in_progress` or `completed`" },
      { R"({"type":"apply_patch_call","call_id":"c","operation":null,"status":"completed"})",
        "invalid type: null, expected internally tagged enum PatchOperation" },
      { R"({"type":"apply_patch_call","call_id":"c","operation":["delete_file"],"status":"completed"})",
        "invalid length 0, expected struct variant PatchOperation::DeleteFile with 1 element" },
      { R"({"type":"shell_call","id":"s","action":{"commands":"ls"},"call_id":"c","status":"completed"})",
        "invalid type: string \"ls\", expected a sequence" },
      { R"({"type":"shell_call","id":"s","action":{"commands":[]},"call_id":"c","status":null})",
        "invalid type: null, expected string or map" },
      { R"({"type":"shell_call","id":"s","action":{"commands":[]},"call_id":"c","status":"completed","environment":"local"})",
        "invalid type: string \"local\", expected internally tagged enum ShellEnvironment" },
      { R"({"type":"shell_call","id":"s","action":{"commands":[]},"call_id":"c","status":"completed","environment":{"type":"container_auto"}})",
        "unknown variant `container_auto`, expected `local` or `container_reference`" },
      { R"({"type":"shell_call_output","id":"s","call_id":"c","status":"completed","output":[{"outcome":{"type":"exit","exit_code":3.0},"stderr":"","stdout":""}]})",
        "invalid type: floating point `3.0`, expected i64" },
      { R"({"type":"shell_call_output","id":"s","call_id":"c","status":"completed","output":[{"outcome":{"type":"exit","exit_code":9223372036854775808},"stderr":"","stdout":""}]})",
        "invalid value: integer `9223372036854775808`, expected i64" },
      { R"({"type":"local_shell_call","id":"l","action":{"env":{"A":1}},"call_id":"c"})", "invalid type: integer `1`, expected a string" },
      { R"({"type":"local_shell_call","id":"l","action":{},"call_id":"c"})", "missing field `command`" },
      { R"({"type":"computer_call","id":"c","action":{"type":"click","button":"middle","x":1,"y":2},"call_id":"c","pending_safety_checks":[],"status":"completed"})",
        "unknown variant `middle`, expected one of `left`, `right`, `wheel`, `back`, `forward`" },
      { R"({"type":"computer_call","id":"c","action":{"type":"scroll","scroll_x":0,"scroll_y":-100,"x":0,"y":0},"call_id":"c","pending_safety_checks":[],"status":"completed"})",
        "invalid value: integer `-100`, expected u64" },
      { R"({"type":"computer_call","id":"c","action":{"type":9},"call_id":"c","pending_safety_checks":[],"status":"completed"})",
        "invalid value: integer `9`, expected variant index 0 <= i < 9" },
      { R"({"type":"computer_call","id":"c","action":["click","left",10],"call_id":"c","pending_safety_checks":[],"status":"completed"})",
        "invalid length 2, expected struct variant ComputerAction::Click with 3 elements" },
      { R"({"type":"computer_call","id":"c","action":["wait",1],"call_id":"c","pending_safety_checks":[],"status":"completed"})",
        "invalid length 1, expected 0 elements in sequence" },
      { R"({"type":"computer_call","id":"c","action":{"type":"drag","path":["p"]},"call_id":"c","pending_safety_checks":[],"status":"completed"})",
        "invalid type: string \"p\", expected struct DragCoordinate" },
      { R"({"type":"computer_call","id":"c","action":{"type":"type"},"call_id":"c","pending_safety_checks":[],"status":"completed"})",
        "missing field `text`" },
      { R"({"type":"computer_call","id":"c","action":{"type":"screenshot"},"call_id":"c","status":"completed"})",
        "missing field `pending_safety_checks`" },
      { R"({"type":"web_search_call","id":"w","status":"s","action":{"type":"search","sources":[{"type":"file"}]}})",
        "unknown variant `file`, expected `url` or `api`" },
      { R"({"type":"file_search_call","id":"f","queries":null,"status":"completed"})", "invalid type: null, expected a sequence" },
      { R"({"type":"file_search_call","id":"f","queries":[],"status":"completed","results":[{"attributes":{"a":null}}]})",
        "data did not match any variant of untagged enum FileSearchAttributeValue" },
      { R"({"type":"reasoning","id":"r","summary":[{"type":"reasoning_text","text":"t"}]})",
        "unknown variant `reasoning_text`, expected `summary_text`" },
      { R"({"type":"reasoning","id":"r","summary":[{"type":1,"text":"t"}]})",
        "invalid value: integer `1`, expected variant index 0 <= i < 1" },
      { R"({"type":"code_interpreter_call","id":"c","container_id":"k","status":"completed","outputs":[["logs"]]})",
        "invalid length 0, expected struct variant CodeInterpreterOutput::Logs with 1 element" },
      { R"({"type":"image_generation_call","id":"i","status":null})", "invalid type: null, expected string or map" },
      { R"({"type":"image_generation_call","id":"i","status":5})", "invalid type: integer `5`, expected string or map" },
      { R"({"type":"message","content":[{"type":"output_text","text":"a"}],"id":"m","role":"assistant","status":"completed"})",
        "missing field `annotations`" },
      { R"({"type":"message","content":[{"type":"output_text","text":"a","annotations":[{"type":"url_citation","end_index":1,"start_index":1.5,"title":"t","url":"u"}]}],"id":"m","role":"assistant","status":"completed"})",
        "invalid type: floating point `1.5`, expected u64" },
      { R"({"type":"message","content":[{"type":"output_text","text":"a","annotations":[],"logprobs":[{"token":"a","bytes":[256],"logprob":0,"top_logprobs":[]}]}],"id":"m","role":"assistant","status":"completed"})",
        "invalid value: integer `256`, expected u8" },
      { R"({"type":"message","content":[{"type":"reasoning_text"}],"id":"m","role":"assistant","status":"completed"})",
        "unknown variant `reasoning_text`, expected `output_text` or `refusal`" },
      { R"({"type":"message","content":[["output_text","Hi",[]]],"id":"m","role":"assistant","status":"completed"})",
        "invalid length 2, expected struct variant Content::OutputText with 3 elements" },
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<OutputItem>(c.text), c.error) << c.text;
}

TEST(ResponsesOutputItem, EdgeCasesThatRead) {
  // `annotations` belongs to the other kind of content, so here it is an unknown key and its
  // wrongly typed 5 is never examined.
  auto refusal = read<Content>(R"({"type":"refusal","refusal":"No","annotations":5})");
  EXPECT_EQ(std::get<ContentRefusal>(refusal).refusal, "No");
  auto by_index = read<Content>(R"({"type":1,"refusal":"No"})");
  EXPECT_EQ(by_index.index(), 1u);
  // An empty list and an absent one are different values: this one is present with no entries.
  auto empty_logprobs = read<Content>(R"({"type":"output_text","text":"Hi","annotations":[],"logprobs":[]})");
  ASSERT_TRUE(std::get<ContentOutputText>(empty_logprobs).logprobs.has_value());
  // All places must be filled in array form, even optional ones, so the missing list is written as
  // null. The same array without the null is one of the failing cases above, with length 2 instead
  // of 3.
  auto no_logprobs = read<Content>(R"(["output_text","Hi",[],null])");
  EXPECT_FALSE(std::get<ContentOutputText>(no_logprobs).logprobs.has_value());
  auto top = read<TopLogprob>(R"(["ok",[111,107],-0.5])");
  EXPECT_EQ(top, (TopLogprob { "ok", { 111, 107 }, -0.5 }));
  // Attributes are a map, not a struct, so a repeated key is no error and the last value wins: "k"
  // becomes 2. Integers are stored as double, while the string "3" stays a string.
  auto attrs = read<FileSearchResult>(R"({"attributes":{"k":1,"k":2,"s":"3"},"score":1})");
  EXPECT_EQ(std::get<double>(attrs.attributes->at("k")), 2.0);
  EXPECT_EQ(std::get<xstd::SharedString>(attrs.attributes->at("s")), "3");
  EXPECT_EQ(attrs.score, 1.0f);
  // `id` is the second position, not the first as the object form in the round trip might suggest.
  auto check = read<SafetyCheck>(R"(["c","id",null])");
  EXPECT_EQ(check.id, "id");
  EXPECT_FALSE(check.message.has_value());
  // The action struct is read directly here, so it needs no tag. Points in one path may mix the
  // array form, where `[1,2]` means x 1 and y 2, with the object form.
  auto path = read<ComputerActionDrag>(R"({"path":[[1,2],{"x":3,"y":4}]})");
  EXPECT_EQ(path.path.at(0).y, 2u);
  EXPECT_EQ(path.path.at(1).x, 3u);
  // The largest u64, 2^64 - 1. A double cannot hold it exactly, so this fails if integers ever
  // pass through floating point.
  auto max = read<DragCoordinate>(R"({"x":0,"y":18446744073709551615})");
  EXPECT_EQ(max.y, 18446744073709551615u);
  // The positions are outcome, then stderr, then stdout. Both streams are strings, so swapping the
  // two fields would still read without an error; only these checks would notice.
  auto outcome = read<ShellCallOutputContent>(R"([{"type":"exit","exit_code":2},"err","out"])");
  EXPECT_EQ(outcome.stderr, "err");
  EXPECT_EQ(outcome.stdout, "out");
  // Timeout is alternative 0, and `exit_code`, which belongs to the other outcome, is skipped.
  auto timeout = read<ShellOutcome>(R"({"type":"timeout","exit_code":1})");
  EXPECT_EQ(timeout.index(), 0u);
  EXPECT_EQ(read<ComputerAction>(R"({"type":7,"text":"hello"})").index(), 7u);
  // Combines three rules in a nested type: the tag comes last, the button is in map form, and the
  // fields are not in declared order.
  EXPECT_EQ(read<ComputerAction>(R"({"x":1,"y":2,"button":{"right":null},"type":"click"})"),
            ComputerAction(ComputerActionClick { ClickButton::Right, 1, 2 }));
}

TEST(ResponsesUsage, ReadsAndFails) {
  auto usage = read<Usage>(
      R"({"input_tokens":5,"input_tokens_details":{"cached_tokens":1},"output_tokens":2,"output_tokens_details":{"reasoning_tokens":0},"total_tokens":7,"extra":[1]})");
  EXPECT_EQ(usage.total_tokens, 7u);
  // The array form has to give the same value as the object form, which pins the field order:
  // input, its details, output, its details, total.
  EXPECT_EQ(read<Usage>(R"([5,{"cached_tokens":1},2,{"reasoning_tokens":0},7])"), usage);
  // The first missing field in declared order need not be the last one, so both ends are tried.
  // The two arrays are one short and one over: length 4 names the struct, length 6 only states the
  // count. The texts with -1 and 3.0 also lack the other fields, but the bad value is reported
  // first.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      { R"({"input_tokens":5,"input_tokens_details":{"cached_tokens":1},"output_tokens":2,"output_tokens_details":{"reasoning_tokens":0}})",
        "missing field `total_tokens`" },
      { R"({"input_tokens_details":{"cached_tokens":1},"output_tokens":2,"output_tokens_details":{"reasoning_tokens":0}})",
        "missing field `input_tokens`" },
      { R"({"input_tokens":-1})", "invalid value: integer `-1`, expected u64" },
      { R"({"input_tokens":3.0})", "invalid type: floating point `3.0`, expected u64" },
      { R"([5,{"cached_tokens":1},2,{"reasoning_tokens":0}])", "invalid length 4, expected struct Usage with 5 elements" },
      { R"([5,{"cached_tokens":1},2,{"reasoning_tokens":0},7,8])", "invalid length 6, expected 5 elements in sequence" },
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<Usage>(c.text), c.error) << c.text;
  // Unlike a repeated attribute key, a repeated struct field is refused.
  EXPECT_EQ(read_error<ResponseError>(R"({"code":"c","message":"a","message":"b"})"), "duplicate field `message`");
  // Null does not stand for a missing string here; it is refused as the wrong type.
  EXPECT_EQ(read_error<IncompleteDetails>(R"({"reason":null})"), "invalid type: null, expected a string");
}

TEST(ResponsesOutputItem, DiagnosticForm) {
  auto item = read<OutputItem>(
      R"({"type":"message","content":[{"type":"output_text","text":"Hi","annotations":[{"type":"file_citation","file_id":"f","filename":"n","index":1}]}],"id":"m","role":"assistant","status":"completed"})");
  // The debug form uses C++ style names instead of the JSON ones: `Assistant` for "assistant", and
  // the alternative's name around the struct. Unset optional fields are printed as None, although
  // the input leaves them out.
  EXPECT_EQ(xjson::to_debug(item),
            "Message(OutputMessage { content: [OutputText { text: \"Hi\", annotations: [FileCitation { file_id: \"f\", "
            "filename: \"n\", index: 1 }], logprobs: None }], id: \"m\", role: Assistant, status: Completed, phase: None })");
  auto image = read<OutputItem>(R"({"type":"image_generation_call","id":"i","status":"completed","result":"0123456789","size":"1024x1024"})");
  // The image data is shortened in this form: ten characters go in, and the first eight followed
  // by "..." come out. The size gains a leading underscore that the JSON text does not have. Set
  // optional fields are wrapped in Some, while the required `status` is printed bare.
  EXPECT_EQ(xjson::to_debug(image),
            "ImageGenerationCall(ImageGenerationCall { id: \"i\", status: Completed, result: Some(\"01234567...\"), "
            "revised_prompt: None, size: Some(_1024x1024), output_format: None, quality: None })");
  auto wait = read<ComputerAction>(R"({"type":"wait"})");
  // An action without fields prints as its name alone, with no braces.
  EXPECT_EQ(xjson::to_debug(wait), "Wait");
}

}  // namespace
}  // namespace ai::provider::open_ai::language_model::responses_api
