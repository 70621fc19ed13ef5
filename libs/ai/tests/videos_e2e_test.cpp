// Video jobs end to end against a real HTTP server on 127.0.0.1: the
// creation request, the status checks, the download of the finished video
// (byte-identical on disk), a job that fails and one that never finishes.
// The waits between checks go through a sleeper that only records them.

#include <gtest/gtest.h>

#include "ai/provider/video_generation.h"
#include "ai/provider/video_job.h"
#include "media_test_support.h"
#include "testing/media_server.h"
#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace videos_e2e_test {

using namespace media_test;
using media_test::make_provider;
using testing_support::MediaServer;
using testing_support::mp4_bytes;
using testing_support::Reply;
using testing_support::TempDir;

// Stands in for real waiting: 120 waits of five seconds would take ten minutes, but here they only
// add entries to a list.
class RecordingSleeper final : public Sleeper {
 public:
  // Finishes without suspending on a timer, so the following loop goes straight on to its next
  // check.
  scheduler::Task<void> sleep(std::chrono::milliseconds duration) override {
    waits.push_back(duration);
    co_return;
  }
  // One entry per wait, in call order. Tests read both the number of waits and their lengths from
  // it.
  std::vector<std::chrono::milliseconds> waits;
};

// Points a provider at the local server through a real HTTP client, so requests and answers cross
// an actual connection.
template <ProviderKind K>
Provider provider_at(const MediaServer& server, std::string name, std::string key = "test-key-123456") {
  return make_provider<K>(std::move(name), server.base_url(), real_client(), std::move(key));
}

// Leaves the two optional fields unset, so the creation bodies compared below hold only the model
// and the prompt.
VideoGenerationRequest video(std::string model, std::string prompt) {
  return { xstd::SharedString(std::move(model)), Content(xstd::SharedString(std::move(prompt))), std::nullopt, std::nullopt };
}

// Creation, following and download, as the video send flow runs them.
scheduler::Task<xstd::Result<File>> generate(Provider provider, VideoGenerationRequest request, Sleeper& sleeper,
                                             std::filesystem::path files_dir) {
  // Copied before the request is moved into the creation call, because following the job needs the
  // model id afterwards.
  xstd::SharedString model = request.model_id;
  auto started = co_await request_video_generation(provider, std::move(request));
  // CO_TRY ends the coroutine with the error if creation failed. Errors from creation, following
  // and download thus reach the test through the same result.
  VideoTask task = CO_TRY(std::move(started));
  // The sleeper is held by reference and must outlive this coroutine. The tests declare it first
  // and run the task to its end.
  auto followed = co_await follow_video_job(provider, model, task.id, sleeper);
  VideoTask done = CO_TRY(std::move(followed));
  // The dereference relies on following to succeed only with a URL. A job that succeeds with an
  // empty one ends as an error before this line, as the p8 row below shows.
  co_return co_await download_video_file(*done.video_url, provider, std::move(files_dir));
}

TEST(VideosEndToEnd, OpenAIJobIsFollowedAndItsContentDownloadedWithTheKey) {
  TempDir dir;
  MediaServer server;
  std::string mp4 = mp4_bytes(std::string(100000, 'v'));
  server.answer("POST", "/v1/videos", Reply::json(R"({"id":"video_123","status":"queued"})"));
  // Three answers in turn mean three checks: two that keep the job going and one that ends it.
  server.answer_in_turn("GET", "/v1/videos/video_123",
                        { Reply::json(R"({"id":"video_123","status":"queued"})"), Reply::json(R"({"id":"video_123","status":"in_progress"})"),
                          Reply::json(R"({"id":"video_123","status":"completed"})") });
  server.serve_bytes("/v1/videos/video_123/content", mp4, "video/mp4");
  RecordingSleeper sleeper;
  auto file = run(generate(provider_at<ProviderKind::OpenAI>(server, "OpenAI"), video("sora-2", "a boat"), sleeper, dir / "files"));
  ASSERT_TRUE(file) << file.error().display();
  EXPECT_EQ(file->file_type, FileType::Mp4);
  EXPECT_EQ(read_file(std::string(file->path.view())), mp4);
  // There is a wait before every check, the first included, so three checks give three waits of
  // five seconds each.
  EXPECT_EQ(sleeper.waits, std::vector<std::chrono::milliseconds>(3, std::chrono::seconds(5)));
  // at(0) throws if the content was never requested, which fails the test instead of reading past
  // the end.
  auto download = server.requests_to("GET", "/v1/videos/video_123/content").at(0);
  EXPECT_EQ(download.header("Authorization"), std::optional<std::string>("Bearer test-key-123456"));
  // Compares the body as text, so the order of the fields counts as well as their values.
  EXPECT_EQ(server.requests_to("POST", "/v1/videos").at(0).body, R"({"prompt":"a boat","model":"sora-2"})");
}

