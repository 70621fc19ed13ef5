/*
 * These tests run request_models for several provider kinds, mostly against an in-process HTTP
 * server that answers registered routes with canned JSON. A test registers its routes, builds a
 * Provider through make<K> with the server's URL as base, runs the request to its end and compares
 * the resulting model list or error. ids and names reduce that list to strings, while the server's
 * recorded requests and the captured log show what was sent and what was logged. Routes must be
 * registered, and a log capture opened, before the request runs.
 */
#include "ai/provider/request_models.h"

#include <gtest/gtest.h>

#include "ai/provider/lm_studio/models_response.h"
#include "ai/provider/ollama/local_models.h"
#include "ai/provider/open_router/models_response.h"
#include "loopback_client.h"
#include "testing/http_server.h"
#include "xlog/xlog.h"

namespace {

using namespace ai::provider;
using testing_support::HttpServer;
using testing_support::Reply;

// Builds a provider whose id and name both follow from K, so a test chooses only the address, the
// client and, if wanted, a key. K is a template argument because Provider::Record differs by kind.
template <ProviderKind K>
Provider make(std::string api_url, std::shared_ptr<http_client::HttpClient> client,
              std::optional<xstd::SharedString> key = std::nullopt) {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(provider_kind_name(K)));
  record.api_url = xstd::SharedString(std::move(api_url));
  record.api_key = std::move(key);
  record.http_client = std::move(client);
  // The requires test keeps this assignment out of kinds whose record has no models list to push a
  // ModelEntry into. A plain if would not do, since the assignment would then have to compile for
  // those kinds too.
  if constexpr (requires { record.models.push_back(std::declval<ModelEntry>()); }) record.models = built_in_models(K);
  return Provider::make<K>(std::move(record));
}

// Order is kept, so comparing the result with a literal vector checks the sequence of the models
// as well as which ones are there.
std::vector<std::string> ids(const std::vector<ModelEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id().into_string());
  return out;
}
std::vector<std::string> names(const std::vector<ModelEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name().into_string());
  return out;
}

std::string lm_model(std::string id, std::string type, std::string object = "model") {
  return R"({"id":")" + id + R"(","object":")" + object + R"(","type":")" + type +
         R"(","publisher":"p","arch":"a","compatibility_type":"gguf","quantization":"Q4","state":"not-loaded","max_context_length":4096,"extra":{"x":[null]}})";
}

// Six entries go in and four come out: nomic-embed is dropped for its type "embeddings" and odd
// for its object "other", while the types llm and vlm both stay. The survivors keep the order of
// the reply.
TEST(RequestModels, LMStudioKeepsLanguageModelsInServerOrderWithoutAKey) {
  HttpServer server;
  server.route("GET", "/api/v0/models",
               Reply::json(R"({"data":[)" + lm_model("openai/gpt-oss-20b", "llm") + "," + lm_model("nomic-embed", "embeddings") +
                           "," + lm_model("qwen-vl", "vlm") + "," + lm_model("gpt-oss-200b", "llm") + "," +
                           lm_model("GPT-OSS-20B", "llm") + "," + lm_model("odd", "llm", "other") + "]}"));
  // A key is set although none should be sent. Without it, the checks for a missing Authorization
  // header and for a key-free log would have nothing to catch.
  auto provider = make<ProviderKind::LMStudio>(server.url(""), ai::testing_loopback::make_client(),
                                               xstd::SharedString("lm-secret-key"));
  xlog::ScopedCapture capture;
  auto models = ai::testing_loopback::run(request_models(provider)).value();
  EXPECT_EQ(ids(models), (std::vector<std::string> {"openai/gpt-oss-20b", "qwen-vl", "gpt-oss-200b", "GPT-OSS-20B"}));
  EXPECT_EQ(names(models), ids(models));
  // An assertion that ends the test, because the next lines dereference language().
  ASSERT_TRUE(models[0].language());
  // Only the first of these ids counts as a reasoning model. "gpt-oss-200b" shares "gpt-oss-20"
  // with it but goes on with a 0 instead of b, and "GPT-OSS-20B" differs only in case, so the
  // match is case-sensitive and needs the b.
  EXPECT_TRUE(models[0].language()->is_reasoning_supported);
  EXPECT_FALSE(models[2].language()->is_reasoning_supported);
  EXPECT_FALSE(models[3].language()->is_reasoning_supported);
  // Index 1 is qwen-vl. Its type vlm adds no image modality, and the 4096 in max_context_length is
  // not taken over: the token count stays 0.
  EXPECT_TRUE(models[1].is_enabled());
  EXPECT_EQ(models[1].input_modalities(), std::vector<Modality> {Modality::Text});
  EXPECT_EQ(models[1].language()->max_token_count, 0u);
  auto requests = server.requests();
  // Fetching the list takes exactly one request. The assertion also guards the indexing below.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_FALSE(requests[0].header("Authorization"));
  EXPECT_TRUE(capture.contains("ai::provider::lm_studio::provider", "body=\"{"));
  EXPECT_TRUE(capture.contains("ai::provider::lm_studio::provider", "models=[LanguageModel("));
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("lm-secret-key"), std::string::npos);
}

