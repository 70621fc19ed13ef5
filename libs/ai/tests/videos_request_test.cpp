// Video generation requests: what each provider's creation request sends
// and how its answer becomes a VideoTask; the job status mapping.

#include <gtest/gtest.h>

#include "ai/provider/video_generation.h"
#include "ai/provider/video_job.h"
#include "io-runtime/runtime.h"
#include "media_test_support.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace videos_request_test {

using namespace media_test;

// Only compared as text: the recording client supplies the answers, so nothing has to listen here.
constexpr const char* kBase = "http://127.0.0.1:9";

// Returns the client together with the provider that uses it, so a test can look at what was sent
// after the call. Answers are handed out in the order given.
template <ProviderKind K>
std::pair<std::shared_ptr<RecordingClient>, Provider> setup(std::string name, std::vector<Answer> answers,
                                                           std::optional<std::string> key = std::string("test-key-123456")) {
  auto client = std::make_shared<RecordingClient>(std::move(answers));
  // The client is copied, not moved, into make_provider because the returned pair needs it too.
  return { client, make_provider<K>(std::move(name), kBase, client, std::move(key)) };
}

// Sets the optional fields only when given. An unset field has to be missing from the body, not
// sent as empty text.
VideoGenerationRequest video(std::string model, Content content, std::optional<std::string> seconds = std::nullopt,
                             std::optional<std::string> size = std::nullopt) {
  VideoGenerationRequest r;
  r.model_id = xstd::SharedString(std::move(model));
  r.content = std::move(content);
  if (seconds) r.seconds = xstd::SharedString(std::move(*seconds));
  if (size) r.size = xstd::SharedString(std::move(*size));
  return r;
}

Content text(std::string t) { return Content(xstd::SharedString(std::move(t))); }

TEST(VideoRequests, UnsupportedProvidersAndMissingKeysFailBeforeSending) {
  // This provider has a key, so the refusal can only come from its kind and not from a missing
  // key.
  auto [a_client, anthropic] = setup<ProviderKind::Anthropic>("Anthropic", {});
  EXPECT_EQ(run(request_video_generation(anthropic, video("m", text("p")))).error().display(),
            "Anthropic does not support video request");
  struct Case {
    std::shared_ptr<RecordingClient> client;
    Provider provider;
    std::string text;
  };
  // setup takes the kind as a template argument, so the rows are built one by one. The blocks let
  // each reuse the names c and p.
  std::vector<Case> cases;
  {
    auto [c, p] = setup<ProviderKind::OpenAI>("OpenAI", {}, std::nullopt);
    cases.push_back({ c, p, "Provide your OpenAI API key in settings to continue" });
  }
  {
    auto [c, p] = setup<ProviderKind::XAI>("xAI", {}, std::nullopt);
    cases.push_back({ c, p, "provide your xAI API key in the settings to continue" });
  }
  {
    auto [c, p] = setup<ProviderKind::Replicate>("Replicate", {}, std::nullopt);
    cases.push_back({ c, p, "provide your Replicate API token in the settings to continue" });
  }
  {
    auto [c, p] = setup<ProviderKind::KlingAI>("Kling AI", {}, std::nullopt);
    cases.push_back({ c, p, "Provide your Kling AI API key in settings to continue" });
  }
  for (auto& c : cases) {
    // One model id serves all the rows, since the missing key has to be noticed whatever the model
    // is.
    EXPECT_EQ(run(request_video_generation(c.provider, video("kling-v1-t2v", text("p")))).error().display(), c.text);
    EXPECT_TRUE(c.client->sent().empty());
  }
  EXPECT_TRUE(a_client->sent().empty());
}

