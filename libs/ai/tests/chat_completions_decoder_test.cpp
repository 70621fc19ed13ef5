/*
 * Checks how streamed chat replies become events, for the chat-completions decoder and the
 * OpenRouter one. The first tests wrap JSON in server-sent-event lines, run it through a whole
 * decoder as an in-memory body, and compare the drained events as short strings. The later tests
 * skip the stream and call the deserializers directly, to pin which JSON shapes each record
 * accepts and the exact text of its errors. Much of the value is in the contrast: the same bytes
 * often go to both decoders, and the places where the results differ are stated as expectations.
 */
#include <gtest/gtest.h>

#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_stream.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/open_router/language_model/response/response_stream.h"
#include "stream_test_support.h"

namespace {

using namespace stream_test;
namespace cc = ai::provider::open_ai::language_model::chat_completions_api::response;
namespace orr = ai::provider::open_router::language_model::response;

// Runs a whole body through the chat-completions decoder. The text is copied into a string that
// the body is built from, so a temporary argument is fine. The form selects which shape of error
// body the fallback reads, and tests that leave it out get the object shape.
std::vector<std::string> chat(std::string_view lines, cc::ErrorBodyForm form = cc::ErrorBodyForm::Object) {
  auto stream = cc::chat_completions_response_stream(http_client::AsyncBody(std::string(lines)), form);
  // The expectations below show the notation of a drained event: "T:" with text, "#" with the
  // total token count, and "E:" with an error message. Text and count in one event are joined, as
  // in "T:end#3", whereas two list entries mean two separate events.
  return drain(*stream);
}

std::vector<std::string> router(std::string_view lines) {
  auto stream = orr::open_router_response_stream(http_client::AsyncBody(std::string(lines)));
  return drain(*stream);
}

// The common fields at the start of a chunk. It ends in a comma, so whatever follows must begin
// with a field, and it is 45 characters plus that comma, which the column numbers in the
// OpenRouterChunk failures count on.
const char* kHead = R"("id":"gen-1","created":1700000000,"model":"m",)";

// The blank line after the data closes the server-sent event, so several results can be joined
// into one body and still be read as separate events.
std::string line(std::string_view json) { return "data: " + std::string(json) + "\n\n"; }
// Takes the remaining fields without the outer braces and without a leading comma, since the head
// already supplies one.
std::string chunk(std::string_view choices_and_usage) { return line("{" + std::string(kHead) + std::string(choices_and_usage) + "}"); }

TEST(ChatCompletionsDecoders, EventsFromChunks) {
  // One input with the events expected from each decoder. An empty list is a real expectation: the
  // stream must end without text, count or error.
  struct Case {
    std::string name;
    std::string line;
    std::vector<std::string> chat;
    std::vector<std::string> router;
  };
  // Most rows expect the same from both decoders. The exception is the choice without a delta:
  // chat completions still reports the count of 2, while OpenRouter rejects the whole chunk, so
  // its usage is lost with it. With two choices in a chunk the later one replaces the earlier,
  // giving one "T:second" event and not two. Content and refusal in one delta are instead joined
  // in that order, "No. " and "Sorry." making "No. Sorry.".
  const Case cases[] = {
      // The last chunk of xAI, OpenAI, Ollama and LM Studio: its count must not be lost.
      { "usage only", chunk(R"("choices":[],"usage":{"prompt_tokens":3,"completion_tokens":4,"total_tokens":7})"), { "#7" }, { "#7" } },
      { "usage, choice without delta",
        chunk(R"("choices":[{"index":0,"finish_reason":"stop"}],"usage":{"prompt_tokens":1,"completion_tokens":1,"total_tokens":2})"),
        { "#2" }, { "E:API error: Invalid response format" } },
      // A refusal is the answer: its pieces are the reply's text.
      { "refusal", chunk(R"("choices":[{"index":0,"delta":{"content":null,"refusal":"I can't help with that."}}])"),
        { "T:I can't help with that." }, { "T:I can't help with that." } },
      { "content then refusal", chunk(R"("choices":[{"index":0,"delta":{"content":"No. ","refusal":"Sorry."}}])"),
        { "T:No. Sorry." }, { "T:No. Sorry." } },
      // OpenRouter's mid-stream failure: an error beside the choices ends the reply.
      { "error beside choices",
        chunk(R"("error":{"code":400,"message":"Token limit reached"},"choices":[{"index":0,"delta":{"content":""},"finish_reason":"error"}])"),
        { "E:Token limit reached" }, { "E:Token limit reached" } },
      // With usage, the count reaches the reply before the error, as a finished reply's would.
      { "error beside choices, with usage",
        chunk(R"("error":{"code":502,"message":"Provider returned error"},"choices":[{"index":0,"delta":{"content":""},"finish_reason":"error"}],)"
              R"("usage":{"prompt_tokens":20,"completion_tokens":5,"total_tokens":25})"),
        { "#25", "E:Provider returned error" }, { "#25", "E:Provider returned error" } },
      { "null error", chunk(R"("error":null,"choices":[{"index":0,"delta":{"content":"a"}}])"), { "T:a" }, { "T:a" } },
      { "two choices", chunk(R"("choices":[{"index":0,"delta":{"content":"first"}},{"index":1,"delta":{"content":"second"}}])"),
        { "T:second" }, { "T:second" } },
      // A chunk that adds nothing gives no event.
      { "role only", chunk(R"("choices":[{"index":0,"delta":{"role":"assistant"}}])"), {}, {} },
      // Reasoning deltas: DeepSeek's and xAI's "reasoning_content", OpenRouter's "reasoning".
      { "reasoning with null content", chunk(R"("choices":[{"index":0,"delta":{"content":null,"reasoning_content":"Hmm"}}])"), {}, {} },
      { "reasoning with empty content", chunk(R"("choices":[{"index":0,"delta":{"role":"assistant","content":"","reasoning_content":"Hmm"}}])"),
        {}, {} },
      { "OpenRouter reasoning", chunk(R"("choices":[{"index":0,"delta":{"role":"assistant","content":"","reasoning":"Hmm"},"finish_reason":null}])"),
        {}, {} },
      { "content and usage",
        chunk(R"("choices":[{"index":0,"delta":{"content":"end"},"finish_reason":"stop"}],"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3})"),
        { "T:end#3" }, { "T:end#3" } },
      { "empty content", chunk(R"("choices":[{"index":0,"delta":{"content":""}}])"), {}, {} },
      { "empty content and usage", chunk(R"("choices":[{"index":0,"delta":{"content":""}}],"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3})"),
        { "#3" }, { "#3" } },
  };
  // The row's name is printed on a mismatch, and EXPECT lets the remaining rows run, so one
  // failing shape does not hide the others.
  for (const Case& c : cases) {
    EXPECT_EQ(chat(c.line), c.chat) << c.name;
    EXPECT_EQ(router(c.line), c.router) << c.name;
  }
}

