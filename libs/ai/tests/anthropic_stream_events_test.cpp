/*
 * Reads JSON text of streamed reply events into typed values and checks both the values and the
 * error messages. Whole events go through deserialize_anthropic_response_stream, while the records
 * nested in them are read on their own through xjson::from_str. Successful reads are compared with
 * values built in C++, and failures are tables of input and the expected start of the message. The
 * small helpers report an unexpected parse failure together with its input, then hand back a
 * default value so that the test can go on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "ai/provider/anthropic/language_model/response/response_stream.h"

namespace ai::provider::anthropic::language_model::response {
namespace {

using ::testing::StartsWith;

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failure the caller gets a default event, and a std::get for
// another alternative then throws and ends that test.
ResponseStream read(std::string_view text) {
  auto r = deserialize_anthropic_response_stream(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : ResponseStream {};
}

// Returns "ok" for input that parses, so text that should have been refused shows up as a mismatch
// with the expected message.
std::string read_error(std::string_view text) {
  auto r = deserialize_anthropic_response_stream(text);
  return r.ok() ? "ok" : r.error().display();
}

// Does the same for a single record type, so nested values can be tested without an event wrapped
// around them.
template <class T>
std::string record_error(std::string_view text) {
  auto r = xjson::from_str<T>(text);
  return r.ok() ? "ok" : r.error().display();
}

// The opening event of a real reply with thinking enabled.
constexpr const char* message_start = R"({"type":"message_start","message":{
  "id":"msg_01XFDUDYJgAACzvnptvVoYEL","type":"message","role":"assistant","content":[],
  "model":"claude-opus-4-1-20250805","stop_reason":null,"stop_sequence":null,
  "usage":{"input_tokens":472,"cache_creation_input_tokens":0,"cache_read_input_tokens":0,
           "cache_creation":{"ephemeral_5m_input_tokens":0,"ephemeral_1h_input_tokens":0},
           "output_tokens":3,"service_tier":"standard"}}})";

// Follows one reply from its opening to its end. Each call to read takes the text of one complete
// event and depends on no earlier call.
TEST(AnthropicStreamEvents, ReadsTheEventsOfAReply) {
  ResponseStream start = read(message_start);
  // The reference points into start, so the event has to be a named variable that outlives the
  // checks below. The same goes for opened and closing.
  const auto& message = std::get<MessageStartEvent>(start).message;
  EXPECT_EQ(message.id, "msg_01XFDUDYJgAACzvnptvVoYEL");
  EXPECT_EQ(message.role, MessageRole::Assistant);
  EXPECT_EQ(message.model, "claude-opus-4-1-20250805");
  EXPECT_TRUE(message.content.empty());
  // ASSERT stops the test here, since the lines below dereference the optional.
  ASSERT_TRUE(message.usage.has_value());
  EXPECT_EQ(message.usage->input_tokens, 472u);
  EXPECT_EQ(message.usage->output_tokens, 3u);
  // A zero in the text is a present count and must not turn into an empty optional.
  EXPECT_EQ(message.usage->cache_read_input_tokens, 0u);
  // An explicit null for an optional field reads as no value.
  EXPECT_EQ(message.stop_reason, std::nullopt);

  // A block opens with empty strings, which must be accepted as present. The deltas that follow
  // name their block by the same index.
  ResponseStream block = read(R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":"","signature":""}})");
  const auto& opened = std::get<ContentBlockStartEvent>(block);
  EXPECT_EQ(opened.index, 0u);
  EXPECT_EQ(opened.content_block, ContentBlock(ThinkingBlock { "", "" }));

  ResponseStream thinking = read(R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"Let me add 2 and 2."}})");
  EXPECT_EQ(std::get<ContentBlockDeltaEvent>(thinking).delta, ContentDelta(ThinkingDelta { "Let me add 2 and 2." }));

  ResponseStream signature = read(R"({"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"EqQBCgIYAhIM1gbcDa9GJwZA2b3hGgxBdjrkzLoky3dl1pkiMOYds"}})");
  EXPECT_EQ(std::get<ContentBlockDeltaEvent>(signature).delta,
            ContentDelta(SignatureDelta { "EqQBCgIYAhIM1gbcDa9GJwZA2b3hGgxBdjrkzLoky3dl1pkiMOYds" }));

  // Comparing whole events checks both which alternative was chosen and its fields.
  EXPECT_EQ(read(R"({"type":"content_block_stop","index":0})"), ResponseStream(ContentBlockStopEvent { 0 }));

  // The fragment is cut off in the middle of a string, so it is not valid JSON by itself. Only the
  // outer escaping is undone, and the piece stays plain text.
  ResponseStream tool_json = read(R"({"type":"content_block_delta","index":2,"delta":{"type":"input_json_delta","partial_json":"{\"location\": \"San Fra"}})");
  EXPECT_EQ(std::get<ContentBlockDeltaEvent>(tool_json).delta,
            ContentDelta(InputJsonDelta { "{\"location\": \"San Fra" }));

  ResponseStream end = read(R"({"type":"message_delta","delta":{"stop_reason":"end_turn","stop_sequence":null},"usage":{"output_tokens":15}})");
  const auto& closing = std::get<MessageDeltaEvent>(end);
  EXPECT_EQ(closing.delta.stop_reason, StopReason::EndTurn);
  // The event gives only output_tokens. Comparing the whole Usage shows that the other counts are
  // empty rather than 0, so "not reported" can be told from "none".
  EXPECT_EQ(closing.usage, (Usage { std::nullopt, 15, std::nullopt, std::nullopt, std::nullopt }));

  EXPECT_EQ(read(R"({"type":"message_stop"})"), ResponseStream(MessageStopEvent {}));
  // Unknown keys are skipped, including the nested values under them, even for an event without
  // fields of its own.
  EXPECT_EQ(read(R"({"type":"ping","extra":{"any":[1,2]}})"), ResponseStream(PingEvent {}));
}

// An error sent by the provider is a successfully parsed event, so it arrives as a value through
// read and not as a parse failure.
TEST(AnthropicStreamEvents, ErrorEventCarriesTheProviderMessage) {
  ResponseStream event = read(R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})");
  const auto& error = std::get<ResponseError>(event);
  EXPECT_EQ(error.error.type, "overloaded_error");
  EXPECT_EQ(error.error.message, "Overloaded");
  EXPECT_EQ(error.request_id, std::nullopt);

  ResponseStream with_id = read(R"({"type":"error","error":{"type":"api_error","message":"boom"},"request_id":"req_011"})");
  EXPECT_EQ(std::get<ResponseError>(with_id).request_id, "req_011");

  // The missing type is the one inside the error object, as the outer tag is present. The message
  // names only the field, not the level it belongs to.
  EXPECT_THAT(read_error(R"({"type":"error","error":{"message":"Overloaded"}})"), StartsWith("missing field `type`"));
}

// The tag decides which fields apply, so fields met before it must be kept until it is known. The
// first text puts the tag last both in the event and in its delta.
TEST(AnthropicStreamEvents, TagMayStandAnywhere) {
  EXPECT_EQ(read(R"({"index":1,"delta":{"text":"Hi","type":"text_delta"},"type":"content_block_delta"})"),
            read(R"({"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":"Hi"}})"));
}

// An event may also be an array: the tag comes first, then the fields by position, so
// ["content_block_stop",3] means index 3.
TEST(AnthropicStreamEvents, ArrayForm) {
  EXPECT_EQ(read(R"(["content_block_stop",3])"), ResponseStream(ContentBlockStopEvent { 3 }));
  // The length in the message leaves out the tag. Here only the index is given, so it is 1 where 2
  // are needed.
  EXPECT_THAT(read_error(R"(["content_block_start",3])"),
              StartsWith("invalid length 1, expected struct variant ResponseStream::ContentBlockStart with 2 elements"));
  // A ping takes no elements after its tag, so one extra is an error, although the object form
  // lets unknown keys pass.
  EXPECT_THAT(read_error(R"(["ping",1])"), StartsWith("invalid length 1"));
  // An empty array has no tag and fails with the same message as an object without one.
  EXPECT_THAT(read_error(R"([])"), StartsWith("missing field `type`"));
}

// A value of the wrong kind gives "invalid type", while an integer that does not fit, such as -1
// for a u64, gives "invalid value". Repeating the tag is an error even when both copies agree. An
// empty delta is accepted, so that row goes on to fail on the missing usage. Text after the
// closing brace is refused too.
TEST(AnthropicStreamEvents, Failures) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The unknown-variant rows spell out the accepted names in order, so adding, renaming or
  // reordering a variant means updating them.
  const Case cases[] = {
    { R"({"type":"message_begin"})",
      "unknown variant `message_begin`, expected one of `message_start`, `content_block_start`, "
      "`content_block_delta`, `content_block_stop`, `message_delta`, `message_stop`, `ping`, `error`" },
    { R"({"index":0})", "missing field `type`" },
    { R"({"type":"ping","type":"ping"})", "duplicate field `type`" },
    { R"({"type":7})", "invalid type: integer `7`, expected variant identifier" },
    { R"("ping")", "invalid type: string \"ping\", expected internally tagged enum ResponseStream" },
    { R"({"type":"content_block_stop"})", "missing field `index`" },
    { R"({"type":"content_block_stop","index":-1})", "invalid value: integer `-1`, expected u64" },
    { R"({"type":"content_block_delta","delta":{"type":"text_delta","text":""}})", "missing field `index`" },
    { R"({"type":"message_delta","delta":{}})", "missing field `usage`" },
    { R"({"type":"message_delta","delta":{"stop_reason":"finished"},"usage":{}})",
      "unknown variant `finished`, expected one of `end_turn`, `stop_sequence`, `tool_use`, `max_tokens`, "
      "`pause_turn`, `refusal`, `compaction`, `model_context_window_exceeded`" },
    { R"({"type":"content_block_start","index":0,"content_block":{"type":"web_search_tool_result","id":"x"}})",
      "unknown variant `web_search_tool_result`, expected one of `text`, `thinking`, `redacted_thinking`, "
      "`compaction`, `tool_use`, `server_tool_use`, `mcp_tool_use`" },
    { R"({"type":"content_block_delta","index":0,"delta":{"type":"text"}})",
      "unknown variant `text`, expected one of `text_delta`, `thinking_delta`, `signature_delta`, "
      "`input_json_delta`, `compaction_delta`, `citations_delta`" },
    { R"({"type":"message_stop"} x)", "trailing characters" },
  };
  // Only the start of the message is compared, so anything that follows it is not fixed by these
  // rows. The input is printed to identify the failing row.
  for (const Case& c : cases) EXPECT_THAT(read_error(c.text), StartsWith(c.error)) << c.text;
}

TEST(AnthropicContentBlocks, ReadsEveryKind) {
  // Works like read, but for one content block without its event.
  auto block = [](std::string_view text) {
    auto r = xjson::from_str<ContentBlock>(text);
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
    return r.ok() ? std::move(r).value() : ContentBlock {};
  };
  // The citations key is skipped, not parsed: its entry lacks the fields a char_location needs and
  // would be refused as a citation.
  EXPECT_EQ(block(R"({"type":"text","text":"","citations":[{"type":"char_location"}]})"), ContentBlock(TextBlock { "" }));
  EXPECT_EQ(block(R"({"type":"redacted_thinking","data":"EmwKAhgBEgy3va3pzix"})"),
            ContentBlock(RedactedThinkingBlock { "EmwKAhgBEgy3va3pzix" }));
  // A missing content and a null one both give an empty optional.
  EXPECT_EQ(block(R"({"type":"compaction"})"), ContentBlock(CompactionBlock { std::nullopt }));
  EXPECT_EQ(block(R"({"type":"compaction","content":null})"), ContentBlock(CompactionBlock { std::nullopt }));

  ContentBlock tool = block(R"({"type":"tool_use","id":"toolu_01","name":"get_weather","input":{"b":1,"a":2}})");
  const auto& use = std::get<ToolUseBlock>(tool);
  EXPECT_EQ(use.name, "get_weather");
  // Comparing the text also checks that the input keeps its keys in the order received, b before
  // a.
  EXPECT_EQ(xjson::to_string(use.input), R"({"b":1,"a":2})");
  // The input key is required, but null is a valid value for it. A tool_use without the key is
  // refused in the failure table below.
  EXPECT_TRUE(std::get<ToolUseBlock>(block(R"({"type":"tool_use","id":"t","name":"n","input":null})")).input.is_null());

  ContentBlock server = block(R"({"type":"server_tool_use","id":"srvtoolu_1","name":"web_search"})");
  // Server tool names belong to a fixed set and become an enum, while the name of a tool_use stays
  // a free string.
  EXPECT_EQ(std::get<ServerToolUseBlock>(server).name, ServerToolName::WebSearch);
  // Unlike tool_use, a server tool block may leave its input out.
  EXPECT_EQ(std::get<ServerToolUseBlock>(server).input, std::nullopt);

  ContentBlock mcp = block(R"({"id":"mcptoolu_1","name":"echo","input":{},"server_name":"local","type":"mcp_tool_use"})");
  EXPECT_EQ(std::get<McpToolUseBlock>(mcp).server_name, "local");
}

// When several fields are missing, the first in field order is reported: a bare tool_use lacks id,
// name and input, and the message names id. Enum names are case-sensitive, so Web_Search is
// unknown.
TEST(AnthropicContentBlocks, Failures) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
    { R"({"type":"text"})", "missing field `text`" },
    { R"({"type":"text","text":5})", "invalid type: integer `5`, expected a string" },
    { R"({"type":"thinking","thinking":""})", "missing field `signature`" },
    { R"({"type":"tool_use","id":"t","name":"n"})", "missing field `input`" },
    { R"({"type":"tool_use"})", "missing field `id`" },
    { R"({"type":"server_tool_use","id":"s","name":"Web_Search"})",
      "unknown variant `Web_Search`, expected one of `web_fetch`, `web_search`, `code_execution`, "
      "`bash_code_execution`, `text_editor_code_execution`, `tool_search_tool_regex`, `tool_search_tool_bm25`" },
    { R"({"type":"mcp_tool_use","id":"m","name":"n","input":{}})", "missing field `server_name`" },
    { R"(["thinking","a"])", "invalid length 1, expected struct variant ContentBlock::Thinking with 2 elements" },
    { R"(3)", "invalid type: integer `3`, expected internally tagged enum ContentBlock" },
  };
  for (const Case& c : cases) EXPECT_THAT(record_error<ContentBlock>(c.text), StartsWith(c.error)) << c.text;
}

TEST(AnthropicContentDeltas, ReadsEveryKind) {
  // Works like the block helper above, but for one delta.
  auto delta = [](std::string_view text) {
    auto r = xjson::from_str<ContentDelta>(text);
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
    return r.ok() ? std::move(r).value() : ContentDelta {};
  };
  EXPECT_EQ(delta(R"({"type":"text_delta","text":""})"), ContentDelta(TextDelta { "" }));
  EXPECT_EQ(delta(R"({"type":"compaction_delta"})"), ContentDelta(CompactionDelta { std::nullopt }));
  EXPECT_EQ(delta(R"({"type":"compaction_delta","content":null})"), ContentDelta(CompactionDelta { std::nullopt }));
  EXPECT_EQ(delta(R"({"type":"compaction_delta","content":"summary"})"), ContentDelta(CompactionDelta { "summary" }));

  // The file_id key is not among the five fields of CharLocation and is skipped.
  EXPECT_EQ(delta(R"({"type":"citations_delta","citation":{"type":"char_location","cited_text":"The grass is green.",
                     "document_index":0,"document_title":"Example","start_char_index":0,"end_char_index":20,
                     "file_id":"file_011"}})"),
            ContentDelta(CitationsDelta { CharLocation { "The grass is green.", 0, "Example", 0, 20 } }));
  // 4294967295 is the largest u32 and must be accepted; the failure table below tries 4294967296.
  // The document title is absent here and reads as empty.
  EXPECT_EQ(delta(R"({"type":"citations_delta","citation":{"type":"page_location","cited_text":"x","document_index":1,
                     "start_page_number":4294967295,"end_page_number":5}})"),
            ContentDelta(CitationsDelta { PageLocation { "x", 1, std::nullopt, 4294967295u, 5 } }));
  // All four fields are needed here. Leaving out this title is an error, unlike the document title
  // of the other locations.
  EXPECT_EQ(delta(R"({"type":"citations_delta","citation":{"type":"web_search_result_location","cited_text":"c",
                     "url":"https://example.org/","title":"Example","encrypted_index":"Eo8BCioIAhgB"}})"),
            ContentDelta(CitationsDelta { WebSearchResultLocation { "c", "https://example.org/", "Example", "Eo8BCioIAhgB" } }));
}

TEST(AnthropicContentDeltas, Failures) {
  struct Case {
    const char* text;
    const char* error;
  };
  // In array form a null still fills its position: after the char_location tag come the text, 0,
  // null and 1, which makes four of five, so the end index is missing. An array holding nothing
  // but the tag has length 0.
  const Case cases[] = {
    { R"({"type":"text_delta"})", "missing field `text`" },
    { R"({"type":"citations_delta","citation":{"type":"char_location","cited_text":"x","document_index":0,"start_char_index":0}})",
      "missing field `end_char_index`" },
    { R"({"type":"citations_delta","citation":{"type":"page_location","cited_text":"x","document_index":0,"start_page_number":4294967296,"end_page_number":1}})",
      "invalid value: integer `4294967296`, expected u32" },
    { R"({"type":"citations_delta","citation":{"type":"web_search_result_location","cited_text":"c","url":"u","encrypted_index":"e"}})",
      "missing field `title`" },
    { R"({"type":"citations_delta","citation":{"type":"file_location"}})",
      "unknown variant `file_location`, expected one of `web_search_result_location`, `page_location`, `char_location`" },
    { R"({"type":"citations_delta","citation":"x"})", "invalid type: string \"x\", expected internally tagged enum Citation" },
    { R"("text_delta")", "invalid type: string \"text_delta\", expected internally tagged enum ContentDelta" },
    { R"(["text_delta"])", "invalid length 0, expected struct variant ContentDelta::TextDelta with 1 element" },
    { R"({"type":"citations_delta","citation":["char_location","x",0,null,1]})",
      "invalid length 4, expected struct variant Citation::CharLocation with 5 elements" },
  };
  for (const Case& c : cases) EXPECT_THAT(record_error<ContentDelta>(c.text), StartsWith(c.error)) << c.text;
}

TEST(AnthropicMessage, ReadsAndRefuses) {
  // Only type and content are required. With null for the other two keys, the result must equal a
  // default Message.
  auto message = xjson::from_str<Message>(R"({"type":"message","content":[],"usage":null,"stop_sequence":null})");
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // good result.
  ASSERT_TRUE(message.ok()) << message.error().display();
  EXPECT_EQ(message.value(), Message {});

  // Takes its fields in another order, with type after content at the top level and after text in
  // the first entry.
  auto full = xjson::from_str<Message>(R"({"content":[{"text":"Hi","type":"text"},
      {"type":"thinking","thinking":"t","signature":"s"},{"type":"compaction","content":"c"},
      {"type":"server_tool_use","id":"s1","name":"web_fetch"}],"type":"message","role":"user"})");
  ASSERT_TRUE(full.ok()) << full.error().display();
  EXPECT_EQ(full.value().content.size(), 4u);
  EXPECT_EQ(full.value().content[0], Content(TextBlock { "Hi" }));
  // Entries of a complete message are Content, a separate type from the ContentBlock of a stream.
  // Its compaction entry must have content, as a row below shows, while the streamed block may
  // lack it.
  EXPECT_EQ(full.value().content[2], Content(CompactionContent { "c" }));
  EXPECT_EQ(full.value().role, MessageRole::User);

  struct Case {
    const char* text;
    const char* error;
  };
  // An empty object reports type before content. Message is a plain struct, so its type counts as
  // an ordinary element: ["message"] has length 1 of 8, where the tag of a tagged enum would not
  // be counted. The list of accepted names is worded by its size: one name alone, two joined by
  // "or", more after "one of".
  const Case cases[] = {
    { R"({"content":[]})", "missing field `type`" },
    { R"({"type":"message"})", "missing field `content`" },
    { R"({})", "missing field `type`" },
    { R"({"type":"reply","content":[]})", "unknown variant `reply`, expected `message`" },
    { R"({"type":"message","role":"system","content":[]})", "unknown variant `system`, expected `assistant` or `user`" },
    { R"({"type":"message","content":[{"type":"compaction"}]})", "missing field `content`" },
    { R"({"type":"message","content":[{"type":"tool_use","id":"t","name":"n"}]})", "missing field `input`" },
    { R"({"type":"message","content":[{"type":"image"}]})",
      "unknown variant `image`, expected one of `text`, `thinking`, `redacted_thinking`, `compaction`, `tool_use`, "
      "`server_tool_use`, `mcp_tool_use`" },
    { R"({"type":"message","content":[],"content":[]})", "duplicate field `content`" },
    { R"({"type":"message","content":["x"]})", "invalid type: string \"x\", expected internally tagged enum Content" },
    { R"(["message"])", "invalid length 1, expected struct Message with 8 elements" },
    { R"("message")", "invalid type: string \"message\", expected struct Message" },
  };
  for (const Case& c : cases) EXPECT_THAT(record_error<Message>(c.text), StartsWith(c.error)) << c.text;
}

TEST(AnthropicUsageAndDelta, Reads) {
  // 18446744073709551615 is the largest 64-bit unsigned value. It survives only if integers are
  // not read through a double, which holds 53 bits exactly.
  auto usage = xjson::from_str<Usage>(R"({"input_tokens":18446744073709551615,"iterations":[{"type":"compaction","input_tokens":1,"output_tokens":2}]})");
  ASSERT_TRUE(usage.ok()) << usage.error().display();
  EXPECT_EQ(usage.value().input_tokens, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(usage.value().iterations->at(0), (UsageIteration { UsageIterationKind::Compaction, 1, 2 }));
  // A short array leaves the trailing counts none.
  auto short_usage = xjson::from_str<Usage>(R"([10,5])");
  ASSERT_TRUE(short_usage.ok()) << short_usage.error().display();
  // The elements are taken by position, input tokens first and output tokens second.
  EXPECT_EQ(short_usage.value(), (Usage { 10, 5, std::nullopt, std::nullopt, std::nullopt }));

  auto delta = xjson::from_str<MessageDelta>(R"({"stop_reason":"pause_turn",
      "container":{"id":"container_011","expires_at":"2025-09-01T12:00:00Z","skills":[{"type":"anthropic","skill_id":"pptx","version":"latest"},{"type":"custom","skill_id":"mine"}]},
      "context_management":{"applied_edits":[{"type":"clear_tool_uses_20250919","cleared_tool_uses":3,"cleared_input_tokens":1200},
                                             {"type":"clear_thinking_20251015","cleared_thinking_turns":1,"cleared_input_tokens":90},
                                             {"type":"compact_20260112","anything":true}]}})");
  ASSERT_TRUE(delta.ok()) << delta.error().display();
  const MessageDelta& d = delta.value();
  EXPECT_EQ(d.stop_reason, StopReason::PauseTurn);
  // The second skill gives no version, so that field is empty.
  EXPECT_EQ(d.container->skills->at(1), (ContainerSkill { ContainerSkillKind::Custom, "mine", std::nullopt }));
  // ASSERT guards the indexing below, which would run past the end of a shorter list.
  ASSERT_EQ(d.context_management->applied_edits.size(), 3u);
  EXPECT_EQ(d.context_management->applied_edits[0], ResponseContextManagementEdit(ClearToolUses { 3, 1200 }));
  EXPECT_EQ(d.context_management->applied_edits[1], ResponseContextManagementEdit(ClearThinking { 1, 90 }));
  // Compact has no fields, so its extra key is skipped and any two are equal.
  EXPECT_EQ(d.context_management->applied_edits[2], ResponseContextManagementEdit(Compact {}));

  struct Case {
    const char* text;
    const char* error;
  };
  // The list of edits is required and must be a sequence, so null does not stand for an empty one.
  // Unlike Usage, MessageDelta does not accept a short array: three nulls for four fields fail.
  const Case cases[] = {
    { R"({"context_management":{"applied_edits":null}})", "invalid type: null, expected a sequence" },
    { R"({"context_management":{}})", "missing field `applied_edits`" },
    { R"({"container":{"id":"c"}})", "missing field `expires_at`" },
    { R"({"container":{"id":"c","expires_at":"e","skills":[{"type":"vendor","skill_id":"x"}]}})",
      "unknown variant `vendor`, expected `anthropic` or `custom`" },
    { R"({"context_management":{"applied_edits":[{"type":"clear_thinking_20251015","cleared_input_tokens":1}]}})",
      "missing field `cleared_thinking_turns`" },
    { R"([null,null,null])", "invalid length 3, expected struct MessageDelta with 4 elements" },
  };
  for (const Case& c : cases) EXPECT_THAT(record_error<MessageDelta>(c.text), StartsWith(c.error)) << c.text;
  // The kind "message" is accepted, so the error is about the counts: an iteration must have
  // output_tokens, which Usage itself may leave out.
  EXPECT_THAT(record_error<UsageIteration>(R"({"type":"message","input_tokens":1})"), StartsWith("missing field `output_tokens`"));
}

}  // namespace
}  // namespace ai::provider::anthropic::language_model::response