// Unsupported values are replaced or dropped, not passed on: the model "sora-3" becomes "sora-2",
// and "10" seconds and the size "16:9" disappear from the body, while "12" and "1024x1792" are
// kept.
TEST(VideoRequests, OpenAIBodies) {
  struct Case {
    std::string model;
    std::optional<std::string> seconds, size;
    std::string body;
  };
  const std::vector<Case> cases = {
    { "sora-2-pro", "8", "1280x720", R"({"prompt":"a boat","model":"sora-2-pro","seconds":"8","size":"1280x720"})" },
    { "sora-3", std::nullopt, std::nullopt, R"({"prompt":"a boat","model":"sora-2"})" },
    { "sora-2-2025-12-08", "10", "16:9", R"({"prompt":"a boat","model":"sora-2-2025-12-08"})" },
    { "sora-2", "12", "1024x1792", R"({"prompt":"a boat","model":"sora-2","seconds":"12","size":"1024x1792"})" },
  };
  for (const Case& c : cases) {
    auto [client, provider] = setup<ProviderKind::OpenAI>("OpenAI", { { 200, R"({"id":"video_1","status":"queued"})" } });
    auto task = run(request_video_generation(provider, video(c.model, text("a boat"), c.seconds, c.size)));
    ASSERT_TRUE(task) << task.error().display();
    // The answer says "queued", yet the task carries no status: for OpenAI only the id is taken
    // from the creation answer.
    EXPECT_EQ(*task, (VideoTask { "video_1", std::nullopt, std::nullopt }));
    auto sent = client->sent().at(0);
    EXPECT_EQ(sent.uri, std::string(kBase) + "/v1/videos");
    // The order of the headers is part of the check. OpenAI sends Authorization first, while xAI
    // and Replicate send Content-Type first.
    EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Authorization", "Content-Type" }));
    EXPECT_EQ(sent.body, c.body);
  }
}

TEST(VideoRequests, OpenAIAnswers) {
  xlog::ScopedCapture capture;
  // Three calls use up these answers in turn: an id without a status, a success without an id, and
  // an HTTP error.
  auto [client, provider] = setup<ProviderKind::OpenAI>("OpenAI", { { 200, R"({"id":"v2"})" }, { 200, R"({"object":"video"})" },
                                                                    { 401, R"({"error":{"message":"Incorrect API key provided"}})" } });
  EXPECT_TRUE(run(request_video_generation(provider, video("sora-2", text("p")))));
  // The first answer has no status, so the logged "queued" is the default that was filled in.
  EXPECT_TRUE(capture.contains("ai::provider::open_ai::provider", "status=queued"));
  EXPECT_EQ(run(request_video_generation(provider, video("sora-2", text("p")))).error().display(),
            "no id returned from OpenAI video generation API");
  EXPECT_EQ(run(request_video_generation(provider, video("sora-2", text("p")))).error().display(),
            "Incorrect API key provided");
  // Covers the records of all three calls, failed ones included: the key must not appear in any
  // message.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("test-key-123456"), std::string::npos);
}

