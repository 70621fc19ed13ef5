/*
 * Runs the model refresh loops of LM Studio, Ollama and OpenRouter against a loopback HTTP server.
 * Each loop waits one second, requests its list, then waits an hour before the next request, and
 * ends at its first failure with the last list kept. Two kinds of time meet here: the loops' waits
 * follow the test clock, moved by hand, while the requests use real sockets and real time, so
 * tests advance the clock and then poll with run_until. Results are checked in the provider
 * entities, in the application's shared model list and in the captured log.
 */
#include "app/app_state/xschedule_update_models.h"

#include <gtest/gtest.h>

#include "app_state_fixture.h"
#include "default-http-client/default_http_client.h"
#include "testing/http_server.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace {

using namespace test_fixtures;
using ai::provider::Provider;
using ai::provider::ProviderModel;
using loom::app::Context;
using quorvel_ai_chat::app::app_state::xschedule_update_models;
using testing_support::HttpServer;
using testing_support::Reply;

// The proxy environment is passed explicitly, default-built, in place of whatever the options
// would hold otherwise. The timeout is a parameter because the stall test needs one shorter than
// the server's pause.
std::shared_ptr<http_client::HttpClient> loopback_client(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  options.timeout = timeout;
  return default_http_client::DefaultHttpClient::create(std::move(options));
}

// Two entries, one of type "llm" and one of type "embeddings". The refresh test expects a list of
// one, so the embedding model must be left out.
constexpr std::string_view kLMStudioModels =
    R"({"data":[{"id":"qwen3-8b","object":"model","type":"llm","publisher":"q","arch":"qwen","compatibility_type":"gguf","quantization":"Q4","state":"loaded","max_context_length":32768},)"
    R"({"id":"embed","object":"model","type":"embeddings","publisher":"n","arch":"bert","compatibility_type":"gguf","quantization":"F16","state":"not-loaded","max_context_length":2048}]})";
constexpr std::string_view kOllamaModels = R"({"models":[{"name":"llama3:8b","modified_at":"2025-01-01T00:00:00Z","size":4661224676}]})";
// Listed with Zeta first and with a vendor prefix in each name. The test expects "Alpha" at the
// front, so both the order and the "A: " prefix must change on the way in.
constexpr std::string_view kOpenRouterModels =
    R"({"data":[{"id":"z/zeta","name":"Z: Zeta","created":1,"description":"d"},{"id":"a/alpha","name":"A: Alpha","created":2,"description":"d"}]})";

struct RefreshHarness : AppStateHarness {
  HttpServer server;
  // Set the routes before the clock is moved after this call, since the first requests go out one
  // second later.
  void start_loops(std::shared_ptr<http_client::HttpClient> client) {
    start(std::move(client));
    cx.update([&](App& app) {
      xruntime::init(app);
      const AppState& s = read(app);
      for (const auto* provider : {&s.lm_studio_provider, &s.ollama_provider, &s.open_router_provider}) {
        // The URL is set before the loops are scheduled, so that their first request already goes
        // to the loopback server. The change is also what puts the URLs of the two local servers
        // into the settings file, checked later.
        provider->update(app, [&](Provider& p, Context<Provider>&) { p.set_api_url(xstd::SharedString(server.url(""))); });
      }
      // The order of the chat window's opening.
      xschedule_update_models(app, s.open_router_provider);
      xschedule_update_models(app, s.ollama_provider);
      xschedule_update_models(app, s.lm_studio_provider);
    });
  }
  // For LM Studio and Ollama an unset result means that no list has arrived yet. OpenRouter's
  // result is set even before its first fetch, so callers must look at whether the list is empty.
  // Other provider kinds give nullopt.
  std::optional<std::vector<ai::provider::ModelEntry>> fetched(ai::provider::ProviderKind kind) {
    return cx.update([&](App& app) -> std::optional<std::vector<ai::provider::ModelEntry>> {
      const Provider& p = read(app).provider(kind).read(app);
      if (auto* lm = p.get<ai::provider::ProviderKind::LMStudio>()) return lm->models;
      if (auto* ollama = p.get<ai::provider::ProviderKind::Ollama>()) return ollama->models;
      if (auto* router = p.get<ai::provider::ProviderKind::OpenRouter>()) return router->models;
      return std::nullopt;
    });
  }
};