TEST(ChatCompletionsDecoders, WhereTheTwoDecodersDiffer) {
  // No delta: nothing from chat completions; OpenRouter needs a delta.
  EXPECT_EQ(chat(chunk(R"("choices":[{"index":0,"finish_reason":"stop"}])")), (std::vector<std::string> {}));
  // The chunk is valid JSON but does not fit OpenRouter's record, and it holds no error to quote
  // either, so the generic text appears.
  EXPECT_EQ(router(chunk(R"("choices":[{"index":0,"finish_reason":"stop"}])")),
            (std::vector<std::string> { "E:API error: Invalid response format" }));
  // A negative total is no token count for OpenRouter.
  EXPECT_EQ(router(chunk(R"("choices":[{"index":0,"delta":{"content":"x"}}],"usage":{"prompt_tokens":1,"completion_tokens":1,"total_tokens":-1})")),
            (std::vector<std::string> { "T:x" }));
  // An in-band error: the chat-completions payload's own form gives the bare
  // message; for OpenRouter it is no chunk, so the fallback prefixes it.
  const std::string error = line(R"({"error":{"message":"Rate limit exceeded","code":429}})");
  EXPECT_EQ(chat(error), (std::vector<std::string> { "E:Rate limit exceeded" }));
  EXPECT_EQ(router(error), (std::vector<std::string> { "E:API error: Rate limit exceeded" }));
  // A plain-string error: only the string form's fallback reads it.
  const std::string string_error = line(R"({"error":"Model is not loaded"})");
  EXPECT_EQ(chat(string_error, cc::ErrorBodyForm::String), (std::vector<std::string> { "E:API error: Model is not loaded" }));
  // Same bytes as above, but the object form finds no message object in the string, so the
  // server's text is replaced by the generic one.
  EXPECT_EQ(chat(string_error, cc::ErrorBodyForm::Object), (std::vector<std::string> { "E:API error: Invalid response format" }));
  // Keep-alive comments of OpenRouter.
  EXPECT_EQ(router(": OPENROUTER PROCESSING\n\n: OPENROUTER PROCESSING\n\n" + chunk(R"("choices":[{"index":0,"delta":{"content":"a"}}])")),
            (std::vector<std::string> { "T:a" }));
}

