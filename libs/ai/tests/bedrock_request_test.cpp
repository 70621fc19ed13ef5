/*
 * Follows one chat request from thread settings and context messages to the HTTP POST that carries
 * it. The build helper turns settings and messages into a Request, which is then compared as JSON
 * text, read field by field, or handed to converse_http_request together with a base URL and a
 * key. The expected JSON is compared as one exact string, so key order and left-out keys count as
 * much as values. Message blocks and path encoding are also tested on their own, without a thread
 * behind them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/provider/amazon_bedrock/language_model/request.h"
#include "ai/provider/amazon_bedrock/language_model/xrequest.h"
#include "xlog/xlog.h"

namespace ai::provider::amazon_bedrock::language_model {
namespace {

ContextMessage user(ai::Content content) { return ContextMessage::user(std::move(content)); }
ContextMessage assistant(ai::Content content) { return ContextMessage::assistant(std::move(content)); }
// The empty default context suits tests that look only at settings, since a request can be built
// with no messages at all.
Request build(ThreadSettings settings, std::vector<ContextMessage> context = {}) { return build_request(settings, context); }
ai::Content text(const char* t) { return ai::Content(xstd::SharedString::from_static(t)); }
// A message whose one part is a file and which has no text part, used to see what becomes of a
// message when nothing in it can be sent as text.
ai::Content image_only() { return std::vector<ai::Part> { ai::Base64FilePart { ai::Base64File { "iVBO" } } }; }

// Settings that do not reach the body are set on purpose: top_k, presence_penalty and
// reasoning_effort leave no trace in the expected JSON. top_p goes in as 1.5 and comes out as 1.0,
// and with no output limit set maxTokens is the model's 4096.
TEST(BedrockRequest, WritesAThreadAsAWholeBody) {
  ThreadSettings settings;
  settings.model_id = "anthropic.claude-3-haiku-20240307-v1:0";
  settings.system_prompt = xstd::SharedString("Be brief.");
  settings.temperature = 0.7;
  settings.top_p = 1.5;
  settings.top_k = 40;
  settings.presence_penalty = 0.5;
  settings.reasoning_effort = ReasoningEffortLevel::Three;
  // The image-only message vanishes whole instead of leaving an empty content array. In the last
  // message just the file part is dropped, and "a" and "b" stay two separate text blocks rather
  // than being joined.
  std::vector<ContextMessage> context { user(text("Hi \"there\"")), assistant(text("Hello")), user(image_only()),
                                        user(std::vector<ai::Part> { ai::Part::text("a"),
                                                                     ai::Base64FilePart { ai::Base64File { "x" } },
                                                                     ai::Part::text("b") }) };
  EXPECT_EQ(serialize_request(build(settings, context)),
            R"({"modelId":"anthropic.claude-3-haiku-20240307-v1:0","messages":[)"
            R"({"role":"user","content":[{"text":"Hi \"there\""}]},)"
            R"({"role":"assistant","content":[{"text":"Hello"}]},)"
            R"({"role":"user","content":[{"text":"a"},{"text":"b"}]}],)"
            R"("system":[{"text":"Be brief."}],"inferenceConfig":{"maxTokens":4096,"temperature":0.7,"topP":1.0}})");
}

// Unset options must be absent from the JSON, not written as null or an empty list: there is no
// system, temperature or topP key. The unknown model id still gets a maxTokens of 4096.
TEST(BedrockRequest, BareThreadSendsOnlyMaxTokens) {
  ThreadSettings settings;
  settings.model_id = "some.unknown-model";
  EXPECT_EQ(serialize_request(build(settings, { user(text("x")) })),
            R"({"modelId":"some.unknown-model","messages":[{"role":"user","content":[{"text":"x"}]}],)"
            R"("inferenceConfig":{"maxTokens":4096}})");
}

// The result is the smaller of the model's ceiling and the thread's limit. For the nova-pro id,
// 100000 is cut to 5000 while 1000 is kept as it is. An id that is not listed has a ceiling of
// 4096, so a limit of 5000 gives 4096.
TEST(BedrockRequest, MaxTokensIsTheDefaultOrASmallerThreadLimit) {
  struct Case {
    const char* model;
    std::optional<std::int64_t> limit;
    std::int64_t expected;
  };
  const Case cases[] = {
      { "anthropic.claude-3-haiku-20240307-v1:0", std::nullopt, 4096 },
      { "anthropic.claude-3-haiku-20240307-v1:0", 100, 100 },
      { "us.amazon.nova-pro-v1:0", 100000, 5000 },
      { "us.amazon.nova-pro-v1:0", 1000, 1000 },
      { "anthropic.claude-sonnet-4-5-20250929-v1:0", 100000, 64000 },
      { "anthropic.claude-opus-4-6-v1", std::nullopt, 128000 },
      { "anthropic.claude-opus-4-1-20250805-v1:0", std::nullopt, 32000 },
      { "us.deepseek.r1-v1:0", std::nullopt, 8192 },
      { "meta.llama3-8b-instruct-v1:0", std::nullopt, 4096 },
      { "not-listed", 5000, 4096 },
      // A limit of 0 or less is no limit: the model's own (maxTokens must be at least 1).
      { "not-listed", -5, 4096 },
      { "anthropic.claude-opus-4-1-20250805-v1:0", 0, 32000 },
  };
  for (const Case& c : cases) {
    ThreadSettings settings;
    settings.model_id = xstd::SharedString::from_static(c.model);
    settings.max_output_tokens = c.limit;
    EXPECT_EQ(build(settings).inference_config->max_tokens, c.expected) << c.model;
  }
}

// One value lies above the range and one below it, so both ends are covered: 2.0 falls to 1.0 and
// -0.5 rises to 0.0. Exact comparison works because a clamped value is the bound itself.
TEST(BedrockRequest, ClampsTemperatureAndTopP) {
  ThreadSettings settings;
  settings.model_id = "m";
  settings.temperature = 2.0;
  settings.top_p = -0.5;
  auto config = build(settings).inference_config;
  EXPECT_EQ(config->temperature, 1.0);
  EXPECT_EQ(config->top_p, 0.0);
}

// Serializes a hand-made message, since a thread built from text yields only text blocks. Optional
// members show up only when set: the first document has citations and the second has none, and a
// plain CachePoint writes its type but no ttl. Tool input is written as a nested object, not as
// quoted JSON, and the base64 strings pass through unchanged.
TEST(BedrockRequest, WritesEveryBlockKind) {
  Message message {
      .role = ConversationRole::User,
      .content = {
          ContentBlock::text("t"),
          ImageContent { ImageBlock { ImageFormat::Webp, ImageSource { "QUJD" } } },
          DocumentContent { DocumentBlock { DocumentFormat::Docx, "report", DocumentSource { "UEsD" }, CitationConfig { true } } },
          DocumentContent { DocumentBlock { DocumentFormat::Md, "notes", DocumentSource { "Iw==" }, std::nullopt } },
          ToolUseContent { ToolUseBlock { "tu_1", "search", xjson::parse(R"({"q":"x"})").value() } },
          ToolResultContent { ToolResultBlock { "tu_1", { ContentBlock::text("found"), CachePointContent { CachePoint {} } } } },
          CachePointContent { CachePoint { CachePointType::Default, CacheTtl::OneHour } },
      },
  };
  EXPECT_EQ(xjson::to_json(message),
            R"({"role":"user","content":[{"text":"t"},)"
            R"({"image":{"format":"webp","source":{"bytes":"QUJD"}}},)"
            R"({"document":{"format":"docx","name":"report","source":{"bytes":"UEsD"},"citations":{"enabled":true}}},)"
            R"({"document":{"format":"md","name":"notes","source":{"bytes":"Iw=="}}},)"
            R"({"toolUse":{"toolUseId":"tu_1","name":"search","input":{"q":"x"}}},)"
            R"({"toolResult":{"toolUseId":"tu_1","content":[{"text":"found"},{"cachePoint":{"type":"default"}}]}},)"
            R"({"cachePoint":{"type":"default","ttl":"1h"}}]})");
}

// Letters, digits and "-._~" stay; other bytes become a percent sign and two capital hex digits.
// Encoding works on UTF-8 bytes, so é gives %C3%A9. The slash is encoded too, which keeps an id
// such as an ARN within one path segment.
TEST(BedrockRequest, EncodesThePathSegment) {
  EXPECT_EQ(encode_path_segment("anthropic.claude-3-haiku-20240307-v1:0"), "anthropic.claude-3-haiku-20240307-v1%3A0");
  EXPECT_EQ(encode_path_segment("a-b.c_d~e"), "a-b.c_d~e");
  EXPECT_EQ(encode_path_segment("arn:aws/x y+é"), "arn%3Aaws%2Fx%20y%2B%C3%A9");
  EXPECT_EQ(encode_path_segment(""), "");
}

TEST(BedrockRequest, BuildsThePostWithItsHeaders) {
  // The capture has to exist before converse_http_request runs, because the log records checked
  // below are written during that call.
  xlog::ScopedCapture capture;
  ThreadSettings settings;
  settings.model_id = "us.amazon.nova-pro-v1:0";
  Request request = build(settings, { user(text("hi")) });
  auto http = converse_http_request(request, "http://127.0.0.1:9/bedrock", xstd::SharedString("br-secret-key"));
  ASSERT_TRUE(http.ok()) << http.error().display();
  EXPECT_EQ(http->method, "POST");
  EXPECT_EQ(http->uri.text(), "http://127.0.0.1:9/bedrock/model/us.amazon.nova-pro-v1%3A0/converse-stream");
  // Copying the headers into a vector of pairs makes the comparison cover their order and number
  // as well as their values.
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& [name, value] : http->headers) headers.emplace_back(name, value.bytes());
  EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>> { { "Content-Type", "application/json" },
                                                                          { "Accept", "application/json" },
                                                                          { "Authorization", "Bearer br-secret-key" } }));
  EXPECT_TRUE(http->headers.get("Authorization")->is_sensitive());
  ASSERT_TRUE(http->body.bytes());
  EXPECT_EQ(*http->body.bytes()->bytes, serialize_request(request));
  const char* target = "ai::provider::amazon_bedrock::language_model::xrequest";
  EXPECT_TRUE(capture.contains(target, "request_body={\"modelId\""));
  EXPECT_TRUE(capture.contains(target, "api_url=http://127.0.0.1:9/bedrock/model/"));
  // The key goes into the Authorization header but must not turn up in any captured message, even
  // though the URL and body are logged.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("br-secret-key"), std::string::npos);

  // The stream flag alone picks the last path segment: converse-stream when set, as in the URL
  // above, and converse when cleared.
  request.stream = false;
  EXPECT_EQ(converse_url("http://h", request), "http://h/model/us.amazon.nova-pro-v1%3A0/converse");
}

// A missing key is reported as an error value before any HTTP request is handed back, and the
// exact wording of its message is pinned.
TEST(BedrockRequest, RefusesToBuildWithoutAKey) {
  ThreadSettings settings;
  settings.model_id = "m";
  Request request = build(settings);
  auto http = converse_http_request(request, "http://127.0.0.1:9", std::nullopt);
  ASSERT_FALSE(http.ok());
  EXPECT_EQ(http.error().display(), "provide your Amazon Bedrock API key in the settings to continue");
}

}  // namespace
}  // namespace ai::provider::amazon_bedrock::language_model
