// One status check of a video job per provider, against a recording client:
// the URL and key it asks with, and how each provider's status words,
// error texts and video URLs read, missing fields included.

#include <gtest/gtest.h>

#include "ai/provider/video_job.h"
#include "media_test_support.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace video_status_check_test {

using namespace media_test;
using media_test::make_provider;

// The recording client answers every request itself, so this host is not contacted. It has no
// trailing slash because the paths added to it start with one.
constexpr const char* kBase = "https://video.example.test";

// Maps a kind known only at run time to make_provider, which takes it as a template argument.
// Leaving out the key gives the test key, while passing std::nullopt explicitly builds a provider
// without one.
Provider provider_of(ProviderKind kind, std::shared_ptr<http_client::HttpClient> client,
                     std::optional<std::string> key = std::string("test-key-123456")) {
  switch (kind) {
    case ProviderKind::OpenAI: return make_provider<ProviderKind::OpenAI>("OpenAI", kBase, std::move(client), std::move(key));
    case ProviderKind::XAI: return make_provider<ProviderKind::XAI>("xAI", kBase, std::move(client), std::move(key));
    // Any kind without its own case becomes Replicate, so a table row for a further provider needs
    // a case here first or it will test the wrong one.
    default: return make_provider<ProviderKind::Replicate>("Replicate", kBase, std::move(client), std::move(key));
  }
}

// Builds the expected URL apart from the code under test. For job_1 the path is /predictions/job_1
// on Replicate and /v1/videos/job_1 on the other two.
std::string status_url(ProviderKind kind, std::string_view id) {
  return std::string(kBase) + (kind == ProviderKind::Replicate ? "/predictions/" : "/v1/videos/") + std::string(id);
}