TEST(VideoRequests, XAIBodyTakesTheFirstRemoteFileAsImage) {
  auto [client, provider] = setup<ProviderKind::XAI>("xAI", { { 200, R"({"request_id":"req-1"})" }, { 200, R"({"id":"x"})" } });
  auto task = run(request_video_generation(
      provider, video("grok-imagine-video", parts({ text_part("waves"), remote_part("https://i/1.png"), remote_part("https://i/2.png") }), "6", "16:9")));
  // The task is read next, so an error has to stop the test here with its text.
  ASSERT_TRUE(task) << task.error().display();
  EXPECT_EQ(task->id, "req-1");
  EXPECT_FALSE(task->async_status);
  auto sent = client->sent().at(0);
  EXPECT_EQ(sent.uri, std::string(kBase) + "/v1/videos/generations");
  EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Content-Type", "Authorization" }));
  EXPECT_EQ(sent.body, R"({"model":"grok-imagine-video","prompt":"waves","duration":"6","aspect_ratio":"16:9","image":{"url":"https://i/1.png"}})");
  // The second answer has an "id" but no "request_id", and the former is not accepted in its
  // place.
  EXPECT_EQ(run(request_video_generation(provider, video("grok-imagine-video", parts({ remote_part("https://i/1.png") })))).error().display(),
            "no request_id returned from xAI video generation API");
  // Without a text part the prompt is sent as an empty string, whereas the unset duration and
  // aspect ratio are left out altogether.
  EXPECT_EQ(client->sent().at(1).body, R"({"model":"grok-imagine-video","prompt":"","image":{"url":"https://i/1.png"}})");
}

TEST(VideoRequests, ReplicateBodiesAndFirstStatus) {
  struct Case {
    // A model with a version, "owner/name:v1", goes to /predictions with "version" in the body.
    // Without one, the name moves into the path and the body has no version.
    std::string model;
    std::string path;
    // Empty means the body is not compared. The last two rows are only about the status.
    std::string body;
    std::string answer;
    std::optional<AsyncStatus> status;
  };
  const std::vector<Case> cases = {
    { "owner/name:v1", "/predictions", R"({"input":{"prompt":"a\n\nb","aspect_ratio":"16:9","duration":"5","image":"https://i/1.png"},"version":"v1"})",
      R"({"id":"p1","status":"starting"})", AsyncStatus::awaiting() },
    { "owner/name", "/models/owner/name/predictions", R"({"input":{"prompt":"a\n\nb","aspect_ratio":"16:9","duration":"5","image":"https://i/1.png"}})",
      R"({"id":"p1","status":"failed"})", AsyncStatus::errored("Video request error") },
    { "owner/name", "/models/owner/name/predictions", "", R"({"id":"p1"})", AsyncStatus::awaiting() },
    { "owner/name", "/models/owner/name/predictions", "", R"({"id":"p1","status":"succeeded"})", AsyncStatus::succeeded() },
  };
  for (const Case& c : cases) {
    auto [client, provider] = setup<ProviderKind::Replicate>("Replicate", { { 201, c.answer } });
    // The image stands between the two texts, and the expected prompt is still "a", a blank line
    // and "b": texts are joined in order and the image is sent in its own field.
    auto task = run(request_video_generation(
        provider, video(c.model, parts({ text_part("a"), remote_part("https://i/1.png"), text_part("b") }), "5", "16:9")));
    ASSERT_TRUE(task) << task.error().display();
    EXPECT_EQ(task->id, "p1");
    // Unlike the other two, Replicate's task has a status from the start. A "failed" answer still
    // gives a valid task with an errored status, and a missing word reads as awaiting.
    EXPECT_EQ(task->async_status, c.status) << c.answer;
    auto sent = client->sent().at(0);
    EXPECT_EQ(sent.uri, std::string(kBase) + c.path);
    EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Content-Type", "Authorization" }));
    if (!c.body.empty()) {
      EXPECT_EQ(sent.body, c.body);
    }
  }
  // A success without an id is an error of its own, while the 422 answer passes on the text in
  // "detail".
  auto [client, provider] = setup<ProviderKind::Replicate>("Replicate", { { 200, R"({"status":"starting"})" }, { 422, R"({"detail":"bad input"})" } });
  EXPECT_EQ(run(request_video_generation(provider, video("o/n", text("p")))).error().display(),
            "no id returned from Replicate video generation API");
  EXPECT_EQ(run(request_video_generation(provider, video("o/n", text("p")))).error().display(), "bad input");
}

TEST(VideoRequests, SuccessBodiesThatAreNotJson) {
  // The first body is cut off in the middle of an object. The second holds two bytes that cannot
  // occur in UTF-8, so it must fail before any JSON is parsed.
  auto [client, provider] = setup<ProviderKind::OpenAI>("OpenAI", { { 200, "{\"id\":" }, { 200, std::string("\xff\xfe", 2) } });
  // Only the failure is checked here, not the wording of the parse error.
  EXPECT_FALSE(run(request_video_generation(provider, video("sora-2", text("p")))));
  EXPECT_EQ(run(request_video_generation(provider, video("sora-2", text("p")))).error().display(),
            "stream did not contain valid UTF-8");
}

// Words are matched exactly, so "Succeeded" with a capital counts as unknown and reads as
// awaiting. An error text is used only for a failed job and ignored otherwise.
TEST(VideoJobStatus, Mapping) {
  EXPECT_EQ(video_job_status("succeeded", std::nullopt), AsyncStatus::succeeded());
  EXPECT_EQ(video_job_status("Succeeded", std::nullopt), AsyncStatus::awaiting());
  EXPECT_EQ(video_job_status("canceled", std::nullopt), AsyncStatus::errored("Video request error"));
  EXPECT_EQ(video_job_status("failed", xstd::SharedString("out of memory")), AsyncStatus::errored("out of memory"));
  EXPECT_EQ(video_job_status("in progress", xstd::SharedString("ignored")), AsyncStatus::awaiting());
  EXPECT_EQ(AsyncStatus::errored("x").debug(), "Errored(\"x\")");
}

TEST(VideoJob, TimerSleeperWaitsOnItsExecutor) {
  auto runtime = io_runtime::Runtime::create({ .workers = 1, .blocking_threads = 1 }).value();
  TimerSleeper sleeper(runtime->executor());
  // Taken before the task is spawned, so the measured span covers the whole sleep. A steady clock
  // is not affected by changes to the system time.
  auto started = std::chrono::steady_clock::now();
  // The sleeper is captured by reference, which holds because run waits for the task before the
  // sleeper goes out of scope.
  auto task = runtime->spawn([&sleeper]() -> scheduler::Task<int> {
    co_await sleeper.sleep(std::chrono::milliseconds(30));
    co_return 1;
  });
  EXPECT_EQ(run(std::move(task)), 1);
  // Only the lower bound is tested, since a busy machine may wake the task much later.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
}

}  // namespace videos_request_test
}  // namespace ai::provider