// Here the id arrives as "request_id" and the video's address only with the finished answer,
// unlike OpenAI, whose content path follows from the id.
TEST(VideosEndToEnd, XAIJobGivesItsVideoUrl) {
  TempDir dir;
  MediaServer server;
  std::string mp4 = mp4_bytes("grok video");
  server.answer("POST", "/v1/videos/generations", Reply::json(R"({"request_id":"req_1"})"));
  // The server's address is known only at run time, so the video URL is spliced into the answer.
  // It leads back to the same server under a path outside the API.
  server.answer_in_turn("GET", "/v1/videos/req_1",
                        { Reply::json(R"({"status":"pending"})"),
                          Reply::json(R"({"status":"done","video":{"url":")" + server.url("/cdn/req_1.mp4") + R"(","duration":6}})") });
  server.serve_bytes("/cdn/req_1.mp4", mp4, "video/mp4");
  RecordingSleeper sleeper;
  auto file = run(generate(provider_at<ProviderKind::XAI>(server, "xAI"), video("grok-imagine-video", "waves"), sleeper, dir / "files"));
  ASSERT_TRUE(file) << file.error().display();
  EXPECT_EQ(read_file(std::string(file->path.view())), mp4);
  // Only OpenAI's own content endpoint gets the key.
  EXPECT_FALSE(server.requests_to("GET", "/cdn/req_1.mp4").at(0).header("Authorization"));
}

TEST(VideosEndToEnd, ReplicateJobStillWaitsBeforeItsFirstCheck) {
  TempDir dir;
  MediaServer server;
  std::string mp4 = mp4_bytes("replicate video");
  // Creation already reports success but carries no output, so the video URL can only come from a
  // later check.
  server.answer("POST", "/models/minimax/video-01/predictions", Reply::json(R"({"id":"pred_1","status":"succeeded"})", 201));
  server.answer("GET", "/predictions/pred_1",
                Reply::json(R"({"id":"pred_1","status":"succeeded","output":")" + server.url("/out/pred_1.mp4") + R"("})"));
  server.serve_bytes("/out/pred_1.mp4", mp4, "video/mp4");
  RecordingSleeper sleeper;
  auto file = run(generate(provider_at<ProviderKind::Replicate>(server, "Replicate"), video("minimax/video-01", "owl"), sleeper, dir / "files"));
  ASSERT_TRUE(file) << file.error().display();
  EXPECT_EQ(read_file(std::string(file->path.view())), mp4);
  // One wait although creation said "succeeded": the first status does not shorten the loop.
  EXPECT_EQ(sleeper.waits.size(), 1u);
}