// Each row gives one 200 answer to a fresh client and compares the parsed status and URL. Unknown
// or missing status words must read as still waiting, and a failure without a text must get the
// provider's default message.
TEST(VideoStatusCheck, StatusWordsErrorTextsAndVideoUrlsOfEachProvider) {
  struct Case {
    ProviderKind kind;
    const char* body;
    AsyncStatus status;
    std::optional<std::string> video_url;  // none: absent or empty
  };
  // The expected content URL is the status URL plus "/content". It is built from the job id alone,
  // which is why even the "{}" row expects it.
  const std::string open_ai_content = status_url(ProviderKind::OpenAI, "job_1") + "/content";
  const std::vector<Case> cases = {
    // OpenAI's content URL comes with every answer, finished or not.
    { ProviderKind::OpenAI, R"({"status":"in_progress"})", AsyncStatus::awaiting(), open_ai_content },
    { ProviderKind::OpenAI, R"({"status":"completed"})", AsyncStatus::succeeded(), open_ai_content },
    { ProviderKind::OpenAI, R"({"status":"failed"})", AsyncStatus::errored(xstd::SharedString("Video request error")), open_ai_content },
    { ProviderKind::OpenAI, R"({"status":"failed","error":{"message":"Blocked"}})", AsyncStatus::errored(xstd::SharedString("Blocked")), open_ai_content },
    { ProviderKind::OpenAI, "{}", AsyncStatus::awaiting(), open_ai_content },  // "queued"
    { ProviderKind::OpenAI, R"({"status":7})", AsyncStatus::awaiting(), open_ai_content },  // not a text: the default
    { ProviderKind::XAI, R"({"status":"expired"})", AsyncStatus::errored(xstd::SharedString("Unexpected error")), std::nullopt },
    { ProviderKind::XAI, R"({"status":"failed","error":{"message":"No credits"}})", AsyncStatus::errored(xstd::SharedString("No credits")), std::nullopt },
    { ProviderKind::XAI, R"({"status":"done","video":{"url":"https://cdn.example.test/v.mp4"}})", AsyncStatus::succeeded(),
      "https://cdn.example.test/v.mp4" },
    { ProviderKind::XAI, R"({"status":"done"})", AsyncStatus::succeeded(), std::nullopt },
    { ProviderKind::XAI, "{}", AsyncStatus::awaiting(), std::nullopt },  // "pending"
    { ProviderKind::Replicate, R"({"status":"canceled","error":"Stopped by its owner"})",
      AsyncStatus::errored(xstd::SharedString("Stopped by its owner")), std::nullopt },
    { ProviderKind::Replicate, R"({"status":"failed"})", AsyncStatus::errored(xstd::SharedString("Video request error")), std::nullopt },
    { ProviderKind::Replicate, R"({"status":"processing"})", AsyncStatus::awaiting(), std::nullopt },
    { ProviderKind::Replicate, "{}", AsyncStatus::awaiting(), std::nullopt },  // "starting"
    { ProviderKind::Replicate, R"({"status":"succeeded","output":"https://cdn.example.test/r.mp4"})", AsyncStatus::succeeded(),
      "https://cdn.example.test/r.mp4" },
    // A list of outputs is not a URL.
    { ProviderKind::Replicate, R"({"status":"succeeded","output":["https://a","https://b"]})", AsyncStatus::succeeded(), std::nullopt },
  };
  for (const Case& c : cases) {
    // A client per row keeps the sent list to that row's single request.
    auto client = std::make_shared<RecordingClient>(std::vector<Answer> { { 200, c.body } });
    auto checked = run(poll_video_generation(provider_of(c.kind, client), xstd::SharedString("model"), xstd::SharedString("job_1")));
    // The result is dereferenced below, so a failed check has to stop the test here. The remaining
    // rows are then not run.
    ASSERT_TRUE(checked) << c.body << ": " << checked.error().display();
    // None of the bodies carries an id, so the one in the result must be the id that was asked
    // for.
    EXPECT_EQ(checked->id, xstd::SharedString("job_1"));
    // The field is optional, so the expected value is wrapped too: a check that leaves the status
    // unset fails instead of passing as waiting.
    EXPECT_EQ(checked->async_status, std::optional<AsyncStatus>(c.status)) << c.body;
    std::optional<std::string> url;
    // Folds an absent URL and an empty one into std::nullopt, since the table does not tell them
    // apart.
    if (checked->video_url && !checked->video_url->empty()) url = checked->video_url->into_string();
    EXPECT_EQ(url, c.video_url) << c.body;
    auto sent = client->sent();
    // Guards the indexing of sent[0] and shows that one check makes one request, with no retry or
    // second lookup.
    ASSERT_EQ(sent.size(), 1u) << c.body;
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].uri, status_url(c.kind, "job_1"));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer test-key-123456");
  }
}