// Counts error records by substring, so a short text such as "Failed to request models" totals the
// failures of all providers, while a longer one picks out a single provider.
std::size_t error_lines(const xlog::ScopedCapture& capture, std::string_view text) {
  std::size_t n = 0;
  for (const auto& r : capture.records())
    if (r.level == xlog::scale_level(xlog::Level::Error) && r.message.find(text) != std::string::npos) ++n;
  return n;
}

TEST(UpdateModels, FirstRefreshAfterOneSecondThenFailuresEndEachLoopKeepingItsList) {
  RefreshHarness h;
  h.server.route("GET", "/api/v0/models", Reply::json(std::string(kLMStudioModels)));
  h.server.route("GET", "/api/tags", Reply::json(std::string(kOllamaModels)));
  h.server.route("GET", "/api/v1/models", Reply::json(std::string(kOpenRouterModels)));
  xlog::ScopedCapture capture;
  // 1.5 seconds is shorter than the 5 second pause served later, which turns that stall into a
  // failed request.
  h.start_loops(loopback_client(std::chrono::milliseconds(1500)));
  h.cx.run_until_parked();
  // The test clock has not moved, so a request seen here would mean that a loop skipped its first
  // wait.
  EXPECT_EQ(h.server.request_count(), 0u);
  h.cx.advance_clock(std::chrono::seconds(1));
  using K = ai::provider::ProviderKind;
  // The replies arrive over real sockets, so one pass over the parked tasks would not be enough.
  // The wait covers all three lists before any is checked.
  ASSERT_TRUE(run_until(h.cx, [&] {
    auto lm = h.fetched(K::LMStudio);
    auto ollama = h.fetched(K::Ollama);
    return lm && ollama && !h.fetched(K::OpenRouter)->empty();
  }));
  EXPECT_EQ(h.server.request_count(), 3u);
  ASSERT_EQ(h.fetched(K::LMStudio)->size(), 1u);
  EXPECT_EQ(h.fetched(K::OpenRouter)->front().name(), "Alpha");
  h.cx.update([&](App& app) {
    std::map<std::string, std::vector<const ProviderModel*>> by_provider;
    for (const ProviderModel* m : quorvel_ai_chat::app::app_state::read_provider_models(app, h.read(app).provider_models))
      by_provider[m->provider_id().into_string()].push_back(m);
    ASSERT_EQ(by_provider["lm-studio"].size(), 1u);
    EXPECT_EQ(by_provider["lm-studio"][0]->model_id(), "qwen3-8b");
    EXPECT_TRUE(by_provider["lm-studio"][0]->model.is_enabled());
    ASSERT_EQ(by_provider["ollama"].size(), 1u);
    // Ollama's reply gives no modalities, so the model is expected to take text alone.
    EXPECT_EQ(by_provider["ollama"][0]->model.input_modalities(), std::vector<ai::provider::Modality> {ai::provider::Modality::Text});
    // Fetched without a key; without one only the placeholder is offered.
    ASSERT_EQ(by_provider["open-router"].size(), 1u);
    EXPECT_FALSE(by_provider["open-router"][0]->model.is_enabled());
  });
  // The notified local servers wrote their URLs into the settings file.
  auto config = quorvel_ai_chat::app::app_config_state::AppConfigState::load_from(h.config_path);
  EXPECT_EQ(config.lm_studio_api_url->view(), h.server.url(""));
  EXPECT_EQ(config.ollama_api_url->view(), h.server.url(""));

  // The hour later: an error status, malformed JSON and a stall.
  h.server.route("GET", "/api/v0/models", Reply::text("x", 500));
  h.server.route("GET", "/api/v1/models", Reply::json(R"({"data":[)"));
  h.server.route("GET", "/api/tags", [](const testing_support::ServedRequest&) {
    return Reply::streamed([](testing_support::ReplyStream& out) { out.pause(std::chrono::seconds(5)); }, "application/json");
  });
  // The hour starts when the first refresh ends, and the clock has stood still since. At 3599
  // seconds the count must still be 3, and the one second added next completes the 3600.
  h.cx.advance_clock(std::chrono::seconds(3599));
  h.cx.run_until_parked();
  EXPECT_EQ(h.server.request_count(), 3u);
  h.cx.advance_clock(std::chrono::seconds(1));
  ASSERT_TRUE(run_until(h.cx, [&] { return error_lines(capture, "Failed to request models, provider_name=") == 3; }));
  // The whole message is matched here, with the status and the body "x" that the server sent. The
  // other two stop before the detail, which comes from the JSON parser or the HTTP client.
  EXPECT_EQ(error_lines(capture, "Failed to request models, provider_name=LM Studio: LM Studio request models error: 500 Internal Server Error x"), 1u);
  EXPECT_EQ(error_lines(capture, "Failed to request models, provider_name=OpenRouter: OpenRouter request models error"), 1u);
  EXPECT_EQ(error_lines(capture, "Failed to request models, provider_name=Ollama: "), 1u);
  // A failed refresh must not clear what the earlier one fetched: one model, one model and two
  // models, as before.
  EXPECT_EQ(h.fetched(K::LMStudio)->size(), 1u);
  EXPECT_EQ(h.fetched(K::Ollama)->size(), 1u);
  EXPECT_EQ(h.fetched(K::OpenRouter)->size(), 2u);
  // Each loop has ended: no further request an hour on.
  std::size_t requests = h.server.request_count();
  h.cx.advance_clock(std::chrono::seconds(3600));
  h.cx.run_until_parked();
  // A request sent by mistake would need real time to reach the server's counter, so the test
  // pauses briefly before it compares.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  h.cx.run_until_parked();
  EXPECT_EQ(h.server.request_count(), requests);
  EXPECT_EQ(error_lines(capture, "Failed to request models"), 3u);
}