// The check must go under the same image2video path that created the job. generate passes on only
// the provider, the model id and the task id, so the path has to follow from those.
TEST(VideosEndToEnd, KlingAIJobIsQueriedUnderItsPath) {
  TempDir dir;
  MediaServer server;
  std::string mp4 = mp4_bytes("kling video");
  server.answer("POST", "/v1/videos/image2video",
                Reply::json(R"({"code":0,"message":"SUCCEED","request_id":"r","data":{"task_id":"task_7","task_status":"submitted"}})"));
  server.answer_in_turn("GET", "/v1/videos/image2video/task_7",
                        { Reply::json(R"({"code":0,"message":"SUCCEED","data":{"task_id":"task_7","task_status":"processing"}})"),
                          Reply::json(R"({"code":0,"message":"SUCCEED","data":{"task_id":"task_7","task_status":"succeed",)"
                                      R"("task_result":{"videos":[{"id":"v","url":")" + server.url("/kling/v.mp4") + R"(","duration":"5"}]}}})") });
  server.serve_bytes("/kling/v.mp4", mp4, "video/mp4");
  RecordingSleeper sleeper;
  // The key has two halves joined by a colon. It is not sent as it stands: the headers checked
  // below carry a generated token.
  auto file = run(generate(provider_at<ProviderKind::KlingAI>(server, "Kling AI", "ak:sk"), video("kling-v2.6-i2v", "dance"), sleeper, dir / "files"));
  ASSERT_TRUE(file) << file.error().display();
  EXPECT_EQ(read_file(std::string(file->path.view())), mp4);
  auto create = server.requests_to("POST", "/v1/videos/image2video").at(0);
  // The model id is rewritten for the request: "kling-v2.6-i2v" is sent as "kling-v2-6", with the
  // suffix gone and the dot turned into a dash.
  EXPECT_EQ(create.body, R"({"model_name":"kling-v2-6","prompt":"dance"})");
  auto checks = server.requests_to("GET", "/v1/videos/image2video/task_7");
  ASSERT_EQ(checks.size(), 2u);
  // A fresh token for each request.
  EXPECT_EQ(create.header("Authorization")->rfind("Bearer ey", 0), 0u);
  // rfind with position 0 matches only at the start, so this is a prefix test. The rest of the
  // token is not compared.
  EXPECT_EQ(checks[0].header("Authorization")->rfind("Bearer ey", 0), 0u);
}

// Each job is created successfully and ends at its first check. The rows cover a plain error text,
// a nested one, a default text, and a success whose URL is empty and so still counts as a failure.
TEST(VideosEndToEnd, FailedJobsEndWithTheirMessage) {
  struct Case {
    ProviderKind kind;
    std::string create_path, create_body, check_path, check_body, error;
  };
  const std::vector<Case> cases = {
    { ProviderKind::Replicate, "/models/o/n/predictions", R"({"id":"p9","status":"starting"})", "/predictions/p9",
      R"({"id":"p9","status":"failed","error":"CUDA out of memory"})", "CUDA out of memory" },
    { ProviderKind::OpenAI, "/v1/videos", R"({"id":"v9"})", "/v1/videos/v9",
      R"({"id":"v9","status":"failed","error":{"code":"moderation","message":"Blocked by moderation"}})", "Blocked by moderation" },
    { ProviderKind::XAI, "/v1/videos/generations", R"({"request_id":"x9"})", "/v1/videos/x9", R"({"status":"expired"})", "Unexpected error" },
    { ProviderKind::Replicate, "/models/o/n/predictions", R"({"id":"p8"})", "/predictions/p8", R"({"id":"p8","status":"succeeded","output":""})",
      "Empty video_url, video_task_id=p8" },
  };
  for (const Case& c : cases) {
    TempDir dir;
    MediaServer server;
    server.answer("POST", c.create_path, Reply::json(c.create_body));
    server.answer("GET", c.check_path, Reply::json(c.check_body));
    // The kind is a template argument of provider_at, so the row's value has to be turned into one
    // of three separate calls.
    Provider provider = c.kind == ProviderKind::OpenAI ? provider_at<ProviderKind::OpenAI>(server, "OpenAI")
                        : c.kind == ProviderKind::XAI  ? provider_at<ProviderKind::XAI>(server, "xAI")
                                                       : provider_at<ProviderKind::Replicate>(server, "Replicate");
    RecordingSleeper sleeper;
    // Replicate's creation path contains owner and name, so its model must have that form to reach
    // /models/o/n/predictions. For the others any id will do.
    auto file = run(generate(provider, video(c.kind == ProviderKind::Replicate ? "o/n" : "m", "p"), sleeper, dir / "files"));
    ASSERT_FALSE(file) << c.check_body;
    EXPECT_EQ(file.error().display(), c.error);
    EXPECT_EQ(sleeper.waits.size(), 1u);
    // A failed job must leave nothing in the target directory, not even a partial file.
    EXPECT_EQ(entries(dir / "files"), std::vector<std::string> {});
  }
}