// One server can serve all three kinds because each asks for a path of its own. The error text is
// the provider's context, then the status with its phrase, then the body: "500 Internal Server
// Error" and "x" end up joined by a space.
TEST(RequestModels, ErrorStatusesCarryTheStatusAndBody) {
  HttpServer server;
  server.route("GET", "/api/v0/models", Reply::text("x", 500));
  server.route("GET", "/api/v1/models", Reply::text("no", 404));
  server.route("GET", "/api/tags", Reply::text("gone", 503));
  auto client = ai::testing_loopback::make_client();
  xlog::ScopedCapture capture;
  auto lm = ai::testing_loopback::run(request_models(make<ProviderKind::LMStudio>(server.url(""), client)));
  ASSERT_TRUE(lm.is_error());
  EXPECT_EQ(lm.error().display_chain(), "LM Studio request models error: 500 Internal Server Error x");
  EXPECT_TRUE(capture.contains("ai::provider::lm_studio::provider", "body=\"x\""));
  auto open_router = ai::testing_loopback::run(request_models(make<ProviderKind::OpenRouter>(server.url(""), client)));
  ASSERT_TRUE(open_router.is_error());
  EXPECT_EQ(open_router.error().display_chain(), "OpenRouter request models error: 404 Not Found no");
  auto ollama = ai::testing_loopback::run(request_models(make<ProviderKind::Ollama>(server.url(""), client)));
  ASSERT_TRUE(ollama.is_error());
  // For Ollama only the presence of the body in the error is fixed, not the full wording.
  EXPECT_NE(ollama.error().display_chain().find("gone"), std::string::npos);
}

// A name is cut to what follows its last colon and then trimmed: "A: B:  a " becomes "a" and
// "Ends:" becomes the empty string. Sorting works on the shortened names by byte value, so the
// empty name leads and "B" (0x42) precedes "a" (0x61). The two models named "b" come out in the
// order they had in the reply.
TEST(RequestModels, OpenRouterShortensNamesAndSortsThemByBytes) {
  HttpServer server;
  // A null context_length or architecture is accepted, and so is leaving them out. A null
  // supported_parameters is not, as MalformedRepliesFailWhole shows.
  server.route("GET", "/api/v1/models", Reply::json(R"({"data":[
    {"id":"v/b","name":"Vendor: b","created":1,"description":"d"},
    {"id":"v/B","name":"B","created":1,"description":"d","context_length":null,"supported_parameters":["tools"],"architecture":{"input_modalities":["text"],"tokenizer":"x"}},
    {"id":"v/a","name":"A: B:  a ","created":1,"description":"d","architecture":null},
    {"id":"v/b2","name":"Other: b","created":2,"description":"d"},
    {"id":"v/empty","name":"Ends:","created":3,"description":"d"}]})"));
  auto models = ai::testing_loopback::run(
                    request_models(make<ProviderKind::OpenRouter>(server.url(""), ai::testing_loopback::make_client())))
                    .value();
  EXPECT_EQ(names(models), (std::vector<std::string> {"", "B", "a", "b", "b"}));
  EXPECT_EQ(ids(models), (std::vector<std::string> {"v/empty", "v/B", "v/a", "v/b", "v/b2"}));
  // After sorting, index 1 is v/B. It is disabled and lists no input modalities even though its
  // entry names "tools" and a "text" input.
  EXPECT_FALSE(models[1].is_enabled());
  EXPECT_TRUE(models[1].input_modalities().empty());
  EXPECT_EQ(open_router::short_model_name("Vendor: Model X"), "Model X");
  EXPECT_EQ(open_router::short_model_name("  plain "), "plain");
}

