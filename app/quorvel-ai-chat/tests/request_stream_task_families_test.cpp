// Every language provider's road end to end through the dispatch table: a
// loopback server checks the method, the URL, the order of the headers the
// request sets and the body byte for byte, then answers with the family's
// stream, its error body, a body that is not JSON, or a closed connection.
// With every log level on, no line holds a key.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <mutex>

#include "app/xhelper/xai/language_model/request_stream_task.h"
#include "ai/provider/ollama/chat_stream.h"
#include "testing/anthropic_server.h"
#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "testing/ollama_server.h"
#include "testing/raw_http_server.h"
#include "testing/responses_server.h"
#include "loopback_provider.h"
#include "xlog/xlog.h"

namespace {

namespace lm = quorvel_ai_chat::app::xhelper::xai::language_model;
using ai::provider::Provider;
using ai::provider::ProviderKind;
using testing_support::HttpServer;
using testing_support::Reply;
using testing_support::ServedRequest;

// Serves both as the credential expected in the headers and as the text searched for in the log
// records, so it must be a string that would not turn up in a log by chance.
constexpr const char* kKey = "sk-loopback-secret-key";

using test_support::run;
using test_support::streamed_text;

// The loopback helper takes the kind as a template argument, while the table holds it as a runtime
// value; the switch below bridges the two.
template <ProviderKind K>
Provider make(const std::string& url) {
  return test_support::loopback_provider<K>(url, kKey);
}

Provider provider_of(ProviderKind kind, const std::string& url) {
  switch (kind) {
    case ProviderKind::OpenAI: return make<ProviderKind::OpenAI>(url);
    case ProviderKind::HuggingFace: return make<ProviderKind::HuggingFace>(url);
    case ProviderKind::OpenRouter: return make<ProviderKind::OpenRouter>(url);
    case ProviderKind::XAI: return make<ProviderKind::XAI>(url);
    case ProviderKind::LMStudio: return make<ProviderKind::LMStudio>(url);
    case ProviderKind::Vercel: return make<ProviderKind::Vercel>(url);
    case ProviderKind::GithubCopilot: return make<ProviderKind::GithubCopilot>(url);
    case ProviderKind::DeepSeek: return make<ProviderKind::DeepSeek>(url);
    case ProviderKind::Anthropic: return make<ProviderKind::Anthropic>(url);
    case ProviderKind::AmazonBedrock: return make<ProviderKind::AmazonBedrock>(url);
    case ProviderKind::GoogleAI: return make<ProviderKind::GoogleAI>(url);
    case ProviderKind::Ollama: return make<ProviderKind::Ollama>(url);
    // No row of families() gets here: its twelve kinds each have a case above. A new row needs its
    // own case, or it would be tested against the wrong provider.
    default: return make<ProviderKind::Stability>(url);
  }
}

using Headers = std::vector<std::pair<std::string, std::string>>;
const std::string kBearer = std::string("Bearer ") + kKey;
// Copies kBearer when the program starts, so it must stay below it: constants in one file are
// initialized from top to bottom.
const Headers kJsonBearer = { { "Content-Type", "application/json" }, { "Authorization", kBearer } };

// The tail of a chat completions body, to be appended right after the model field, which is why it
// has a closing brace but no opening one. The temperature reads 1.0 although request_for asks for
// 0.5: the families that share this tail are expected to send 1.0.
const char* kChatHi = R"("messages":[{"role":"user","content":"Hi"}],"stream":true,"max_completion_tokens":100,"temperature":1.0})";

std::string chat_stream() { return testing_support::chat_chunk_line("Hi") + "data: [DONE]\n\n"; }

// One provider's whole exchange: what the request must look like on the wire, and what the answers
// must turn into. Bodies are compared as strings, so field order and number format (1.0, not 1)
// count as much as the values.
struct Family {
  ProviderKind kind;
  const char* model;
  // As sent on the request line.
  std::string target;
  // Compared as an ordered list, so the same headers in another order fail the test.
  Headers headers;
  std::string body;
  // The family's stream, which reads as the text "Hi".
  std::string stream;
  // Its error body for a 401, and the texts a user sees for it and for a 500 with an HTML body.
  std::string error_body;
  // Compared with the complete error chain, so the prefix and its capitals matter: some families
  // say "API error", others "API Error", and some use no prefix.
  std::string error_text;
  std::string not_json_text;
};

std::vector<Family> families() {
  // Error bodies come in two shapes, an object with a message or a bare string. The rows spread
  // both over the families, and both must read as "Bad key".
  const std::string object_error = R"({"error":{"message":"Bad key","type":"invalid_request_error"}})";
  const std::string string_error = R"({"error":"Bad key"})";
  const std::string responses_delta = testing_support::responses_event(
      "response.output_text.delta", R"({"item_id":"m","output_index":0,"content_index":0,"delta":"Hi","logprobs":[],"sequence_number":1})");
  // Some rows differ between what is configured and what is sent. Bedrock's model id ends in ":0",
  // which is escaped to "%3A0" in the path but stays as it is in the body. Vercel's model is given
  // by a variant name and sent as "v0-1.5-md". LM Studio and Ollama expect no credential header,
  // although provider_of hands each provider the key.
  return {
      { ProviderKind::OpenAI, "gpt-4o", "/v1/responses", kJsonBearer,
        R"({"model":"gpt-4o","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"Hi"}],"status":null}],)"
        R"("max_output_tokens":100,"stream":true,"temperature":1.0,"tools":[{"type":"image_generation"}]})",
        responses_delta, object_error, "API error: Bad key", "API error: 500 Internal Server Error" },
      { ProviderKind::HuggingFace, "Qwen/Qwen3-32B", "/v1/responses", kJsonBearer,
        R"({"model":"Qwen/Qwen3-32B","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"Hi"}],"status":null}],)"
        R"("stream":true,"temperature":1.0,"max_output_tokens":100})",
        responses_delta, string_error, "API error: Bad key", "API error: 500 Internal Server Error" },
      { ProviderKind::OpenRouter, "openai/gpt-4o", "/api/v1/chat/completions", kJsonBearer,
        R"({"model":"openai/gpt-4o","messages":[{"role":"user","content":"Hi"}],"stream":true,"max_tokens":100,"temperature":0.5,"usage":{"include":false}})",
        chat_stream(), object_error, "API error: Bad key", "API error: 500 Internal Server Error" },
      { ProviderKind::XAI, "grok-4", "/v1/chat/completions", kJsonBearer, std::string(R"({"model":"grok-4",)") + kChatHi,
        chat_stream(), string_error, "API error: Bad key", "API error: 500 Internal Server Error" },
      { ProviderKind::LMStudio, "qwen/qwen3-8b", "/v1/chat/completions", { { "Content-Type", "application/json" } },
        std::string(R"({"model":"qwen/qwen3-8b",)") + kChatHi, chat_stream(), string_error, "API error: Bad key",
        "API error: 500 Internal Server Error" },
      { ProviderKind::Vercel, "VZeroOnePointFiveMedium", "/v1/chat/completions", kJsonBearer,
        std::string(R"({"model":"v0-1.5-md",)") + kChatHi, chat_stream(), object_error, "API error: Bad key",
        "API error: 500 Internal Server Error" },
      { ProviderKind::GithubCopilot, "gpt-4o", "/v1/chat/completions", kJsonBearer, std::string(R"({"model":"gpt-4o",)") + kChatHi,
        chat_stream(), object_error, "API error: Bad key", "API error: 500 Internal Server Error" },
      { ProviderKind::DeepSeek, "deepseek-chat", "/v1/chat/completions", kJsonBearer,
        std::string(R"({"model":"deepseek-chat",)") + kChatHi, chat_stream(), string_error, "API error: Bad key",
        "API error: 500 Internal Server Error" },
      { ProviderKind::Anthropic, "claude-3-haiku-20240307", "/v1/messages",
        { { "Content-Type", "application/json" }, { "anthropic-version", "2023-06-01" }, { "x-api-key", kKey } },
        R"({"model":"claude-3-haiku-20240307","messages":[{"role":"user","content":"Hi"}],"max_tokens":100,"stream":true,"temperature":0.5})",
        testing_support::anthropic_event("content_block_delta",
                                         R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})"),
        R"({"type":"error","error":{"type":"authentication_error","message":"Bad key"}})", "API Error: Bad key",
        "API Error: 500 Internal Server Error" },
      { ProviderKind::AmazonBedrock, "anthropic.claude-3-haiku-20240307-v1:0",
        "/model/anthropic.claude-3-haiku-20240307-v1%3A0/converse-stream",
        { { "Content-Type", "application/json" }, { "Accept", "application/json" }, { "Authorization", kBearer } },
        R"({"modelId":"anthropic.claude-3-haiku-20240307-v1:0","messages":[{"role":"user","content":[{"text":"Hi"}]}],"inferenceConfig":{"maxTokens":100,"temperature":0.5}})",
        R"(data: {"contentBlockDelta":{"contentBlockIndex":0,"delta":{"text":"Hi"}}})" "\n\n", object_error,
        "API Error: Bad key", "API Error: 500 Internal Server Error" },
      { ProviderKind::GoogleAI, "gemini-2.5-flash", "/models/gemini-2.5-flash:streamGenerateContent?alt=sse",
        { { "Content-Type", "application/json" }, { "x-goog-api-key", kKey } },
        R"({"model":"gemini-2.5-flash","contents":[{"parts":[{"text":"Hi"}],"role":"user"}],)"
        R"("generationConfig":{"responseModalities":["TEXT"],"maxOutputTokens":100,"temperature":0.5},"tools":[]})",
        R"(data: {"candidates":[{"content":{"parts":[{"text":"Hi"}],"role":"model"},"index":0}]})" "\r\n\r\n",
        R"({"error":{"code":401,"message":"Bad key","status":"UNAUTHENTICATED"}})", "Bad key",
        "response error, status=500 Internal Server Error" },
      { ProviderKind::Ollama, "llama3.2", "/api/chat", { { "Content-Type", "application/json" } },
        R"({"model":"llama3.2","messages":[{"role":"user","content":"Hi"}],"stream":true,"options":{"temperature":0.5,"num_predict":100},"think":null})",
        testing_support::ollama_chat_line("Hi") + testing_support::ollama_done_line(1, 1),
        "model 'llama3.2' not found", "model 'llama3.2' not found", "<html>oops</html>" },
  };
}

