/*
 * Builds chat-completions requests without sending them and compares method, address, headers and
 * JSON body with exact texts. Most tests make a provider for a kind, add thread settings and a
 * context, and pass them through `build`, which flattens the request into plain strings, or
 * through `failure`, which gives the error text. Two tests skip that path and fill the wire
 * structures directly, to reach members that thread settings do not set. Two body formats are
 * covered: the one shared by xAI, DeepSeek, LM Studio, GitHub Copilot and Vercel, and OpenRouter's
 * own, which differs in member names, defaults and the treatment of empty values. Since whole
 * bodies are compared, the order of members counts as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/provider/chat_completions_stream.h"
#include "ai/provider/deep_seek/models.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/x_ai/models.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/request.h"
#include "ai/provider/open_router/request.h"
#include "stream_test_support.h"
#include "xjson/parse.h"

namespace ai::provider {
namespace chat_completions_request_test {

namespace cc = open_ai::language_model::chat_completions_api;
using stream_test::run;

// No HTTP client is set: the request is built and read back, and nothing connects to the address.
// The key is optional so that a missing key can be told from a present one.
template <ProviderKind K>
Provider make_provider(std::optional<xstd::SharedString> key) {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(provider_kind_name(K)));
  record.api_url = "http://127.0.0.1:9";
  record.api_key = std::move(key);
  return Provider::make<K>(std::move(record));
}

// Turns a kind known only at run time into the matching template instance, which lets the tests
// loop over tables of kinds. A kind without a case of its own becomes an Anthropic provider, so a
// new chat-completions kind needs a case here before its tests mean anything.
Provider provider_of(ProviderKind kind, std::optional<xstd::SharedString> key = xstd::SharedString("sk-secret-key")) {
  switch (kind) {
    case ProviderKind::XAI: return make_provider<ProviderKind::XAI>(key);
    case ProviderKind::DeepSeek: return make_provider<ProviderKind::DeepSeek>(key);
    case ProviderKind::LMStudio: return make_provider<ProviderKind::LMStudio>(key);
    case ProviderKind::GithubCopilot: return make_provider<ProviderKind::GithubCopilot>(key);
    case ProviderKind::Vercel: return make_provider<ProviderKind::Vercel>(key);
    case ProviderKind::OpenRouter: return make_provider<ProviderKind::OpenRouter>(key);
    default: return make_provider<ProviderKind::Anthropic>(key);
  }
}

ThreadSettings settings_of(std::string_view model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

const std::vector<ContextMessage> kHello = { ContextMessage::user(Content(xstd::SharedString("Hi"))) };

// A request reduced to comparable values. The authorization is optional, because a header that is
// absent and one that is empty are different results.
struct Built {
  std::string method;
  std::string url;
  std::string content_type;
  std::optional<std::string> authorization;
  std::string body;
};

// A request that cannot be built is recorded as a test failure, and an empty value is returned so
// that the caller can go on. The fatal ASSERT macros are no choice here, as they need a function
// that returns void.
Built build(const Provider& provider, const ThreadSettings& settings, const std::vector<ContextMessage>& context = kHello) {
  auto request = chat_completions_request(provider, settings, context);
  if (!request) {
    ADD_FAILURE() << request.error().display_chain();
    return {};
  }
  Built out;
  out.method = request->method;
  out.url = request->uri.text();
  if (auto* v = request->headers.get("Content-Type")) out.content_type = v->bytes();
  if (auto* v = request->headers.get("Authorization")) out.authorization = v->bytes();
  // The body is read through its asynchronous interface, with a limit on its size, so the tests
  // see the bytes a client would send.
  out.body = run(request->body.read_to_string(http_client::kJsonAnswerBytes)).value();
  return out;
}

// The word "built" stands for success. It equals none of the expected error texts, so a request
// that is accepted by mistake shows up in the comparison.
std::string failure(const Provider& provider, const ThreadSettings& settings) {
  auto request = chat_completions_request(provider, settings, kHello);
  return request ? "built" : request.error().display_chain();
}

TEST(ChatCompletionsRequest, MinimalBodyPerProvider) {
  struct Case {
    ProviderKind kind;
    const char* model;
    const char* url;
    const char* body;
  };
  // The model id is written as given except for Vercel, where the variant name
  // VZeroOnePointFiveLarge becomes "v0-1.5-lg". OpenRouter has its own path and writes a
  // temperature of 0.0 and a usage member even when the thread sets neither.
  const Case cases[] = {
      { ProviderKind::XAI, "grok-4", "http://127.0.0.1:9/v1/chat/completions",
        R"({"model":"grok-4","messages":[{"role":"user","content":"Hi"}],"stream":true})" },
      { ProviderKind::DeepSeek, "deepseek-reasoner", "http://127.0.0.1:9/v1/chat/completions",
        R"({"model":"deepseek-reasoner","messages":[{"role":"user","content":"Hi"}],"stream":true})" },
      { ProviderKind::LMStudio, "qwen/qwen3-8b", "http://127.0.0.1:9/v1/chat/completions",
        R"({"model":"qwen/qwen3-8b","messages":[{"role":"user","content":"Hi"}],"stream":true})" },
      { ProviderKind::GithubCopilot, "gpt-4o", "http://127.0.0.1:9/v1/chat/completions",
        R"({"model":"gpt-4o","messages":[{"role":"user","content":"Hi"}],"stream":true})" },
      { ProviderKind::Vercel, "VZeroOnePointFiveLarge", "http://127.0.0.1:9/v1/chat/completions",
        R"({"model":"v0-1.5-lg","messages":[{"role":"user","content":"Hi"}],"stream":true})" },
      { ProviderKind::OpenRouter, "anthropic/claude-sonnet-4.5", "http://127.0.0.1:9/api/v1/chat/completions",
        R"({"model":"anthropic/claude-sonnet-4.5","messages":[{"role":"user","content":"Hi"}],"stream":true,"temperature":0.0,"usage":{"include":false}})" },
  };
  for (const Case& c : cases) {
    Built built = build(provider_of(c.kind), settings_of(c.model));
    EXPECT_EQ(built.method, "POST");
    EXPECT_EQ(built.url, c.url);
    EXPECT_EQ(built.content_type, "application/json");
    // The LM Studio provider is given a key here as well, so this checks that the key is left out
    // of the headers, not merely that none was there.
    if (c.kind == ProviderKind::LMStudio)
      EXPECT_FALSE(built.authorization.has_value());
    else
      EXPECT_EQ(built.authorization, "Bearer sk-secret-key");
    EXPECT_EQ(built.body, c.body) << provider_kind_name(c.kind);
  }
  // LM Studio needs no key at all.
  EXPECT_FALSE(build(provider_of(ProviderKind::LMStudio, std::nullopt), settings_of("m")).authorization.has_value());
}

TEST(ChatCompletionsRequest, SettingsAreMapped) {
  ThreadSettings s = settings_of("grok-4");
  s.max_output_tokens = -5;
  s.temperature = 0.35;
  s.presence_penalty = -1.5;
  s.frequency_penalty = 0.25;
  s.top_p = 0.9;
  s.top_k = 40;
  s.reasoning_effort = ReasoningEffortLevel::Two;
  s.system_prompt = xstd::SharedString("Be brief.");
  // Only text and images survive from a list of parts; the PDF and the links are dropped. The last
  // turn has nothing but a link, and it stays in the conversation with an empty content array.
  // OpenRouter's format treats such a turn differently.
  const std::vector<ContextMessage> context = {
      ContextMessage::user(Content(std::vector<Part> { Part::text("Look"), Base64FilePart { Base64File { "iVBORw0" } },
                                                       FilePart { File { "/d/a.pdf", std::nullopt, FileType::Pdf } },
                                                       LinkPart { Link { "https://a.b", "page" } } })),
      ContextMessage::assistant(Content(xstd::SharedString("Seen \"it\"\n"))),
      ContextMessage::user(Content(std::vector<Part> { LinkPart { Link { "https://a.b", "page" } } })),
  };
  // The system prompt first: several local servers' templates refuse it anywhere else.
  const std::string turns =
      R"({"role":"user","content":[{"type":"text","text":"Look"},{"type":"image_url","image_url":{"url":"data:image/png;base64,iVBORw0"}}]},)"
      R"({"role":"assistant","content":"Seen \"it\"\n"},{"role":"user","content":[]}])";
  const std::string messages = R"([{"role":"system","content":"Be brief."},)" + turns;
  EXPECT_EQ(build(provider_of(ProviderKind::XAI), s, context).body,
            R"({"model":"grok-4","messages":)" + messages +
                R"(,"reasoning_effort":"medium","stream":true,"temperature":0.7,)"
                R"("presence_penalty":-2.0,"frequency_penalty":0.5,"top_p":0.9})");
  // A limit of 0 or less is no limit (refused with "Expected a value >= 1"); others go as they are.
  for (auto [limit, sent] : { std::pair<std::int64_t, const char*> { 0, "" }, { -5, "" }, { 1, R"(,"max_completion_tokens":1)" },
                              { 300, R"(,"max_completion_tokens":300)" } }) {
    ThreadSettings limited = settings_of("grok-4");
    limited.max_output_tokens = limit;
    for (ProviderKind kind : { ProviderKind::XAI, ProviderKind::Vercel }) {
      // Each kind accepts only its own names, so the model has to change together with the
      // provider.
      limited.model_id = xstd::SharedString::from_static(kind == ProviderKind::XAI ? "grok-4" : "VZeroOnePointFiveLarge");
      const char* model = kind == ProviderKind::XAI ? "grok-4" : "v0-1.5-lg";
      EXPECT_EQ(build(provider_of(kind), limited).body,
                std::string(R"({"model":")") + model + R"(","messages":[{"role":"user","content":"Hi"}],"stream":true)" + sent + "}")
          << limit;
    }
    limited.model_id = "openai/gpt-4o";
    std::string router_sent = sent;
    // OpenRouter calls the limit "max_tokens". The number 21 is the length of
    // "max_completion_tokens", so only the name is replaced and the value stays: 300 is still 300.
    // The member also sits before the temperature there.
    if (!router_sent.empty()) router_sent.replace(router_sent.find("max_completion_tokens"), 21, "max_tokens");
    EXPECT_EQ(build(provider_of(ProviderKind::OpenRouter), limited).body,
              R"({"model":"openai/gpt-4o","messages":[{"role":"user","content":"Hi"}],"stream":true)" + router_sent +
                  R"(,"temperature":0.0,"usage":{"include":false}})")
        << limit;
  }
  // Vercel drops the reasoning effort; its system prompt comes first too.
  s.model_id = "VZeroOnePointFiveMedium";
  EXPECT_EQ(build(provider_of(ProviderKind::Vercel), s, context).body,
            R"({"model":"v0-1.5-md","messages":)" + messages +
                R"(,"stream":true,"temperature":0.7,"presence_penalty":-2.0,"frequency_penalty":0.5,"top_p":0.9})");

  struct Scale {
    double in;
    const char* temperature;
  };
  // Inputs at and beyond the edges of the range 0 to 2: 1.4 doubles to 2.8 and is held at 2.0,
  // -0.2 is raised to 0.0, and 0.5 and 0.1 are just doubled.
  for (Scale c : { Scale { 1.4, "2.0" }, Scale { -0.2, "0.0" }, Scale { 0.5, "1.0" }, Scale { 0.1, "0.2" } }) {
    ThreadSettings t = settings_of("grok-4");
    t.temperature = c.in;
    // The penalty puts another member after the temperature. The search below includes the comma
    // that follows the number, so that "2.0" cannot match the start of a longer number; without
    // this line the temperature would be last, with no comma.
    t.presence_penalty = c.in;
    EXPECT_NE(build(provider_of(ProviderKind::XAI), t).body.find(std::string("\"temperature\":") + c.temperature + ","), std::string::npos) << c.in;
  }
  ThreadSettings levels = settings_of("grok-4");
  // The middle level, written as "medium", is covered by the full body above.
  for (auto [level, text] : { std::pair { ReasoningEffortLevel::One, "low" }, std::pair { ReasoningEffortLevel::Three, "high" } }) {
    levels.reasoning_effort = level;
    EXPECT_NE(build(provider_of(ProviderKind::XAI), levels).body.find(std::string("\"reasoning_effort\":\"") + text + "\""), std::string::npos);
  }
  ThreadSettings not_finite = settings_of("grok-4");
  // JSON has no form for infinity or NaN. Both are written as null with their names kept, and the
  // clamp does not turn the NaN temperature into one of its limits.
  not_finite.top_p = std::numeric_limits<double>::infinity();
  not_finite.temperature = std::nan("");
  EXPECT_EQ(build(provider_of(ProviderKind::XAI), not_finite).body,
            R"({"model":"grok-4","messages":[{"role":"user","content":"Hi"}],"stream":true,"temperature":null,"top_p":null})");
}

// A Base64 attachment is given with no type beside it, so the type in the data URL has to come
// from how the encoded text begins. The text itself, padding included, is carried over unchanged.
TEST(ChatCompletionsRequest, AttachmentsCarryTheirDetectedType) {
  struct Case {
    const char* base64;
    const char* url;
  };
  const Case cases[] = {
      { "iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo=" },
      { "/9j/4AAQSkZJRg==", "data:image/jpeg;base64,/9j/4AAQSkZJRg==" },
      { "R0lGODlhAQABAA==", "data:image/gif;base64,R0lGODlhAQABAA==" },
      { "UklGRiQAAABXRUJQVlA4", "data:image/webp;base64,UklGRiQAAABXRUJQVlA4" },
  };
  for (const Case& c : cases) {
    const std::vector<ContextMessage> context = {
        ContextMessage::user(Content(std::vector<Part> { Base64FilePart { Base64File { xstd::SharedString(std::string(c.base64)) } } })) };
    // The quotes on both sides make the search match a complete JSON string. It also fits both
    // formats: the shared one puts the URL inside an object, OpenRouter's writes it as the direct
    // value of "image_url".
    const std::string url = std::string("\"") + c.url + "\"";
    EXPECT_NE(build(provider_of(ProviderKind::XAI), settings_of("grok-4"), context).body.find(url), std::string::npos) << c.url;
    EXPECT_NE(build(provider_of(ProviderKind::OpenRouter), settings_of("openai/gpt-4o"), context).body.find(url),
              std::string::npos)
        << c.url;
  }
}

// When both key and model are wrong, the error shows which is checked first. xAI without a key
// reports the key even for "Grok-4", while GitHub Copilot without a key reports the unknown model.
// The ids are case-sensitive: "Grok-4" is refused where "grok-4" is accepted.
TEST(ChatCompletionsRequest, KeysAndModelsAreCheckedInEachProvidersOrder) {
  const char* model_error = "api request should be valid: model id should be valid";
  struct Case {
    ProviderKind kind;
    bool key;
    const char* model;
    const char* text;
  };
  const Case cases[] = {
      // xAI, DeepSeek and Vercel: the key first.
      { ProviderKind::XAI, false, "grok-4", "provide your xAI API key in the settings to continue" },
      { ProviderKind::XAI, false, "Grok-4", "provide your xAI API key in the settings to continue" },
      { ProviderKind::DeepSeek, false, "nope", "provide your DeepSeek API key in the settings to continue" },
      { ProviderKind::Vercel, false, "v0-1.5-lg", "provide your Vercel API key in the settings to continue" },
      // GitHub Copilot and OpenRouter: once the request is built.
      { ProviderKind::GithubCopilot, false, "gpt-4o", "Provide your GithubCopilot API key in settings to continue" },
      { ProviderKind::GithubCopilot, false, "claude-sonnet-4.5", model_error },
      { ProviderKind::OpenRouter, false, "x", "provide your Open Router API key in the settings to continue" },
      { ProviderKind::XAI, true, "Grok-4", model_error },
      { ProviderKind::DeepSeek, true, "deepseek-coder", model_error },
      { ProviderKind::GithubCopilot, true, "claude-sonnet-4.5", model_error },
  };
  for (const Case& c : cases) {
    std::optional<xstd::SharedString> key;
    // Without this assignment the key stays unset, which is not the same as an empty key.
    if (c.key) key = xstd::SharedString("sk-secret-key");
    EXPECT_EQ(failure(provider_of(c.kind, key), settings_of(c.model)), c.text) << c.model;
  }
  // Vercel names its models by their variant names; the API names are not ids.
  EXPECT_EQ(failure(provider_of(ProviderKind::Vercel), settings_of("v0-1.5-lg")), "api request should be valid: Matching variant not found");
  // The provider has a key, so the refusal can only be about its kind.
  EXPECT_EQ(failure(provider_of(ProviderKind::Anthropic), settings_of("claude")), "Anthropic does not support stream language request");
}

// Ties the model catalogues to the request code: an id that can be listed must also be accepted
// when a request is built, and must come out in the same spelling.
TEST(ChatCompletionsRequest, EveryCatalogueIdIsAcceptedAndWrittenAsItself) {
  struct Case {
    ProviderKind kind;
    std::vector<ModelEntry> (*models)();
    std::size_t count;
  };
  const Case cases[] = {
      { ProviderKind::GithubCopilot, open_ai::language_models, 65 },
      { ProviderKind::XAI, x_ai::language_models, 15 },
      { ProviderKind::DeepSeek, deep_seek::language_models, 2 },
  };
  for (const Case& c : cases) {
    const std::vector<ModelEntry> models = c.models();
    // The exact counts make a change to a catalogue visible, so adding or removing a model means
    // updating the table above.
    EXPECT_EQ(models.size(), c.count);
    for (const ModelEntry& model : models) {
      const std::string id(model.id().view());
      // The opening {"model":" has 10 characters and the closing quote is one more, hence 11. For
      // "grok-4" the first 17 characters are compared. Including the closing quote rules out a
      // longer id that merely starts the same.
      EXPECT_EQ(build(provider_of(c.kind), settings_of(id)).body.substr(0, id.size() + 11), R"({"model":")" + id + R"(")") << id;
    }
  }
}

// Fills the shared format's structure by hand, so tools, stop texts and response formats are
// covered although the tests that start from thread settings never produce them.
TEST(ChatCompletionsRequest, EveryMemberWhenSet) {
  cc::GenericRequest r;
  r.model = "m";
  // Empty values must stay distinct: an empty text is written as "", and in the next message an
  // empty list of parts and an empty list of tool calls are each written as [].
  r.messages.push_back(cc::AssistantMessage { cc::ChatContent(xstd::SharedString("")),
                                              std::vector<cc::ToolCallRequest> { { "function", "call_1", { "f", "{\"a\":1}" } } } });
  r.messages.push_back(cc::AssistantMessage { cc::ChatContent(std::vector<cc::Input> {}), std::vector<cc::ToolCallRequest> {} });
  r.messages.push_back(cc::DeveloperMessage { cc::ChatContent(xstd::SharedString("d")) });
  r.messages.push_back(cc::ToolMessage { cc::ChatContent(xstd::SharedString("42")), "call_1" });
  r.messages.push_back(cc::UserMessage { cc::ChatContent(std::vector<cc::Input> { cc::ImageInput { { "https://i", xstd::SharedString("low") } } }) });
  r.reasoning_effort = cc::ChatReasoningEffort::Minimal;
  r.stream = false;
  // The second tool shows two kinds of nothing. Its unset description and strict flag are left
  // out, while its parameters hold a JSON null and are written as null.
  r.tools = std::vector<cc::Tool> { { "function", { "f", xstd::SharedString("does f"), xjson::parse(R"({"type":"object"})").value(), true } },
                                    { "function", { "g", std::nullopt, xjson::Value(), std::nullopt } } };
  r.tool_choice = cc::ToolChoice(cc::ToolChoiceSpecific { "function", { "f" } });
  r.parallel_tool_calls = false;
  r.response_format = cc::ResponseFormat(cc::JsonSchemaFormat { { "s", xjson::parse("{}").value(), std::nullopt, true } });
  r.stop = cc::Stop(std::vector<xstd::SharedString> { "\n\n", "END" });
  // The largest unsigned 32-bit value, which would come out negative or cut short if it passed
  // through a signed 32-bit type.
  r.seed = 4294967295u;
  r.logprobs = true;
  r.top_logprobs = 3;
  // Options that are present but have nothing set are written as an empty object, not left out.
  r.stream_options = cc::StreamOptions {};
  EXPECT_EQ(cc::to_json_body(r),
            R"({"model":"m","messages":[{"role":"assistant","content":"","tool_calls":[{"type":"function","id":"call_1","function":{"name":"f","arguments":"{\"a\":1}"}}]},)"
            R"({"role":"assistant","content":[],"tool_calls":[]},{"role":"developer","content":"d"},{"role":"tool","content":"42","tool_call_id":"call_1"},)"
            R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"https://i","detail":"low"}}]}],)"
            R"("reasoning_effort":"minimal","stream":false,"tools":[{"type":"function","function":{"name":"f","description":"does f","parameters":{"type":"object"},"strict":true}},)"
            R"({"type":"function","function":{"name":"g","parameters":null}}],"tool_choice":{"type":"function","function":{"name":"f"}},)"
            R"("parallel_tool_calls":false,"response_format":{"type":"json_schema","json_schema":{"name":"s","schema":{},"strict":true}},)"
            R"("stop":["\n\n","END"],"seed":4294967295,"logprobs":true,"top_logprobs":3,"stream_options":{}})");
  // The other forms of the same members: a tool choice as a plain word, a single stop text instead
  // of a list, and a response format without a schema. An empty tool list is still written as [],
  // and the stream flag appears as false without being set.
  cc::GenericRequest small;
  small.model = "m";
  small.tools = std::vector<cc::Tool> {};
  small.tool_choice = cc::ToolChoice(xstd::SharedString("auto"));
  small.response_format = cc::ResponseFormat(cc::JsonObjectFormat {});
  small.stop = cc::Stop(xstd::SharedString("."));
  small.stream_options = cc::StreamOptions { true };
  EXPECT_EQ(cc::to_json_body(small),
            R"({"model":"m","messages":[],"stream":false,"tools":[],"tool_choice":"auto","response_format":{"type":"json_object"},"stop":".","stream_options":{"include_usage":true}})");
  small.response_format = cc::ResponseFormat(cc::TextFormat {});
  EXPECT_NE(cc::to_json_body(small).find(R"("response_format":{"type":"text"})"), std::string::npos);
}

// OpenRouter's mapping differs from the shared one in several ways. The temperature of 0.5 is sent
// as it is, not doubled, the reasoning effort does not reach the body, and the image URL is a
// plain string instead of an object.
TEST(OpenRouterRequest, BuiltFromTheThread) {
  ThreadSettings s = settings_of("openai/gpt-4o");
  s.temperature = 0.5;
  s.max_output_tokens = 1024;
  s.system_prompt = xstd::SharedString("Be \"brief\".");
  s.reasoning_effort = ReasoningEffortLevel::Three;
  // Five turns go in and three come out after the system prompt. The user turn with empty text and
  // the one holding only a text file have nothing to send, so they are dropped whole, where the
  // shared format would keep the second with an empty array.
  const std::vector<ContextMessage> context = {
      ContextMessage::user(Content(std::vector<Part> { Part::text("Look"), Base64FilePart { Base64File { "iVBORw0" } } })),
      ContextMessage::assistant(Content(xstd::SharedString("A cat."))),
      ContextMessage::user(Content(xstd::SharedString(""))),
      ContextMessage::user(Content(std::vector<Part> { FilePart { File { "/a.txt", std::nullopt, FileType::Txt } } })),
      ContextMessage::user(Content(xstd::SharedString("And now?"))),
  };
  EXPECT_EQ(build(provider_of(ProviderKind::OpenRouter), s, context).body,
            R"({"model":"openai/gpt-4o","messages":[{"role":"system","content":"Be \"brief\"."},)"
            R"({"role":"user","content":[{"type":"text","text":"Look"},{"type":"image_url","image_url":"data:image/png;base64,iVBORw0"}]},)"
            R"({"role":"assistant","content":"A cat."},{"role":"user","content":"And now?"}],"stream":true,"max_tokens":1024,"temperature":0.5,"usage":{"include":false}})");
  // A limit of 0 or less is no limit, as in the other families.
  for (std::int64_t limit : { 0, -1 }) {
    s.max_output_tokens = limit;
    EXPECT_EQ(build(provider_of(ProviderKind::OpenRouter), s).body.find(R"("max_tokens")"), std::string::npos) << limit;
  }
}

// Fills OpenRouter's structure by hand. A tool call puts its id before its type here, the reverse
// of the shared format, so the two writers cannot share their expected texts.
TEST(OpenRouterRequest, EveryMemberWhenSet) {
  using namespace open_router;
  Request r;
  r.model = "m";
  // An assistant turn that only calls a tool has no content, and this format writes that as an
  // explicit null.
  r.messages.push_back(AssistantMessage { std::nullopt, { ToolCall { "c1", FunctionType::Function, { "f", "{}" } } } });
  r.messages.push_back(SystemMessage { MessageContent(xstd::SharedString("s")) });
  r.messages.push_back(ToolMessage { MessageContent(xstd::SharedString("r")), "c1" });
  r.stream = true;
  r.stop = std::vector<xstd::SharedString> { "x" };
  // A float of 0.1 has to be written in its own shortest form. Widened to double first, it would
  // appear as 0.10000000149011612.
  r.temperature = 0.1f;
  // A tool's missing description and parameters are written as null in this format, whereas the
  // shared one leaves an unset description out.
  r.tool_choice = ToolChoice(Tool { FunctionType::Function, { "f", std::nullopt, std::nullopt } });
  r.parallel_tool_calls = true;
  r.tools = std::vector<Tool> { Tool { FunctionType::Function, { "f", xstd::SharedString("d"), xjson::parse("{}").value() } } };
  r.reasoning = Reasoning { xstd::SharedString("high"), 100u, false, true };
  r.usage.include = true;
  EXPECT_EQ(to_json_body(r),
            R"({"model":"m","messages":[{"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"f","arguments":"{}"}}]},)"
            R"({"role":"system","content":"s"},{"role":"tool","content":"r","tool_call_id":"c1"}],"stream":true,"stop":["x"],"temperature":0.1,)"
            R"("tool_choice":{"type":"function","function":{"name":"f","description":null,"parameters":null}},"parallel_tool_calls":true,)"
            R"("tools":[{"type":"function","function":{"name":"f","description":"d","parameters":{}}}],)"
            R"("reasoning":{"effort":"high","max_tokens":100,"exclude":false,"enabled":true},"usage":{"include":true}})");
  // Checks the sparse end: the empty tool list disappears, although the shared format writes [],
  // while an empty reasoning value stays as {}. An infinite temperature becomes null, and the
  // usage member is written with its default of false.
  Request small;
  small.model = "m";
  small.tools = std::vector<Tool> {};
  small.tool_choice = ToolChoice(ToolChoiceMode::Required);
  small.reasoning = Reasoning {};
  small.temperature = std::numeric_limits<float>::infinity();
  EXPECT_EQ(to_json_body(small),
            R"({"model":"m","messages":[],"stream":false,"temperature":null,"tool_choice":"required","reasoning":{},"usage":{"include":false}})");
}

}  // namespace chat_completions_request_test
}  // namespace ai::provider