TEST(UpdateModels, ALocalServerNotRunningLogsOnceAndStaysUnavailable) {
  AppStateHarness h;
  xlog::ScopedCapture capture;
  h.start(loopback_client());
  h.cx.update([&](App& app) {
    xruntime::init(app);
    // Nothing is expected to listen on port 1, so the connection is refused at once and no server
    // is needed.
    h.read(app).lm_studio_provider.update(app, [](Provider& p, Context<Provider>&) { p.set_api_url("http://127.0.0.1:1"); });
    xschedule_update_models(app, h.read(app).lm_studio_provider);
  });
  h.cx.advance_clock(std::chrono::seconds(1));
  ASSERT_TRUE(run_until(h.cx, [&] { return error_lines(capture, "Failed to request models, provider_name=LM Studio") == 1; }));
  h.cx.update([&](App& app) {
    // The list stays unset, not empty, which keeps "could not be reached" apart from "has no
    // models".
    EXPECT_FALSE(h.read(app).lm_studio_provider.read(app).get<ai::provider::ProviderKind::LMStudio>()->models);
    EXPECT_TRUE(h.read(app).provider_models.read(app).empty());
  });
  // An hour on, a loop still alive would ask again and log a second error.
  h.cx.advance_clock(std::chrono::seconds(3600));
  h.cx.run_until_parked();
  EXPECT_EQ(error_lines(capture, "Failed to request models"), 1u);
}

// The application quits while each loop's request is out: the loops hold
// no provider then, so none is left behind, and the replies that come
// later find the application gone.
TEST(UpdateModels, QuittingWhileTheRequestsAreOutLeavesNoProviderBehind) {
  RefreshHarness h;
  for (const char* path : {"/api/v0/models", "/api/tags", "/api/v1/models"}) {
    // The two second pause holds each reply back, so the application goes away while all three
    // requests are still open.
    h.server.route("GET", path, [](const testing_support::ServedRequest&) {
      return Reply::streamed([](testing_support::ReplyStream& out) { out.pause(std::chrono::seconds(2)); }, "application/json");
    });
  }
  h.start_loops(loopback_client());
  h.cx.advance_clock(std::chrono::seconds(1));
  ASSERT_TRUE(run_until(h.cx, [&] { return h.server.request_count() == 3; }));
  // The harness gives up its own state before the context is released, so a provider still alive
  // at that point would be one held by a loop.
  h.state = {};
  h.cx.release();
}

}  // namespace