// Follows one reply over several chunks. The opening role chunk and the closing [DONE] marker
// leave no event, the finish reason on "lo" does not hold back its text, and the count arrives
// last in an event of its own.
TEST(ChatCompletionsDecoders, AReplyEndToEndInMemory) {
  const std::string reply = chunk(R"("choices":[{"index":0,"delta":{"role":"assistant","content":""}}])") +
                            chunk(R"("choices":[{"index":0,"delta":{"content":"Hel"}}])") +
                            chunk(R"("choices":[{"index":0,"delta":{"content":"lo"},"finish_reason":"stop"}])") +
                            chunk(R"("choices":[],"usage":{"prompt_tokens":5,"completion_tokens":2,"total_tokens":7})") +
                            "data: [DONE]\n\n";
  EXPECT_EQ(chat(reply), (std::vector<std::string> { "T:Hel", "T:lo", "#7" }));
  EXPECT_EQ(router(reply), (std::vector<std::string> { "T:Hel", "T:lo", "#7" }));
}

// ---- the chat-completions payload envelope ----

std::string read_error(std::string_view text) {
  // Turns the outcome into a string, so that a payload which unexpectedly parses shows up as "ok"
  // in the comparison rather than as a failed access to an absent error.
  auto r = cc::deserialize_chat_completions_stream(text);
  return r.ok() ? "ok" : r.error().display();
}

TEST(ChatCompletionsEnvelope, FormsAndLimits) {
  // The payload is tried as one of several shapes, and when none fits, the reason each was refused
  // is not kept. Every bad input below therefore gives this same text, with no field name or
  // column.
  const char* no_match = "data did not match any variant of untagged enum ResponseStream";
  auto only_choices = cc::deserialize_chat_completions_stream(R"({"choices":[]})").value();
  // With only an empty choices list, the result equals a default chunk, so the other fields may be
  // absent and keep their defaults.
  EXPECT_EQ(std::get<cc::Chunk>(only_choices), cc::Chunk {});
  auto nulls = cc::deserialize_chat_completions_stream(R"({"created":null,"choices":[{"index":0}]})").value();
  const cc::ChoiceDelta& bare = std::get<cc::Chunk>(nulls).choices.at(0);
  EXPECT_FALSE(bare.delta || bare.logprobs || bare.finish_reason);
  // 5000000000 is above 4294967295, so the creation time must be held in more than 32 bits. The
  // choice index is narrower, as the first bad input below shows.
  EXPECT_EQ(std::get<cc::Chunk>(cc::deserialize_chat_completions_stream(R"({"created":5000000000,"choices":[]})").value()).created,
            5000000000u);
  // A choice in its four-element array form.
  auto array_choice = cc::deserialize_chat_completions_stream(R"({"choices":[[2,{"content":"a"},null,"stop"]]})").value();
  EXPECT_EQ(std::get<cc::Chunk>(array_choice).choices.at(0).finish_reason, "stop");
  // The array form goes by position: the index comes first and the finish reason last, with null
  // filling an unused place between them.
  EXPECT_EQ(std::get<cc::Chunk>(array_choice).choices.at(0).index, 2u);
  // The error form with the message in a one-element array.
  EXPECT_EQ(std::get<cc::ErrorBody>(cc::deserialize_chat_completions_stream(R"({"error":["m"]})").value()).error.message, "m");
  // In order: an index one past the 32-bit maximum, choice arrays of three and five elements where
  // exactly four are needed, a repeated field, an error that is a string, an array in place of the
  // whole payload, and a choice without its index. The string error is refused here because only
  // the separate string-error record reads it.
  for (const char* bad : {
           R"({"choices":[{"index":4294967296}]})",
           R"({"choices":[[0,null,null]]})",
           R"({"choices":[[0,null,null,null,null]]})",
           R"({"choices":[],"choices":[]})",
           R"({"error":"plain string"})",
           R"([null,null,[],null])",
           R"({"choices":[{"delta":{}}]})",
       })
    EXPECT_EQ(read_error(bad), no_match) << bad;
}

