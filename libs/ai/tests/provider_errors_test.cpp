#include <gtest/gtest.h>

#include "ai/provider/anthropic/language_model/response/response_error.h"
#include "ai/provider/anthropic/language_model/response/wire_enums.h"
#include "ai/provider/ollama/generation_response.h"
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

TEST(OllamaGeneration, ReadsRecordsOfAPiece) {
  using ai::provider::ollama::GenerationResponse;
  using ai::provider::ollama::read_generation_responses;
  auto records = read_generation_responses(
      "{\"model\":\"llama3\",\"created_at\":\"2024-01-01T00:00:00Z\",\"response\":\"He\",\"done\":false}\n"
      "{\"model\":\"llama3\",\"created_at\":\"t\",\"response\":\"llo\",\"done\":true,\"context\":[1,-2],"
      "\"total_duration\":10,\"load_duration\":1,\"prompt_eval_count\":2,\"prompt_eval_duration\":3,"
      "\"eval_count\":4,\"eval_duration\":5,\"tool_calls\":[{\"x\":1}]}\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].response, "He");
  EXPECT_FALSE(records[0].eval_count.has_value());
  EXPECT_EQ(records[1].context, (std::vector<std::int32_t> { 1, -2 }));
  EXPECT_EQ(records[1].eval_duration, 5u);
  // A bad record ends the piece.
  auto cut = read_generation_responses(
      "{\"model\":\"m\",\"created_at\":\"t\",\"response\":\"a\",\"done\":false}"
      "{\"model\":\"m\",\"created_at\":\"t\",\"response\":\"b\",\"done\":false,\"eval_count\":-1}"
      "{\"model\":\"m\",\"created_at\":\"t\",\"response\":\"c\",\"done\":false}");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].response, "a");
  EXPECT_TRUE(read_generation_responses("{\"model\":\"m\",\"created_at\":\"t\",\"resp").empty());
  EXPECT_EQ(read_error<GenerationResponse>(R"({"model":"m","response":"r","done":true})"),
            "missing field `created_at` at line 1 column 40");
  EXPECT_EQ(read_error<GenerationResponse>(R"({"model":"m","created_at":"t","response":"r","done":true,"context":[2147483648]})"),
            "invalid value: integer `2147483648`, expected i32 at line 1 column 78");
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