// A check answered with an HTTP error ends the following with that error. It is not taken as "not
// finished yet", which would go on asking until the time limit.
TEST(VideosEndToEnd, AFailedCheckEndsTheJobAtOnce) {
  MediaServer server;
  server.answer("POST", "/v1/videos", Reply::json(R"({"id":"v1"})"));
  server.answer("GET", "/v1/videos/v1", Reply::json(R"({"error":{"message":"Invalid API key"}})", 401));
  RecordingSleeper sleeper;
  TempDir dir;
  auto file = run(generate(provider_at<ProviderKind::OpenAI>(server, "OpenAI"), video("sora-2", "p"), sleeper, dir.path()));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().display(), "Invalid API key");
  // Exactly one check was made, so the failure was not retried.
  EXPECT_EQ(server.requests_to("GET", "/v1/videos/v1").size(), 1u);
}

TEST(VideosEndToEnd, AJobThatNeverFinishesTimesOutAfterTheLastCheck) {
  MediaServer server;
  server.answer("POST", "/v1/videos", Reply::json(R"({"id":"slow_1","status":"queued"})"));
  // One fixed answer serves all the checks, so the job can end only through the limit on attempts.
  server.answer("GET", "/v1/videos/slow_1", Reply::json(R"({"id":"slow_1","status":"in_progress","progress":3})"));
  RecordingSleeper sleeper;
  TempDir dir;
  xlog::ScopedCapture capture;
  auto file = run(generate(provider_at<ProviderKind::OpenAI>(server, "OpenAI"), video("sora-2", "p"), sleeper, dir.path()),
                  std::chrono::seconds(60));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().display(), "Request video timed out, video_task_id=slow_1");
  // The limit is 120 attempts with five seconds before each, so a job gets 600 seconds of waiting.
  EXPECT_EQ(sleeper.waits, std::vector<std::chrono::milliseconds>(120, std::chrono::seconds(5)));
  // As many checks as waits: nothing is slept after the last check, whose answer would no longer
  // be read.
  EXPECT_EQ(server.requests_to("GET", "/v1/videos/slow_1").size(), 120u);
  // Each attempt is logged by its index, from 0 to 119.
  std::vector<std::string> attempts;
  // The capture also holds the other messages of the run, so the attempts are picked out by their
  // prefix.
  for (const auto& record : capture.records())
    if (record.message.starts_with("attempt_ix=")) attempts.push_back(record.message);
  ASSERT_EQ(attempts.size(), 120u);
  EXPECT_EQ(attempts.front(), "attempt_ix=0");
  EXPECT_EQ(attempts.back(), "attempt_ix=119");
}

// The other side of the limit: a result that arrives with the 120th check must still count.
// Stopping one check early would turn this job into a timeout.
TEST(VideosEndToEnd, AJobThatFinishesAtTheLastCheckIsDownloaded) {
  MediaServer server;
  std::string mp4 = mp4_bytes("last");
  server.answer("POST", "/v1/videos", Reply::json(R"({"id":"late_1","status":"queued"})"));
  // 119 unfinished answers and one finished one make exactly the 120 checks allowed.
  std::vector<Reply> checks(119, Reply::json(R"({"id":"late_1","status":"in_progress"})"));
  checks.push_back(Reply::json(R"({"id":"late_1","status":"completed"})"));
  server.answer_in_turn("GET", "/v1/videos/late_1", std::move(checks));
  server.serve_bytes("/v1/videos/late_1/content", mp4, "video/mp4");
  RecordingSleeper sleeper;
  TempDir dir;
  auto file = run(generate(provider_at<ProviderKind::OpenAI>(server, "OpenAI"), video("sora-2", "p"), sleeper, dir.path()),
                  std::chrono::seconds(60));
  ASSERT_TRUE(file) << file.error().display();
  EXPECT_EQ(read_file(std::string(file->path.view())), mp4);
  EXPECT_EQ(sleeper.waits.size(), 120u);
  EXPECT_EQ(server.requests_to("GET", "/v1/videos/late_1").size(), 120u);
}

TEST(VideosEndToEnd, ChecksOfOtherProvidersAreRefused) {
  // No server is started for this test. The expected error is the refusal itself, so a failed
  // connection would not satisfy it.
  auto provider = make_provider<ProviderKind::Stability>("Stability", "http://127.0.0.1:9", real_client());
  auto checked = run(poll_video_generation(provider, "m", "id"));
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().display(), "Stability does not support check video generation");
}

}  // namespace videos_e2e_test
}  // namespace ai::provider