TEST(ResponseStringError, Reads) {
  // The extra "status" field is ignored; the record needs only "error".
  EXPECT_EQ(cc::deserialize_response_string_error(R"({"error":"busy","status":503})").value().error, "busy");
  EXPECT_EQ(cc::deserialize_response_string_error(R"(["busy"])").value().error, "busy");
  // Only for input that must fail, since it asks for the error without checking the outcome first.
  auto bad = [](std::string_view text) { return cc::deserialize_response_string_error(text).error().display(); };
  // Column 9 is the colon: an object of the wrong type is reported before its opening brace is
  // consumed. A wrong scalar is reported at its last character, as with "busy" below, whose
  // closing quote is column 6.
  EXPECT_EQ(bad(R"({"error":{"message":"m"}})"), "invalid type: map, expected a string at line 1 column 9");
  EXPECT_EQ(bad("{}"), "missing field `error` at line 1 column 2");
  EXPECT_EQ(bad("[]"), "invalid length 0, expected struct ResponseStringError with 1 element at line 1 column 2");
  EXPECT_EQ(bad(R"(["a","b"])"), "invalid length 2, expected 1 element in sequence at line 1 column 9");
  // The repeat is noticed as soon as the second key ends, at column 20, before its value is read.
  EXPECT_EQ(bad(R"({"error":"a","error":"b"})"), "duplicate field `error` at line 1 column 20");
  EXPECT_EQ(bad("\"busy\""), "invalid type: string \"busy\", expected struct ResponseStringError at line 1 column 6");
}

// ---- the OpenRouter chunk records ----

std::string router_error(std::string_view choices) {
  // The choices text lands after one brace and the 46-character head, so its first character is
  // column 48. That offset is part of every column expected from this helper.
  auto r = orr::deserialize_open_router_chunk("{" + std::string(kHead) + std::string(choices) + "}");
  return r.ok() ? "ok" : r.error().display();
}

