// The Ollama generation request: whole bodies byte for byte and its URL.
#include <gtest/gtest.h>

#include "ai/provider/ollama/generate_stream.h"
#include "ai/provider/ollama/generation_request.h"
#include "stream_test_support.h"

namespace ai::provider::ollama {
namespace {

ThreadSettings settings_of(std::string_view model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

ContextMessage user(const char* text) { return ContextMessage::user(Content(xstd::SharedString(std::string(text)))); }

TEST(OllamaRequest, WholeBodies) {
  ThreadSettings sampled = settings_of("llama3.2");
  sampled.temperature = 0.7;
  sampled.top_p = 0.9;
  sampled.top_k = 40;
  sampled.frequency_penalty = 0.5;
  sampled.presence_penalty = 0.25;
  sampled.max_output_tokens = 100;
  sampled.system_prompt = xstd::SharedString("never sent");
  sampled.reasoning_effort = ReasoningEffortLevel::Two;
  ThreadSettings wide_k = settings_of("m");
  wide_k.top_k = (std::int64_t { 1 } << 32) + 7;
  struct Case {
    const char* name;
    ThreadSettings settings;
    std::vector<ContextMessage> context;
    const char* body;
  };
  const Case cases[] = {
      { "only the last message", settings_of("qwen3:8b"), { user("one"), ContextMessage::assistant(Content(xstd::SharedString("two"))), user("three") },
        R"({"stream":true,"model":"qwen3:8b","prompt":"three","images":[],"options":{},"think":null})" },
      { "text parts joined, images left out", settings_of("qwen3:8b"),
        { ContextMessage::assistant(Content(std::vector<Part> { Part::text("A"), Base64FilePart { Base64File { "iVBORw0" } }, Part::text("B") })) },
        R"({"stream":true,"model":"qwen3:8b","prompt":"A\n\nB","images":[],"options":{},"think":null})" },
      { "no text part", settings_of("m"), { ContextMessage::user(Content(std::vector<Part> { LinkPart { Link { "https://a.b", "x" } } })) },
        R"({"stream":true,"model":"m","prompt":"","images":[],"options":{},"think":null})" },
      { "no messages", settings_of("m"), {}, R"({"stream":true,"model":"m","prompt":"","images":[],"options":{},"think":null})" },
      { "sampling in single precision, the rest not sent", sampled, { user("Hi") },
        R"({"stream":true,"model":"llama3.2","prompt":"Hi","images":[],"options":{"repeat_penalty":0.5,"temperature":0.7,"top_k":40,"top_p":0.9},"think":null})" },
      { "top-k keeps its low 32 bits", wide_k, { user("Hi") },
        R"({"stream":true,"model":"m","prompt":"Hi","images":[],"options":{"top_k":7},"think":null})" },
  };
  for (const Case& c : cases) EXPECT_EQ(to_json_body(generation_request(c.settings, c.context)), c.body) << c.name;
}

TEST(OllamaRequest, UrlAndHeaders) {
  EXPECT_EQ(generate_url("http://localhost:11434"), "http://localhost:11434/api/generate");
  EXPECT_EQ(generate_url("http://localhost:11434/"), "http://localhost:11434/api/generate");
  EXPECT_EQ(generate_url("http://host:1/ollama/"), "http://host:1/ollama/api/generate");
  Provider::Record<ProviderKind::Ollama> record;
  record.id = "ollama";
  record.name = "Ollama";
  record.api_url = "http://127.0.0.1:11434";
  record.api_key = xstd::SharedString("stored-but-unused");
  auto request = generation_http_request(Provider::make<ProviderKind::Ollama>(std::move(record)), settings_of("m"), {});
  ASSERT_TRUE(request.ok()) << request.error().display_chain();
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->uri.text(), "http://127.0.0.1:11434/api/generate");
  ASSERT_EQ(request->headers.size(), 1u);
  EXPECT_EQ(request->headers.get("Content-Type")->bytes(), "application/json");
}

}  // namespace
}  // namespace ai::provider::ollama