// The same small request for each family, so the differences between the expected bodies come from
// the providers alone. The limit of 100, for example, appears as max_output_tokens, max_tokens,
// max_completion_tokens, maxTokens, maxOutputTokens or num_predict.
lm::LanguageModelRequest request_for(const char* model) {
  lm::LanguageModelRequest r;
  r.model_id = xstd::SharedString(std::string(model));
  r.messages.push_back(lm::RequestMessage::user(ai::Content(xstd::SharedString("Hi"))));
  r.temperature = 0.5;
  r.output_token_limit = 100;
  return r;
}

// The headers the request itself set, in the order received.
Headers own_headers(const ServedRequest& request) {
  Headers out;
  for (const auto& [name, value] : request.headers) {
    if (name == "Accept" && value == "*/*") continue;
    // Names are matched with their exact case, so a header sent in another case goes missing from
    // the result and fails the comparison. Headers outside this list, such as Host or
    // Content-Length, are ignored; a new provider's own header must be added here to be checked.
    if (name == "Content-Type" || name == "Accept" || name == "Authorization" || name == "anthropic-version" ||
        name == "x-api-key" || name == "x-goog-api-key")
      out.emplace_back(name, value);
  }
  return out;
}

// Looks only at records caught while the capture was alive, so the capture must be created before
// the request runs. The failure text names the log target, which leads to the line that leaked.
void expect_no_key(const xlog::ScopedCapture& capture, const char* name) {
  for (const auto& record : capture.records())
    EXPECT_EQ(record.message.find(kKey), std::string::npos) << name << ": " << record.target << " " << record.message;
}

