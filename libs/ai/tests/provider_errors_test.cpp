#include <gtest/gtest.h>

#include "ai/provider/anthropic/language_model/response/response_error.h"
#include "ai/provider/anthropic/language_model/response/wire_enums.h"
#include "ai/provider/ollama/chat_response.h"
#include "ai/provider/open_ai/language_model/responses_api/error.h"

namespace {

template <class T>
std::string read_error(std::string_view text) {
  auto r = xjson::from_str<T>(text);
  return r.ok() ? "ok" : r.error().display();
}

TEST(AnthropicResponseError, Reads) {
  using ai::provider::anthropic::language_model::response::ResponseError;
  auto e = xjson::from_str<ResponseError>(R"({"error":{"type":"overloaded_error","message":"Overloaded"}})").value();
  EXPECT_EQ(e.error.type, "overloaded_error");
  EXPECT_EQ(e.error.message, "Overloaded");
  EXPECT_FALSE(e.request_id.has_value());
  EXPECT_EQ(read_error<ResponseError>(R"({"request_id":"r"})"), "missing field `error` at line 1 column 18");
  EXPECT_EQ(read_error<ResponseError>(R"({"error":{"message":"m"}})"), "missing field `type` at line 1 column 24");
  EXPECT_EQ(read_error<ResponseError>(R"({"error":"m"})"), "invalid type: string \"m\", expected struct Error at line 1 column 12");
  EXPECT_EQ(read_error<ResponseError>("[]"), "invalid length 0, expected struct ResponseError with 2 elements at line 1 column 2");
}

TEST(OpenAiStreamError, Reads) {
  using ai::provider::open_ai::language_model::responses_api::Error;
  auto e = xjson::from_str<Error>(R"({"code":"server_error","message":"m","param":null})").value();
  EXPECT_FALSE(e.param.has_value());
  EXPECT_FALSE(e.sequence_number.has_value());
  EXPECT_FALSE(e.error_type.has_value());
  // The code may be null or absent.
  EXPECT_FALSE(xjson::from_str<Error>(R"({"message":"m"})").value().code.has_value());
  EXPECT_FALSE(xjson::from_str<Error>(R"({"code":null,"message":"m"})").value().code.has_value());
  EXPECT_EQ(read_error<Error>(R"({"code":"c"})"), "missing field `message` at line 1 column 12");
  EXPECT_EQ(read_error<Error>(R"({"code":5,"message":"m"})"), "invalid type: integer `5`, expected a string at line 1 column 9");
  EXPECT_EQ(read_error<Error>(R"({"code":"c","message":"m","sequence_number":9223372036854775808})"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 63");
  EXPECT_EQ(xjson::from_str<Error>(R"({"code":"c","message":"m","type":"t","sequence_number":-3})").value().error_type, "t");
}

TEST(OllamaChatResponse, ReadsTheRecordsOfAStream) {
  using ai::provider::ollama::ChatResponse;
  using ai::provider::ollama::read_chat_response;
  auto first = read_chat_response(
      R"({"model":"qwen3","created_at":"2025-06-01T10:00:00Z","message":{"role":"assistant","content":"","thinking":"Hm"},"done":false})");
  ASSERT_TRUE(first.ok()) << first.error().display();
  EXPECT_EQ(first->message->thinking, "Hm");
  EXPECT_EQ(first->message->content, "");
  EXPECT_FALSE(first->eval_count.has_value());
  // The last record with every count; unknown members (tool calls, images) are skipped.
  auto last = read_chat_response(
      R"({"model":"qwen3","created_at":"t","message":{"role":"assistant","content":"!","images":null,"tool_calls":[{"x":1}]},)"
      R"("done_reason":"stop","done":true,"total_duration":10,"load_duration":1,"prompt_eval_count":2,"prompt_eval_duration":3,)"
      R"("eval_count":4,"eval_duration":5})");
  ASSERT_TRUE(last.ok()) << last.error().display();
  EXPECT_TRUE(last->done);
  EXPECT_EQ(last->done_reason, "stop");
  EXPECT_EQ(last->prompt_eval_count, 2u);
  EXPECT_EQ(last->eval_duration, 5u);
  // An older server's last record has no message; a message may leave its content out.
  EXPECT_FALSE(read_chat_response(R"({"model":"m","created_at":"t","done":true})")->message.has_value());
  EXPECT_EQ(read_chat_response(R"({"model":"m","created_at":"t","message":{"role":"assistant"},"done":false})")->message->content, "");
  EXPECT_EQ(read_error<ChatResponse>(R"({"model":"m","message":{"content":"r"},"done":true})"),
            "missing field `created_at` at line 1 column 51");
  EXPECT_EQ(read_error<ChatResponse>(R"({"model":"m","created_at":"t","done":true,"eval_count":-1})"),
            "invalid value: integer `-1`, expected u64 at line 1 column 57");
}

TEST(AnthropicEnums, ReadExactly) {
  using ai::provider::anthropic::language_model::response::StopReason;
  EXPECT_EQ(xjson::from_str<StopReason>(R"("model_context_window_exceeded")").value(), StopReason::ModelContextWindowExceeded);
  EXPECT_EQ(read_error<StopReason>(R"("End_turn")"),
            "unknown variant `End_turn`, expected one of `end_turn`, `stop_sequence`, `tool_use`, `max_tokens`, "
            "`pause_turn`, `refusal`, `compaction`, `model_context_window_exceeded` at line 1 column 10");
  EXPECT_EQ(xjson::to_json(StopReason::PauseTurn), "\"pause_turn\"");
}

}  // namespace
