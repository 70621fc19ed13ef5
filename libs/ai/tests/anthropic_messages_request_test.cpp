#include <gtest/gtest.h>

#include "ai/provider/anthropic/language_model/messages_stream.h"
#include "ai/provider/anthropic/language_model/xrequest.h"
#include "stream_test_support.h"
#include "xlog/xlog.h"

namespace ai::provider::anthropic::language_model {
namespace {

using stream_test::run;

ThreadSettings settings_of(std::string_view model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

const std::vector<ContextMessage> kHi = { ContextMessage::user(ai::Content(xstd::SharedString("Hi"))) };

std::string body_of(const ThreadSettings& settings, const std::vector<ContextMessage>& context = kHi) {
  return to_json_body(messages_request(settings, context));
}

constexpr const char* kHiMessages = R"("messages":[{"role":"user","content":"Hi"}])";

TEST(AnthropicMessagesRequest, AThreadWithoutSettings) {
  EXPECT_EQ(body_of(settings_of("claude-3-haiku-20240307")),
            std::string(R"({"model":"claude-3-haiku-20240307",)") + kHiMessages + R"(,"max_tokens":4096,"stream":true})");
}

TEST(AnthropicMessagesRequest, OutputLimitAndThinking) {
  using Level = ReasoningEffortLevel;
  struct Case {
    const char* model;
    std::optional<std::int64_t> limit;
    std::optional<Level> level;
    const char* tail;  // what follows "messages"
  };
  const Case cases[] = {
    { "claude-sonnet-4-5", 100000, std::nullopt, R"("max_tokens":64000,"stream":true})" },
    { "claude-sonnet-4-5", 1000, std::nullopt, R"("max_tokens":1000,"stream":true})" },
    // A limit of 0 or less is no limit: the model's own (max_tokens must be at least 1).
    { "claude-sonnet-4-5", 0, std::nullopt, R"("max_tokens":64000,"stream":true})" },
    { "claude-3-haiku-20240307", -5, std::nullopt, R"("max_tokens":4096,"stream":true})" },
    { "claude-opus-4-1", 4000, Level::Three,
      R"("max_tokens":8001,"stream":true,"thinking":{"type":"enabled","budget_tokens":8000}})" },
    { "claude-opus-4-1", std::nullopt, Level::Three,
      R"("max_tokens":32000,"stream":true,"thinking":{"type":"enabled","budget_tokens":8000}})" },
    { "claude-3-haiku-20240307", std::nullopt, Level::One,
      R"("max_tokens":4096,"stream":true,"thinking":{"type":"enabled","budget_tokens":2000}})" },
    { "claude-3-haiku-20240307", std::nullopt, Level::Two,
      R"("max_tokens":5001,"stream":true,"thinking":{"type":"enabled","budget_tokens":5000}})" },
    // Adaptive thinking has no budget, so the limit is not raised.
    { "claude-sonnet-4-5-20250929", 1000, Level::Three, R"("max_tokens":1000,"stream":true,"thinking":{"type":"adaptive"}})" },
    { "claude-haiku-4-5", std::nullopt, Level::One, R"("max_tokens":64000,"stream":true,"thinking":{"type":"adaptive"}})" },
    { "claude-opus-4-6", std::nullopt, Level::Two, R"("max_tokens":128000,"stream":true,"thinking":{"type":"adaptive"}})" },
  };
  for (const Case& c : cases) {
    ThreadSettings s = settings_of(c.model);
    s.max_output_tokens = c.limit;
    s.reasoning_effort = c.level;
    EXPECT_EQ(body_of(s), std::string(R"({"model":")") + c.model + "\"," + kHiMessages + "," + c.tail) << c.model;
  }
}

TEST(AnthropicMessagesRequest, DefaultLimitsByExactModelId) {
  struct Case {
    const char* model;
    std::int64_t tokens;
  };
  const Case cases[] = {
    { "claude-opus-4-6", 128000 },        { "claude-sonnet-4-6", 128000 },
    { "claude-opus-4-5-20251101", 64000 }, { "claude-haiku-4-5-20251001", 64000 },
    { "claude-opus-4-1-20250805", 32000 }, { "claude-opus-4-20250514", 32000 },
    { "claude-opus-4-0", 32000 },          { "claude-sonnet-4-20250514", 64000 },
    { "claude-sonnet-4-0", 64000 },        { "claude-sonnet-4-6-20260101", 4096 },
    { "Claude-Opus-4-6", 4096 },           { "", 4096 },
  };
  for (const Case& c : cases) EXPECT_EQ(default_max_tokens(c.model), c.tokens) << c.model;
}

TEST(AnthropicMessagesRequest, SamplingSettingsAreClampedNotRescaled) {
  ThreadSettings s = settings_of("claude-3-haiku-20240307");
  s.temperature = 0.7;
  s.top_p = 0.9;
  s.top_k = 40;
  s.system_prompt = xstd::SharedString("You are terse.");
  EXPECT_EQ(body_of(s), std::string(R"({"model":"claude-3-haiku-20240307",)") + kHiMessages +
                            R"(,"max_tokens":4096,"stream":true,"system":"You are terse.","temperature":0.7,"top_p":0.9,"top_k":40})");

  s = settings_of("m");
  s.temperature = 1.3;
  s.top_p = -0.5;
  s.top_k = -4;
  EXPECT_EQ(body_of(s), std::string(R"({"model":"m",)") + kHiMessages +
                            R"(,"max_tokens":4096,"stream":true,"temperature":1.0,"top_p":0.0,"top_k":0})");
  s.top_k = 0;
  EXPECT_NE(body_of(s).find(R"("top_k":0})"), std::string::npos);
  s.top_k = 1;
  EXPECT_NE(body_of(s).find(R"("top_k":1})"), std::string::npos);
}

TEST(AnthropicMessagesRequest, MessagesKeepTextAndImagesAndDropEmptyOnes) {
  const std::string png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk";
  std::vector<ai::Part> parts = {
    ai::Part::text("Look at this"),
    ai::FilePart { ai::File { "/d/a.pdf", std::nullopt, ai::FileType::Pdf } },
    ai::LinkPart { ai::Link { "https://example.org", "page text" } },
    ai::RemoteFilePart { ai::RemoteFile { "https://example.org/a.png" } },
    ai::Base64FilePart { ai::Base64File { xstd::SharedString(png) } },
    ai::BytesFilePart { ai::BytesFile { { 1, 2, 3 } } },
  };
  std::vector<ContextMessage> context = {
    ContextMessage::user(ai::Content(std::move(parts))),
    ContextMessage::assistant(ai::Content(xstd::SharedString(""))),
    ContextMessage::user(ai::Content(std::vector<ai::Part> {
        ai::LinkPart { ai::Link { "https://example.org", "only a link" } } })),
    ContextMessage::assistant(ai::Content(xstd::SharedString("A chart."))),
    ContextMessage::user(ai::Content(std::vector<ai::Part> { ai::Part::text("") })),
  };
  EXPECT_EQ(body_of(settings_of("m"), context),
            R"({"model":"m","messages":[{"role":"user","content":[{"type":"text","text":"Look at this"},)"
            R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":")" + png + R"("}}]},)"
            R"({"role":"assistant","content":"A chart."},)"
            R"({"role":"user","content":[{"type":"text","text":""}]}],"max_tokens":4096,"stream":true})");
}

TEST(AnthropicMessagesRequest, ImageMediaTypeFromTheData) {
  struct Case {
    const char* base64;
    const char* media_type;
  };
  const Case cases[] = {
    { "iVBORw0KGgo=", "image/png" },
    { "/9j/4AAQSkZJRgABAQ", "image/jpeg" },
    { "R0lGODlhAQABAIAAAP", "image/gif" },
    { "UklGRiQAAABXRUJQVlA4", "image/webp" },
    { "UklGRiQAAABXQVZFZm10", "image/png" },  // a RIFF file that is no WebP
    { "", "image/png" },
    { "not base64 at all!", "image/png" },
  };
  for (const Case& c : cases) EXPECT_EQ(image_media_type(c.base64), c.media_type) << c.base64;
}

Provider anthropic_provider(std::optional<xstd::SharedString> key) {
  AnthropicProvider record;
  record.id = "anthropic";
  record.name = "Anthropic";
  record.api_url = "http://127.0.0.1:9";
  record.api_key = std::move(key);
  return Provider::make<ProviderKind::Anthropic>(std::move(record));
}

TEST(AnthropicMessagesRequest, TheHttpRequest) {
  xlog::ScopedCapture capture;
  auto request = messages_http_request(anthropic_provider(xstd::SharedString("sk-ant-api03-secret")),
                                       settings_of("claude-3-haiku-20240307"), kHi);
  ASSERT_TRUE(request.ok()) << request.error().display_chain();
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->uri.text(), "http://127.0.0.1:9/v1/messages");
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& [name, value] : request->headers) headers.emplace_back(name, value.bytes());
  EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>> {
                         { "Content-Type", "application/json" },
                         { "anthropic-version", "2023-06-01" },
                         { "x-api-key", "sk-ant-api03-secret" } }));
  EXPECT_TRUE(request->headers.get("x-api-key")->is_sensitive());
  EXPECT_EQ(run(request->body.read_to_string(http_client::kJsonAnswerBytes)).value(), body_of(settings_of("claude-3-haiku-20240307")));
  EXPECT_TRUE(capture.contains(kRequestTarget, "request_body={\"model\":\"claude-3-haiku-20240307\""));
  EXPECT_TRUE(capture.contains("ai::provider::anthropic::provider", "request=Request { model: \"claude-3-haiku-20240307\""));
  for (const xlog::Record& record : capture.records()) EXPECT_EQ(record.message.find("sk-ant"), std::string::npos);
}

TEST(AnthropicMessagesRequest, FailsBeforeSending) {
  xlog::ScopedCapture capture;
  auto missing = messages_http_request(anthropic_provider(std::nullopt), settings_of("m"), kHi);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "provide your Anthropic API key in the settings to continue");
  // The key is looked at once the request is built and logged; no body is written.
  EXPECT_TRUE(capture.contains("ai::provider::anthropic::provider", "request=Request { model: \"m\""));
  EXPECT_FALSE(capture.contains(kRequestTarget, "request_body="));

  open_ai::OpenAIProvider record;
  record.id = "open-ai";
  record.name = "OpenAI";
  record.api_key = xstd::SharedString("sk-x");
  auto other = messages_http_request(Provider::make<ProviderKind::OpenAI>(std::move(record)), settings_of("m"), kHi);
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().display(), "OpenAI does not support stream language request");
}

}  // namespace
}  // namespace ai::provider::anthropic::language_model