TEST(RequestModels, OllamaListsLocalModelsBelowItsBasePath) {
  HttpServer server;
  // The colon in "llama3:8b" belongs to the name here; the shortening done for OpenRouter must not
  // be applied to Ollama, or "8b" would be left.
  const std::string tags = R"({"models":[{"name":"llama3:8b","modified_at":"2025-01-01","size":7},{"name":"qwen","modified_at":"x","size":0}]})";
  server.route("GET", "/api/tags", Reply::json(tags));
  // This list is empty on purpose. If the base's /ollama were lost, the request would reach the
  // other route and bring back two models.
  server.route("GET", "/ollama/api/tags", Reply::json(R"({"models":[]})"));
  auto client = ai::testing_loopback::make_client();
  auto models = ai::testing_loopback::run(request_models(make<ProviderKind::Ollama>(server.url(""), client))).value();
  EXPECT_EQ(ids(models), (std::vector<std::string> {"llama3:8b", "qwen"}));
  EXPECT_EQ(names(models), ids(models));
  EXPECT_TRUE(models[0].input_modalities().empty());
  auto below = ai::testing_loopback::run(request_models(make<ProviderKind::Ollama>(server.url("/ollama"), client)));
  ASSERT_TRUE(below.ok());
  EXPECT_TRUE(below.value().empty());
  EXPECT_EQ(server.requests().back().path, "/ollama/api/tags") << "one slash between the base's path and api/tags";
  // The normalized base ends in one slash whether or not the input had one, so normalizing twice
  // changes nothing.
  EXPECT_EQ(ollama_normalized_base("http://h:1"), "http://h:1/");
  EXPECT_EQ(ollama_normalized_base("http://h:1/"), "http://h:1/");
}

// A name from a server loses what would show as boxes or turn the text
// around (control characters, direction overrides and isolates) and its
// white space at the ends; the id stays as the server gave it.
TEST(RequestModels, NamesKeepNoControlCharactersNorDirectionOverrides) {
  HttpServer server;
  const std::string raw = R"( \u0007llama\u202e3\u001b\u0000\u2066:8b\u007f )";
  // The NUL is added through a std::string of length 1, because a plain literal would end at it
  // and lose it. Dropping the six control and direction characters and trimming the blanks turns
  // this text into "llama3:8b".
  const std::string raw_id = " \x07llama\u202e3\x1b" + std::string("\0", 1) + "\u2066:8b\x7f ";
  server.route("GET", "/api/tags", Reply::json(R"({"models":[{"name":")" + raw + R"(","modified_at":"x","size":0}]})"));
  server.route("GET", "/api/v0/models", Reply::json(R"({"data":[)" + lm_model(raw, "llm") + "]}"));
  // The colon inside raw is replaced by "-" because the OpenRouter name starts after the last
  // colon; left in, it would cut "llama3" away and leave "8b".
  server.route("GET", "/api/v1/models",
               Reply::json(R"({"data":[{"id":"v/x","name":"Vendor:)" + raw.substr(0, raw.find(':')) + "-" +
                           raw.substr(raw.find(':') + 1) + R"(","created":1,"description":"d"}]})"));
  auto client = ai::testing_loopback::make_client();
  auto ollama = ai::testing_loopback::run(request_models(make<ProviderKind::Ollama>(server.url(""), client))).value();
  EXPECT_EQ(names(ollama), std::vector<std::string> {"llama3:8b"});
  EXPECT_EQ(ids(ollama), std::vector<std::string> {raw_id});
  auto lm = ai::testing_loopback::run(request_models(make<ProviderKind::LMStudio>(server.url(""), client))).value();
  EXPECT_EQ(names(lm), std::vector<std::string> {"llama3:8b"});
  EXPECT_EQ(ids(lm), std::vector<std::string> {raw_id});
  auto open_router = ai::testing_loopback::run(request_models(make<ProviderKind::OpenRouter>(server.url(""), client))).value();
  EXPECT_EQ(names(open_router), std::vector<std::string> {"llama3-8b"});
}

