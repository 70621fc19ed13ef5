/*
 * These tests pin how one JSON payload of a chat completions stream is read into a variant that
 * holds either a Chunk or an ErrorBody. The text goes through deserialize_chat_completions_stream,
 * and the tests then look into the variant or, through read_error, at the error text. They fix
 * which members may be absent, which values are refused and which shape wins when both would fit.
 */
#include "ai/provider/open_ai/language_model/chat_completions_api/response/stream_chunk.h"

#include <gtest/gtest.h>

namespace ai::provider::open_ai::language_model::chat_completions_api::response {
namespace {

// The reader tries the shapes in turn and drops the reason each one failed, so all well-formed
// JSON of the wrong shape listed below ends in this one text.
const char* no_match = "data did not match any variant of untagged enum ResponseStream";

// Gives "ok" for a text that reads, so a payload accepted by mistake shows up as a plain mismatch
// and error() is not called on a success.
std::string read_error(std::string_view text) {
  auto r = deserialize_chat_completions_stream(text);
  return r.ok() ? "ok" : r.error().display();
}

TEST(ChatCompletionsChunk, ReadsAFullChunk) {
  auto payload = deserialize_chat_completions_stream(
                     R"({"id":"chatcmpl-1","object":"chat.completion.chunk","created":1700000000,"model":"grok-4",)"
                     R"("choices":[{"index":0,"delta":{"role":"assistant","content":"Hi","tool_calls":[{"index":0,)"
                     R"("id":"call_1","type":"function","function":{"name":"f","arguments":"{\"a\""}}],)"
                     R"("annotations":[{"type":"url_citation","url_citation":{"start_index":0,"end_index":2,)"
                     R"("url":"https://x","title":"X"}}]},"logprobs":{"content":[{"token":"Hi","logprob":-0.5,)"
                     R"("bytes":[72,105],"top_logprobs":[{"token":"Hi","logprob":-0.5}]}]},"finish_reason":null}],)"
                     R"("usage":{"prompt_tokens":3,"completion_tokens":1,"total_tokens":4,)"
                     R"("prompt_tokens_details":{"cached_tokens":0},"completion_tokens_details":{"reasoning_tokens":0}}})")
                     .value();
  const Chunk& chunk = std::get<Chunk>(payload);
  EXPECT_EQ(chunk.created, 1700000000u);
  EXPECT_EQ(chunk.model, "grok-4");
  ASSERT_EQ(chunk.choices.size(), 1u);
  const Delta& delta = *chunk.choices[0].delta;
  EXPECT_EQ(delta.role, ChatRole::Assistant);
  EXPECT_EQ(delta.content, "Hi");
  // The arguments arrive as a piece of JSON cut off in the middle, so they must stay raw text and
  // not be parsed per chunk.
  EXPECT_EQ(delta.tool_calls->at(0).function.arguments, "{\"a\"");
  EXPECT_EQ(delta.annotations->at(0).url_citation.title, "X");
  EXPECT_EQ(chunk.choices[0].logprobs->content->at(0).top_logprobs.at(0).logprob, -0.5);
  EXPECT_EQ(chunk.usage->total_tokens, 4u);
  // Written and read again, the chunk is the same.
  EXPECT_EQ(deserialize_chat_completions_stream(xjson::to_json(payload)).value(), payload);
}

TEST(ChatCompletionsChunk, EdgeCases) {
  // An empty choices array is enough to make a chunk; id, object, created and model may all be
  // absent.
  auto usage_only = deserialize_chat_completions_stream(
      R"({"choices":[],"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3}})");
  EXPECT_TRUE(std::get<Chunk>(usage_only.value()).choices.empty());

  // A later piece of a tool call carries only its index and function, so id, type and name must
  // stay unset instead of becoming empty strings.
  auto continuation = deserialize_chat_completions_stream(
                          R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":1,"function":{"arguments":"}"}}]}}]})")
                          .value();
  const DeltaToolCall& call = std::get<Chunk>(continuation).choices[0].delta->tool_calls->at(0);
  EXPECT_FALSE(call.id.has_value());
  EXPECT_FALSE(call.type.has_value());
  EXPECT_FALSE(call.function.name.has_value());

  // An unknown member is skipped and leaves a delta that is present but equal to a default one,
  // while null leaves no delta at all. The finish reason is free text, so "odd" is kept.
  auto empty_delta = deserialize_chat_completions_stream(R"({"choices":[{"index":0,"delta":{"x":1},"finish_reason":"odd"},{"index":1,"delta":null}]})").value();
  EXPECT_EQ(std::get<Chunk>(empty_delta).choices[0].delta, Delta {});
  EXPECT_EQ(std::get<Chunk>(empty_delta).choices[0].finish_reason, "odd");
  EXPECT_FALSE(std::get<Chunk>(empty_delta).choices[1].delta.has_value());

  auto other_annotation = deserialize_chat_completions_stream(
      R"({"choices":[{"index":0,"delta":{"annotations":[{"type":"file","url_citation":{"start_index":1,"end_index":2,"url":"u","title":"t"}}]}}]})");
  EXPECT_TRUE(other_annotation.ok());

  auto err = deserialize_chat_completions_stream(R"({"error":{"message":"rate limited","code":429}})").value();
  EXPECT_EQ(std::get<ErrorBody>(err).error.message, "rate limited");
  // Both: read as a chunk.
  EXPECT_EQ(deserialize_chat_completions_stream(R"({"choices":[],"error":{"message":"x"}})").value().index(), 0u);

  // The first entry lacks choices, which a chunk can't do without. Numbers are judged by how they
  // are written: 1.7e9 is whole but still refused for created.
  for (const char* bad : {
           R"({"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3}})",
           R"({"choices":[{"index":0,"delta":{"tool_calls":[{"index":0}]}}]})",
           R"({"choices":[{"index":0,"delta":{"role":"Assistant"}}]})",
           R"({"choices":[{"index":-1}]})",
           R"({"choices":[{"index":0.5}]})",
           R"({"created":-5,"choices":[]})",
           R"({"created":1.7e9,"choices":[]})",
           R"({"choices":[{"index":0,"logprobs":{"content":[{"token":"a","logprob":"x","top_logprobs":[]}]}}]})",
           R"([{"choices":[]}])",
           R"({"error":{"code":1}})",
       })
    EXPECT_EQ(read_error(bad), no_match) << bad;
  // The object takes columns 1 to 14 and the space column 15, so the stray x is at 16. Syntax
  // errors like this keep their own text and position.
  EXPECT_EQ(read_error(R"({"choices":[]} x)"), "trailing characters at line 1 column 16");
  EXPECT_EQ(read_error("{"), "EOF while parsing an object at line 1 column 1");
}

}  // namespace
}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