// Each step of a check is logged at debug level under the provider's target,
// in the provider's own words.
TEST(VideoStatusCheck, EachStepIsLoggedUnderTheProvidersTarget) {
  struct Case {
    ProviderKind kind;
    const char* body;
    // Only records under this log target are compared.
    const char* target;
    // The complete messages in the order they are logged. The names before the equals sign differ
    // by provider: the same id is video_task_id for OpenAI and Replicate but task_id for xAI.
    std::vector<std::string> lines;
  };
  const std::string open_ai_url = status_url(ProviderKind::OpenAI, "job_1");
  const std::vector<Case> cases = {
    { ProviderKind::OpenAI, R"({"status":"in_progress"})", "ai::provider::open_ai::provider",
      { "video_task_id=job_1", "api_url=" + open_ai_url, "http_response.status=200 OK",
        R"(response_body={"status":"in_progress"})", "status=in_progress", "error_message=None", "async_status=Awaiting",
        "video_url=" + open_ai_url + "/content" } },
    { ProviderKind::XAI, R"({"status":"expired","error":{"message":"Too old"}})", "ai::provider::x_ai::provider",
      { "task_id=job_1", "status_api_url=" + status_url(ProviderKind::XAI, "job_1"), "http_response.status=200 OK",
        R"(response_body={"status":"expired","error":{"message":"Too old"}})", "status=expired",
        R"(error_message="Too old")", R"(async_status=Errored("Too old"))", "video_url=None" } },
    { ProviderKind::Replicate, R"({"status":"succeeded","output":"https://cdn.example.test/r.mp4"})",
      "ai::provider::replicate::provider",
      { "video_task_id=job_1", "status_api_url=" + status_url(ProviderKind::Replicate, "job_1"),
        "status_response_status=200 OK", R"(response_body={"status":"succeeded","output":"https://cdn.example.test/r.mp4"})",
        "status=succeeded", "error_message=None", "async_status=Succeeded", "video_url=https://cdn.example.test/r.mp4" } },
  };
  for (const Case& c : cases) {
    auto client = std::make_shared<RecordingClient>(std::vector<Answer> { { 200, c.body } });
    // The capture has to exist before the check runs, and one per row keeps the lines of earlier
    // rows out of the comparison.
    xlog::ScopedCapture capture;
    auto checked = run(poll_video_generation(provider_of(c.kind, client), xstd::SharedString("model"), xstd::SharedString("job_1")));
    ASSERT_TRUE(checked) << c.body;
    std::vector<std::string> lines;
    for (const auto& record : capture.records()) {
      // Other targets may log during the same check, and their records must not disturb the exact
      // comparison below.
      if (record.target != c.target) continue;
      // Records hold levels on the scale that scale_level produces, so Debug is converted before
      // it is compared.
      EXPECT_EQ(record.level, xlog::scale_level(xlog::Level::Debug)) << record.message;
      lines.push_back(record.message);
    }
    // Comparing whole vectors pins number and order: a missing, added or swapped line fails the
    // row.
    EXPECT_EQ(lines, c.lines) << c.target;
  }
}

// An HTTP error must come back as a failed result. Were it read as a job status, a missing
// "status" field would make the job look as if it were still waiting.
TEST(VideoStatusCheck, AnErrorStatusIsTheProvidersErrorNotAJobStatus) {
  struct Case {
    ProviderKind kind;
    const char* body;
    // OpenAI and xAI nest the message under "error", whereas Replicate puts it in a top-level
    // "detail".
    const char* message;
  };
  const std::vector<Case> cases = {
    { ProviderKind::OpenAI, R"({"error":{"message":"Video not found"}})", "Video not found" },
    { ProviderKind::XAI, R"({"error":{"message":"Unknown request id"}})", "Unknown request id" },
    { ProviderKind::Replicate, R"({"detail":"Prediction not found"})", "Prediction not found" },
  };
  for (const Case& c : cases) {
    auto client = std::make_shared<RecordingClient>(std::vector<Answer> { { 404, c.body } });
    auto checked = run(poll_video_generation(provider_of(c.kind, client), xstd::SharedString("model"), xstd::SharedString("gone")));
    ASSERT_FALSE(checked) << c.body;
    // Searches the whole error chain for the message, so any context wrapped around it does not
    // matter.
    EXPECT_NE(checked.error().display_chain().find(c.message), std::string::npos) << checked.error().display_chain();
  }
}

TEST(VideoStatusCheck, WithoutAKeyEachProviderRefusesInItsOwnWordsBeforeAnyRequest) {
  struct Case {
    ProviderKind kind;
    // Compared exactly, capital letters included: OpenAI's text starts with "Provide" and the
    // other two with "provide".
    const char* error;
  };
  const std::vector<Case> cases = {
    { ProviderKind::OpenAI, "Provide your OpenAI API key in settings to continue" },
    { ProviderKind::XAI, "provide your xAI API key in the settings to continue" },
    { ProviderKind::Replicate, "provide your Replicate API token in the settings to continue" },
  };
  for (const Case& c : cases) {
    // No answers are prepared, because no request is expected.
    auto client = std::make_shared<RecordingClient>();
    auto checked = run(poll_video_generation(provider_of(c.kind, client, std::nullopt), xstd::SharedString("model"),
                                             xstd::SharedString("job_1")));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().display(), c.error);
    // An empty list shows that the key is checked before anything is sent.
    EXPECT_TRUE(client->sent().empty());
  }
}

}  // namespace video_status_check_test
}  // namespace ai::provider