// Each endpoint below bases with and without a trailing slash and a path:
// exactly one slash joins the base and the endpoint's path.
TEST(RequestModels, TheRequestPathJoinsTheBaseWithOneSlash) {
  struct Case {
    ProviderKind kind;
    const char* base_path;
    const char* expected;
  };
  // The base "/lms//" shows that several trailing slashes collapse, not just one.
  const Case cases[] = {
      {ProviderKind::OpenRouter, "", "/api/v1/models"},      {ProviderKind::OpenRouter, "/", "/api/v1/models"},
      {ProviderKind::OpenRouter, "/proxy", "/proxy/api/v1/models"}, {ProviderKind::OpenRouter, "/proxy/", "/proxy/api/v1/models"},
      {ProviderKind::LMStudio, "", "/api/v0/models"},        {ProviderKind::LMStudio, "/", "/api/v0/models"},
      {ProviderKind::LMStudio, "/lms", "/lms/api/v0/models"}, {ProviderKind::LMStudio, "/lms//", "/lms/api/v0/models"},
      {ProviderKind::Ollama, "", "/api/tags"},               {ProviderKind::Ollama, "/", "/api/tags"},
      {ProviderKind::Ollama, "/ollama", "/ollama/api/tags"}, {ProviderKind::Ollama, "/ollama/", "/ollama/api/tags"},
  };
  HttpServer server;
  for (const char* path : {"/api/v1/models", "/proxy/api/v1/models", "/api/v0/models", "/lms/api/v0/models"}) {
    server.route("GET", path, Reply::json(R"({"data":[]})"));
  }
  for (const char* path : {"/api/tags", "/ollama/api/tags"}) server.route("GET", path, Reply::json(R"({"models":[]})"));
  auto client = ai::testing_loopback::make_client();
  for (const Case& c : cases) {
    // The assertions in the loop share their lines, so the trace tells which row failed.
    SCOPED_TRACE(std::string(provider_kind_name(c.kind)) + " " + c.base_path);
    const std::string base = server.url(c.base_path);
    // make needs the kind at compile time, so the row's runtime kind is mapped by hand. Any kind
    // other than the first two falls through to Ollama; a row with a fourth kind needs its own
    // branch.
    Provider provider = c.kind == ProviderKind::OpenRouter ? make<ProviderKind::OpenRouter>(base, client)
                        : c.kind == ProviderKind::LMStudio ? make<ProviderKind::LMStudio>(base, client)
                                                           : make<ProviderKind::Ollama>(base, client);
    auto result = ai::testing_loopback::run(request_models(provider));
    ASSERT_TRUE(result.ok()) << result.error().display_chain();
    EXPECT_EQ(server.requests().back().path, c.expected);
  }
  EXPECT_EQ(join_url_path("http://h:1", "/api/tags"), "http://h:1/api/tags");
}

