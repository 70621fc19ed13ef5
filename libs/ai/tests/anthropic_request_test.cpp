/*
 * Pins the exact JSON text written for a request and the values nested in it. Whole requests go
 * through to_json_body, while single parts, messages and thinking settings go through
 * xjson::to_json. Comparing text rather than parsed values also fixes key order, escaping and
 * whether an unset field is left out. The request tests start from one small shared request and
 * set further fields on it, so a changed body can be traced to those fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/provider/anthropic/language_model/request.h"

namespace ai::provider::anthropic::language_model {
namespace {

// Returned by value, so a test can alter its request without touching another's. The fields not
// set here must stay out of the body.
Request minimal() {
  Request request;
  request.model = "claude-3-haiku-20240307";
  request.messages.push_back(Message { Role::User, MessageContent(xstd::SharedString("Hi")) });
  request.max_tokens = 4096;
  request.stream = true;
  return request;
}

// Unset optional fields leave no key at all, not even a null. Content held as a single string is
// written as a bare JSON string, not as an array with one text part.
TEST(AnthropicRequest, MinimalBody) {
  EXPECT_EQ(to_json_body(minimal()),
            R"({"model":"claude-3-haiku-20240307","messages":[{"role":"user","content":"Hi"}],"max_tokens":4096,"stream":true})");
}

TEST(AnthropicRequest, EveryTopLevelFieldInOrder) {
  Request request = minimal();
  request.messages.push_back(Message { Role::Assistant, MessageContent(xstd::SharedString("Hello")) });
  request.thinking = Thinking(ThinkingEnabled { 8000 });
  request.system = xstd::SharedString("Be brief.");
  request.temperature = 0.7;
  // A whole double keeps its fraction and is written as 1.0, not 1.
  request.top_p = 1.0;
  // Zero counts as set: the key is left out for an empty optional, not for a zero value.
  request.top_k = 0;
  // The second entry holds two real newlines, while the raw string below expects a backslash and
  // an n for each, so this also covers escaping inside arrays.
  request.stop_sequences = std::vector<xstd::SharedString> { "END", "\n\nHuman:" };
  request.speed = Speed::Fast;
  request.output_config = OutputConfig { Effort::Max };
  EXPECT_EQ(to_json_body(request),
            R"({"model":"claude-3-haiku-20240307","messages":[{"role":"user","content":"Hi"},)"
            R"({"role":"assistant","content":"Hello"}],"max_tokens":4096,"stream":true,)"
            R"("thinking":{"type":"enabled","budget_tokens":8000},"system":"Be brief.","temperature":0.7,"top_p":1.0,)"
            R"("top_k":0,"stop_sequences":["END","\n\nHuman:"],"speed":"fast","output_config":{"effort":"max"}})");
}

// An enabled form without a budget drops the key. The largest 32-bit budget must come out as
// 4294967295, which a detour through a signed 32-bit integer would turn negative.
TEST(AnthropicRequest, ThinkingForms) {
  struct Case {
    Thinking thinking;
    const char* json;
  };
  const Case cases[] = {
    { ThinkingEnabled { std::nullopt }, R"({"type":"enabled"})" },
    { ThinkingEnabled { 2000 }, R"({"type":"enabled","budget_tokens":2000})" },
    { ThinkingEnabled { std::numeric_limits<std::uint32_t>::max() }, R"({"type":"enabled","budget_tokens":4294967295})" },
    { ThinkingAdaptive {}, R"({"type":"adaptive"})" },
    { ThinkingDisabled {}, R"({"type":"disabled"})" },
  };
  for (const Case& c : cases) EXPECT_EQ(xjson::to_json(c.thinking), c.json);
}

// An output_config that is set but has no effort is written as {}, which differs from an unset
// one, whose key is missing as in MinimalBody.
TEST(AnthropicRequest, OutputConfigWithoutEffortIsEmptyAndSpeedStandard) {
  Request request = minimal();
  request.speed = Speed::Standard;
  request.output_config = OutputConfig {};
  EXPECT_EQ(to_json_body(request),
            R"({"model":"claude-3-haiku-20240307","messages":[{"role":"user","content":"Hi"}],"max_tokens":4096,)"
            R"("stream":true,"speed":"standard","output_config":{}})");
}

TEST(AnthropicRequest, NumbersInShortestFormAndNullWhenNotFinite) {
  Request request = minimal();
  // The sum is not the double nearest to 0.3. It takes all 17 digits of 0.30000000000000004 to
  // read back as the same value, so a writer that rounds to fewer fails here.
  request.temperature = 0.1 + 0.2;
  // JSON has no NaN. The field is set, so its key stays and the value becomes null.
  request.top_p = std::numeric_limits<double>::quiet_NaN();
  request.top_k = -3;
  std::string body = to_json_body(request);
  // Only the tail of the body is searched. The closing brace in the searched text makes top_k the
  // last key.
  EXPECT_NE(body.find(R"("temperature":0.30000000000000004,"top_p":null,"top_k":-3})"), std::string::npos) << body;
}

// Each row pairs a part with its full text. An unset cache_control is left out, and a default one
// writes its type without a ttl. An empty media_type is still written, because it is a plain
// string and not an optional. Tool input keeps its keys in the order parsed, b before a. Tool
// result content is either a bare string or an array of typed parts.
TEST(AnthropicRequest, PartsAndCacheControl) {
  struct Case {
    Part part;
    const char* json;
  };
  const Case cases[] = {
    { TextPart { "see", std::nullopt }, R"({"type":"text","text":"see"})" },
    { TextPart { "see", CacheControl {} }, R"({"type":"text","text":"see","cache_control":{"type":"ephemeral"}})" },
    { TextPart { "see", CacheControl { CacheControlType::Ephemeral, CacheTtl::FiveMinutes } },
      R"({"type":"text","text":"see","cache_control":{"type":"ephemeral","ttl":"5m"}})" },
    { TextPart { "see", CacheControl { CacheControlType::Ephemeral, CacheTtl::OneHour } },
      R"({"type":"text","text":"see","cache_control":{"type":"ephemeral","ttl":"1h"}})" },
    { ThinkingPart { "Let me think", "EqQBCgIYAh" },
      R"({"type":"thinking","thinking":"Let me think","signature":"EqQBCgIYAh"})" },
    { RedactedThinkingPart { "EmwKAhgB" }, R"({"type":"redacted_thinking","data":"EmwKAhgB"})" },
    { ImagePart { Base64Source { "", "iVBORw0KGgo=" }, std::nullopt },
      R"({"type":"image","source":{"type":"base64","media_type":"","data":"iVBORw0KGgo="}})" },
    { ImagePart { UrlSource { "https://example.org/a.png" }, CacheControl {} },
      R"({"type":"image","source":{"type":"url","url":"https://example.org/a.png"},"cache_control":{"type":"ephemeral"}})" },
    { DocumentPart { TextSource { "text/plain", "Grass is green." }, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
      R"({"type":"document","source":{"type":"text","media_type":"text/plain","data":"Grass is green."}})" },
    { DocumentPart { Base64Source { "application/pdf", "JVBERi0=" }, xstd::SharedString("Report"), xstd::SharedString("Q3 figures"), Citations { true },
                     CacheControl { CacheControlType::Ephemeral, CacheTtl::OneHour } },
      R"({"type":"document","source":{"type":"base64","media_type":"application/pdf","data":"JVBERi0="},)"
      R"("title":"Report","context":"Q3 figures","citations":{"enabled":true},"cache_control":{"type":"ephemeral","ttl":"1h"}})" },
    { ToolUsePart { "toolu_01", "get_weather", xjson::parse(R"({"b":1,"a":"x"})").value(), std::nullopt },
      R"({"type":"tool_use","id":"toolu_01","name":"get_weather","input":{"b":1,"a":"x"}})" },
    { ToolResultPartBlock { "toolu_01", std::nullopt, ToolResultContent(xstd::SharedString("15 degrees")), std::nullopt },
      R"({"type":"tool_result","tool_use_id":"toolu_01","content":"15 degrees"})" },
    { ToolResultPartBlock { "toolu_02", true,
                            ToolResultContent(std::vector<ToolResultPart> {
                                TextResultPart { "failed" }, ImageResultPart { Base64Source { "image/png", "AA==" } },
                                DocumentResultPart { UrlSource { "https://example.org/d.pdf" } },
                                ToolReferencePart { "search" } }),
                            CacheControl {} },
      R"({"type":"tool_result","tool_use_id":"toolu_02","is_error":true,"content":[{"type":"text","text":"failed"},)"
      R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"AA=="}},)"
      R"({"type":"document","source":{"type":"url","url":"https://example.org/d.pdf"}},)"
      R"({"type":"tool_reference","tool_name":"search"}],"cache_control":{"type":"ephemeral"}})" },
  };
  for (const Case& c : cases) EXPECT_EQ(xjson::to_json(c.part), c.json);
}

TEST(AnthropicRequest, MessageWithPartsAndEscapedText) {
  // The newline, the quotes and the control byte 0x01 must be escaped, while the three UTF-8 bytes
  // of the dash pass through unchanged.
  Message message { Role::User, MessageContent(std::vector<Part> {
                                     TextPart { "Line 1\n\"quoted\" \xe2\x80\x94 \x01", std::nullopt },
                                     ImagePart { Base64Source { "", "AAAA" }, std::nullopt } }) };
  // An ordinary literal is used because a raw string would keep \xe2 as four characters instead of
  // one byte. The backslashes that belong to the JSON are therefore doubled.
  EXPECT_EQ(xjson::to_json(message),
            "{\"role\":\"user\",\"content\":[{\"type\":\"text\",\"text\":\"Line 1\\n\\\"quoted\\\" \xe2\x80\x94 \\u0001\"},"
            "{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"media_type\":\"\",\"data\":\"AAAA\"}}]}");
}

}  // namespace
}  // namespace ai::provider::anthropic::language_model