TEST(OpenRouterChunk, Records) {
  // For input that must parse; it takes the value directly, where router_error above reports a
  // failure as text.
  auto read = [](std::string_view rest) {
    return orr::deserialize_open_router_chunk("{" + std::string(kHead) + std::string(rest) + "}").value();
  };
  auto empty_delta = read(R"("choices":[{"index":0,"delta":{}}])");
  EXPECT_EQ(empty_delta.choices.at(0).delta, orr::MessageDelta {});
  EXPECT_FALSE(empty_delta.choices.at(0).finish_reason.has_value());
  auto assistant = read(R"("choices":[{"index":0,"delta":{"role":"assistant","content":""},"finish_reason":null}])");
  EXPECT_EQ(assistant.choices.at(0).delta.role, orr::Role::Assistant);
  EXPECT_EQ(assistant.choices.at(0).delta.content, "");
  // A role may also be written as an object with the role as its only key and null as the value.
  // The finish reason is free text, so an unknown word is kept and not refused.
  EXPECT_EQ(read(R"("choices":[{"index":0,"delta":{"role":{"tool":null}},"finish_reason":"whatever"}])").choices.at(0).finish_reason,
            "whatever");
  // Tool calls come in pieces, so the id and the function name may be missing and the arguments
  // may be cut off in the middle of their JSON. They are kept as raw text and not parsed here. The
  // call's index of 4294967296 is accepted, although the same number is refused as a choice index
  // in the failures below.
  auto fragment = read(R"("choices":[{"index":0,"delta":{"tool_calls":[{"index":4294967296,"function":{"arguments":"{\"a\":"}}]}}])");
  const orr::ToolCall& call = fragment.choices.at(0).delta.tool_calls->at(0);
  EXPECT_EQ(call.index, 4294967296u);
  EXPECT_FALSE(call.id.has_value());
  EXPECT_FALSE(call.function->name.has_value());
  EXPECT_EQ(call.function->arguments, "{\"a\":");
  // Array forms: a choice of three elements, a delta without its last element.
  auto arrays = read(R"("choices":[[0,["assistant","hi",null],null]])");
  EXPECT_EQ(arrays.choices.at(0).delta.content, "hi");
  // The unknown "cost" field is skipped, and the three counts are kept in the order prompt,
  // completion, total.
  auto usage = read(R"("choices":[],"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3,"cost":0.01})");
  EXPECT_EQ(usage.usage, (orr::Usage { 1, 2, 3 }));
  // An explicit null counts as no usage, not as a usage of zeros.
  EXPECT_FALSE(read(R"("choices":[],"usage":null)").usage.has_value());
}

TEST(OpenRouterChunk, Failures) {
  // A missing field is only known once its object closes, so the column is that of the choice's
  // closing brace: "choices":[ ends at 58, the choice opens at 59, and {"delta":{}} runs to 70.
  EXPECT_EQ(router_error(R"("choices":[{"delta":{}}])"), "missing field `index` at line 1 column 70");
  EXPECT_EQ(router_error(R"("choices":[{"index":0}])"), "missing field `delta` at line 1 column 69");
  // A delta may be empty but not null. The error points at the last letter of null.
  EXPECT_EQ(router_error(R"("choices":[{"index":0,"delta":null}])"),
            "invalid type: null, expected struct MessageDelta at line 1 column 81");
  EXPECT_EQ(router_error(R"("choices":[{"index":0,"delta":{"role":"developer"}}])"),
            "unknown variant `developer`, expected one of `user`, `assistant`, `system`, `tool` at line 1 column 96");
  // Role names are case-sensitive. Only the refusal is checked here, not its wording.
  EXPECT_NE(router_error(R"("choices":[{"index":0,"delta":{"role":"Assistant"}}])"), "ok");
  // A choice index must be a whole number from 0 to 4294967295: one value below the range, one
  // just above it, and one written as a fraction even though it equals 1.
  for (const char* index : { "-1", "4294967296", "1.0" })
    EXPECT_NE(router_error(std::string(R"("choices":[{"index":)") + index + R"(,"delta":{}}])"), "ok") << index;
  // A choice in array form needs all three elements, so the finish reason must be given, if only
  // as null. In object form it may be left out.
  EXPECT_EQ(router_error(R"("choices":[[0,{}]])"), "invalid length 2, expected struct ChoiceDelta with 3 elements at line 1 column 64");
  EXPECT_EQ(router_error(R"("choices":[],"usage":{"prompt_tokens":1})"), "missing field `completion_tokens` at line 1 column 87");
  // The "id" is absent too, yet "created" is the field named in the error.
  EXPECT_EQ(orr::deserialize_open_router_chunk(R"({"choices":[],"model":"m"})").error().display(),
            "missing field `created` at line 1 column 26");
  // The chunk itself has an array form, so an empty array fails on its length and not on its type.
  // The chat-completions payload differs: it refuses an array at the top level.
  EXPECT_EQ(orr::deserialize_open_router_chunk("[]").error().display(),
            "invalid length 0, expected struct ResponseStream with 6 elements at line 1 column 2");
}

}  // namespace