// One bad entry or member fails the entire reply instead of being left out. That holds even for an
// embeddings entry without quantization, which would have been filtered from the list anyway:
// parsing comes before filtering.
TEST(RequestModels, MalformedRepliesFailWhole) {
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    ProviderKind kind;
  };
  const std::vector<Case> cases {
      {"supported_parameters null", "/api/v1/models",
       R"({"data":[{"id":"a","name":"a","created":1,"description":"d","supported_parameters":null}]})", ProviderKind::OpenRouter},
      {"created negative", "/api/v1/models", R"({"data":[{"id":"a","name":"a","created":-1,"description":"d"}]})",
       ProviderKind::OpenRouter},
      {"created fractional", "/api/v1/models", R"({"data":[{"id":"a","name":"a","created":1.5,"description":"d"}]})",
       ProviderKind::OpenRouter},
      {"description null", "/api/v1/models", R"({"data":[{"id":"a","name":"a","created":1,"description":null}]})",
       ProviderKind::OpenRouter},
      {"data twice", "/api/v1/models", R"({"data":[],"data":[]})", ProviderKind::OpenRouter},
      {"trailing text", "/api/v1/models", R"({"data":[]} x)", ProviderKind::OpenRouter},
      {"not json", "/api/v1/models", "<html>", ProviderKind::OpenRouter},
      {"embedding without quantization", "/api/v0/models",
       R"({"data":[{"id":"e","object":"model","type":"embeddings","publisher":"p","arch":"a","compatibility_type":"c","state":"s","max_context_length":1}]})",
       ProviderKind::LMStudio},
      {"no models key", "/api/tags", R"({"data":[]})", ProviderKind::Ollama},
  };
  HttpServer server;
  auto client = ai::testing_loopback::make_client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same path is registered again for each row, so the latest registration has to win. The
    // empty-list check after the loop depends on this as well, since its path last served a
    // malformed body.
    server.route("GET", c.path, Reply::json(c.body));
    Provider provider = c.kind == ProviderKind::OpenRouter ? make<ProviderKind::OpenRouter>(server.url(""), client)
                        : c.kind == ProviderKind::LMStudio ? make<ProviderKind::LMStudio>(server.url(""), client)
                                                           : make<ProviderKind::Ollama>(server.url(""), client);
    auto result = ai::testing_loopback::run(request_models(provider));
    ASSERT_TRUE(result.is_error());
    const std::string context = c.kind == ProviderKind::OpenRouter ? "OpenRouter request models error: "
                                : c.kind == ProviderKind::LMStudio ? "LM Studio request models error: "
                                                                   : "Ollama request models error: ";
    // Only the provider's context at the front is checked, which leaves the parser's wording free
    // to change.
    EXPECT_TRUE(result.error().display_chain().starts_with(context)) << result.error().display_chain();
  }
  // An empty list is a success.
  server.route("GET", "/api/v0/models", Reply::json(R"({"data":[]})"));
  EXPECT_TRUE(ai::testing_loopback::run(request_models(make<ProviderKind::LMStudio>(server.url(""), client))).value().empty());
}

// The address is one where the connection is refused, as the LM Studio request at the end
// confirms. DeepSeek still succeeds with the provider's own list, so its answer cannot have come
// from there.
TEST(RequestModels, OtherProvidersAnswerWithTheirListAndARefusedConnectionFails) {
  auto client = ai::testing_loopback::make_client();
  auto deep_seek = make<ProviderKind::DeepSeek>("http://127.0.0.1:1", client, xstd::SharedString("key-123456"));
  EXPECT_FALSE(are_models_updatable(deep_seek));
  EXPECT_TRUE(are_models_updatable(make<ProviderKind::Ollama>("http://127.0.0.1:1", client)));
  auto list = ai::testing_loopback::run(request_models(deep_seek)).value();
  EXPECT_EQ(list, deep_seek.models());
  auto refused = ai::testing_loopback::run(request_models(make<ProviderKind::LMStudio>("http://127.0.0.1:1", client)));
  EXPECT_TRUE(refused.is_error());
}

}  // namespace