// NOTE: a raw server, because it keeps the headers in the order they came.
TEST(RequestStreamTaskFamilies, EachRoadSendsItsExactRequestAndStreams) {
  for (const Family& f : families()) {
    const char* name = ai::provider::provider_kind_name(f.kind).data();
    // The handler may run on a thread of the server, so the list is shared under this mutex. Both
    // are declared before the server, so they outlive it and its handler.
    std::mutex mutex;
    std::vector<ServedRequest> received;
    const std::string content_type = f.kind == ProviderKind::Ollama ? "application/x-ndjson" : "text/event-stream";
    testing_support::RawHttpServer server([&](testing_support::RawConnection& c) {
      {
        // The request is stored before the answer is written. Once the client has read "Hi", the
        // entry is therefore sure to be there for the checks below. The inner block frees the lock
        // before the network writes.
        std::lock_guard lock(mutex);
        received.push_back(c.request());
      }
      // The exact length tells the client where the body ends. This matters because several
      // streams stop after their text without a closing event, Anthropic's and the Responses ones
      // among them, and must still read as "Hi".
      c.write(fmt::format("HTTP/1.1 200 OK\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                          content_type, f.stream.size(), f.stream));
      c.close();
    });
    // Opened for each family anew, so a leaked key is reported under the family that logged it.
    xlog::ScopedCapture capture;
    EXPECT_EQ(streamed_text(run(lm::request_stream_task(request_for(f.model), provider_of(f.kind, server.url(""))))), "Hi")
        << name;
    std::lock_guard lock(mutex);
    // Exactly one request: a retry or an extra call would fail here. It also has to be an ASSERT,
    // because the next line reads the first element.
    ASSERT_EQ(received.size(), 1u) << name;
    const ServedRequest& got = received[0];
    EXPECT_EQ(got.method, "POST") << name;
    EXPECT_EQ(got.target, f.target) << name;
    EXPECT_EQ(own_headers(got), f.headers) << name;
    EXPECT_EQ(got.body, f.body) << name;
    expect_no_key(capture, name);
  }
}

TEST(RequestStreamTaskFamilies, FailedAnswersInEachFamilysWords) {
  for (const Family& f : families()) {
    const char* name = ai::provider::provider_kind_name(f.kind).data();
    struct Answer {
      Reply reply;
      std::string text;
    };
    // Two failures for each family: its own error body, and an HTML page with status 500 that no
    // JSON parser accepts. Ollama gets its first one as plain text with a 404, and is expected to
    // show either body unchanged; the others fall back to the status line for the HTML.
    const Answer answers[] = {
        { f.kind == ProviderKind::Ollama ? Reply::text(f.error_body, 404) : Reply::json(f.error_body, 401), f.error_text },
        { Reply::text("<html>oops</html>", 500), f.not_json_text },
    };
    for (const Answer& a : answers) {
      HttpServer server;
      // Any path is accepted, since the exact target is checked by the test above and only the
      // answer matters here.
      server.route("POST", "*", a.reply);
      xlog::ScopedCapture capture;
      auto started = run(lm::request_stream_task(request_for(f.model), provider_of(f.kind, server.url(""))));
      // A refused request must fail when it is started, not later as an error inside a stream that
      // seemed to open well.
      ASSERT_FALSE(started.ok()) << name;
      EXPECT_EQ(started.error().display_chain(), a.text) << name;
      expect_no_key(capture, name);
    }
  }
}

TEST(RequestStreamTaskFamilies, AClosedConnectionFailsTheRequest) {
  for (const Family& f : families()) {
    const char* name = ai::provider::provider_kind_name(f.kind).data();
    // The connection closes before a single byte of an answer, so there is no status or body to
    // build a message from.
    testing_support::RawHttpServer server([](testing_support::RawConnection& c) { c.close(); });
    xlog::ScopedCapture capture;
    auto started = run(lm::request_stream_task(request_for(f.model), provider_of(f.kind, server.url(""))));
    ASSERT_FALSE(started.ok()) << name;
    // Ollama replaces a transport failure with one fixed text, which can be compared exactly. For
    // the others the test only asks that the user is told something, and leaves the wording open.
    if (f.kind == ProviderKind::Ollama)
      EXPECT_EQ(started.error().display_chain(), ai::provider::ollama::kTransportError);
    else
      EXPECT_FALSE(started.error().display_chain().empty()) << name;
    // Failure paths are checked for the key as well, since an error that is logged could carry the
    // request's headers with it.
    expect_no_key(capture, name);
  }
}

}  // namespace
