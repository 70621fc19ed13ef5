// The image and video roads of a send, against loopback servers speaking
// the providers' image and video APIs and a real database file: the
// generated file ends byte-identical in the files folder and is referenced
// by the reply's row; every fault ends with its own text, one toast, and no
// file, temporary file or content left behind. The waits between a video
// job's checks go through a sleeper of the test, so nothing waits.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "engine_fixture.h"
#include "video_sleepers.h"
#include "testing/media_server.h"
#include "windows/ai_chat_window/xhelper/conversation/send_media_model_message.h"
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"
#include "xlog/xlog.h"
#include "xstd/base64.h"

namespace send_media_model_message_test {

using namespace test_fixtures;
using quorvel_ai_chat::models::message::AsyncStatus;
using testing_support::MediaServer;
using testing_support::mp4_bytes;
using testing_support::png_bytes;
using testing_support::Reply;
using testing_support::ReplyStream;

// Gives names rather than a count, so a failed comparison prints what was left behind. The order
// of a directory listing is unspecified, so the result is compared with lists of at most one name.
std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path().filename().string());
  return out;
}

// The result refers into the message, so the message must outlive it. A caller that passes a
// temporary has to copy the file or finish with it in the same statement.
const ai::File& only_file(const Message& m) {
  static const ai::File none;
  // The tests run from left to right: no content, then content that is plain text and has no
  // parts, then a count other than one. Each guards the one after it from reading something
  // absent.
  if (!m.content || !m.content->parts() || m.content->parts()->size() != 1) {
    ADD_FAILURE() << "not one part";
    return none;
  }
  const auto* part = std::get_if<ai::FilePart>(&m.content->parts()->front());
  if (!part) {
    ADD_FAILURE() << "not a file part";
    return none;
  }
  return part->file;
}

// One conversation with one media thread on a loopback server.
struct MediaThread {
  // Declared first and so destroyed last: the server still stands while the application and its
  // requests are taken down.
  MediaServer server;
  std::unique_ptr<EngineHarness> h;
  Entity<Thread> thread;
  std::int64_t id { 0 };

  // The order matters: the provider is configured before its key is set, and the sleeper is in
  // place before the thread can be used for a send. The key is a parameter because one provider
  // takes a different form of key.
  MediaThread(ProviderKind kind, const char* model, std::shared_ptr<ai::provider::Sleeper> sleeper = nullptr,
              const char* key = kEngineKey, std::shared_ptr<http_client::HttpClient> client = loopback_client()) {
    h = std::make_unique<EngineHarness>(std::move(client));
    h->configure(kind, server.base_url(), false);
    set_key(kind, key);
    // Without a sleeper from the test a counting one is used, so the five-second waits between
    // checks cost no real time in tests that do not look at them.
    if (!sleeper) sleeper = std::make_shared<CountingSleeper>();
    use_sleeper(std::move(sleeper));
    quorvel_ai_chat::db::thread::ThreadSettings settings;
    settings.model_id = xstd::SharedString(std::string(model));
    thread = h->add_thread(kind, settings);
    id = h->thread_id(thread);
  }
  ~MediaThread() {
    // The thread handle is given up before the harness that holds its application, and both before
    // the server.
    thread = {};
    h.reset();
  }
  // The key is set inside the provider's own entity, reached through the application state, and
  // notify announces the change to whatever observes the provider.
  void set_key(ProviderKind kind, const char* key) {
    h->cx().update([&](App& app) {
      h->app_state.read(app).provider(kind).update(app, [&](ai::provider::Provider& p, Context<ai::provider::Provider>& c) {
        p.set_api_key(xstd::SharedString(std::string(key)));
        c.notify();
      });
    });
  }
  // The settings are copied, changed in one field and put back, so the rest stays as the harness
  // set it. This has to happen before the send that should use the sleeper.
  void use_sleeper(std::shared_ptr<ai::provider::Sleeper> sleeper) {
    h->cx().update([&](App& app) {
      auto settings = app.global<SendSettings>();
      settings.video_sleeper = std::move(sleeper);
      app.set_global(std::move(settings));
    });
  }
  // For roads that are expected to fail. It reads the rows as soon as the chain has ended, without
  // waiting for content, since none should come.
  std::vector<Message> send(std::string text) {
    h->send(std::move(text));
    EXPECT_TRUE(h->wait_done());
    return h->rows(id);
  }
  // After a success: the reply's content is saved after the chain ended.
  std::vector<Message> send_and_save(std::string text) {
    h->send(std::move(text));
    EXPECT_TRUE(h->wait_done());
    // Asks the database again and again while the application keeps running, because the end of
    // the chain does not yet mean that the row is written.
    EXPECT_TRUE(run_until(h->cx(), [&] { return saved(h->rows(id)); }));
    return h->rows(id);
  }
  // The count is tested first, so the second row is not touched before it exists. It is static so
  // that a test with its own harness and several threads can use it as well.
  static bool saved(const std::vector<Message>& rows) { return rows.size() == 2 && rows[1].content; }
  // The task id is written after the content.
  std::vector<Message> send_and_save_with_id(std::string text) {
    send_and_save(std::move(text));
    EXPECT_TRUE(run_until(h->cx(), [&] {
      auto rows = h->rows(id);
      // An empty id counts as not yet written, the same reading that expect_failed uses.
      return rows[1].provider_message_id && !rows[1].provider_message_id->empty();
    }));
    return h->rows(id);
  }
  // The reply as it stands on screen, second after the user's message; at throws if the send has
  // not added the messages yet. Compare it with the rows to see what was saved.
  Message reply() { return h->messages(thread).at(1); }
  // The message is looked up at the moment of the stop, so the send must already have put it in
  // the thread. The tests make sure of that by waiting for a request or a sleeper first.
  void stop() {
    h->cx().update([&](App& app) {
      auto message = thread.read(app).message_vec_entity.read(app).at(1);
      quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::stop_generation(app, h->manager, message);
    });
  }
};

// The reply of a failed road: no content anywhere, Succeeded, one toast.
void expect_failed(MediaThread& t, const std::vector<Message>& rows, const std::string& toast, const std::string& what) {
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> { toast }) << what;
  ASSERT_EQ(rows.size(), 2u) << what;
  EXPECT_FALSE(rows[1].content) << what;
  // A video job may have been given an id before it failed; the row must not keep it. Missing and
  // empty are both accepted.
  EXPECT_TRUE(!rows[1].provider_message_id || rows[1].provider_message_id->empty()) << what;
  EXPECT_FALSE(t.reply().content) << what;
  // As with text replies, a failed road still ends as Succeeded; the toast and the missing content
  // are what mark the failure.
  EXPECT_EQ(t.reply().async_status, AsyncStatus::succeeded()) << what;
  EXPECT_EQ(entries(t.h->files_dir), std::vector<std::string> {}) << what;
}

// The reply of a stopped road: no content anywhere, Initial, no toast, no file.
void expect_stopped(MediaThread& t) {
  // Reads the rows anew, since the stop tests start the send themselves and hold none. The caller
  // must have waited for the chain to end, or a late write could follow these checks.
  EXPECT_FALSE(t.h->rows(t.id)[1].content);
  EXPECT_FALSE(t.reply().content);
  EXPECT_EQ(t.reply().async_status, AsyncStatus::initial());
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(entries(t.h->files_dir), std::vector<std::string> {});
}

TEST(SendImageModelMessage, AnOpenAIImageIsStoredByteForByteAndReferencedByTheReply) {
  MediaThread t(ProviderKind::OpenAI, "gpt-image-1");
  // A payload of 5000 bytes behind the image header, so the comparison covers much more than the
  // part that identifies the format.
  const std::string png = png_bytes(std::string(5000, 'i'));
  t.server.answer("POST", "/v1/images/generations",
                  Reply::json(R"({"created":1,"data":[{"b64_json":")" + xstd::base64::encode(png) + R"("}]})"));
  xlog::ScopedCapture log;
  auto rows = t.send_and_save("a red fox");
  // The log shows the request after the defaults were filled in: the test sets neither the count
  // nor the size, yet n is 1 and the size is 1024x1024.
  EXPECT_TRUE(log.contains(quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::kSendImageModelTarget,
                           "request=Request { model_id: \"gpt-image-1\", content: Text(\"a red fox\"), n: 1, size: \"1024x1024\" }"));
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  auto request = t.server.requests_to("POST", "/v1/images/generations").at(0);
  // The body is compared as text, so the order of its members counts as well as their values.
  EXPECT_EQ(request.body, R"({"model":"gpt-image-1","n":1,"prompt":"a red fox","size":"1024x1024"})");
  EXPECT_EQ(request.header("Authorization"), std::optional<std::string>(std::string("Bearer ") + kEngineKey));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].content, ai::Content(xstd::SharedString("a red fox")));
  const ai::File& file = only_file(rows[1]);
  EXPECT_EQ(file.file_type, ai::FileType::Png);
  // A generated file has no name of its own, unlike an attachment, which keeps the one the user's
  // file had.
  EXPECT_FALSE(file.name);
  const std::filesystem::path path(file.path.view());
  EXPECT_EQ(path.parent_path(), t.h->files_dir);
  EXPECT_EQ(path.extension(), ".png");
  EXPECT_EQ(read_text(path), png);
  // The listing holds the referenced file and nothing else, so no temporary file stayed beside it.
  EXPECT_EQ(entries(t.h->files_dir), std::vector<std::string> { path.filename().string() });
  EXPECT_EQ(t.reply().content, rows[1].content);
  EXPECT_EQ(t.reply().async_status, AsyncStatus::succeeded());
}

TEST(SendImageModelMessage, FaultsEndTheRoadWithTheirTextAndLeaveNoFile) {
  // The expected text is a function because some toasts quote an address, and the port is known
  // only once that case's server runs. A null function marks a fault whose exact wording is left
  // open.
  struct Case {
    const char* what;
    ProviderKind kind;
    const char* model;
    std::function<void(MediaServer&)> serve;
    std::function<std::string(MediaServer&)> toast;
  };
  const std::vector<Case> cases = {
    { "error status", ProviderKind::OpenAI, "gpt-image-1",
      [](MediaServer& s) {
        s.answer("POST", "/v1/images/generations",
                 Reply::json(R"({"error":{"message":"Billing hard limit has been reached"}})", 400));
      },
      [](MediaServer&) { return std::string("Billing hard limit has been reached"); } },
    { "bad base64", ProviderKind::OpenAI, "gpt-image-1",
      [](MediaServer& s) { s.answer("POST", "/v1/images/generations", Reply::json(R"({"data":[{"b64_json":"%%%"}]})")); },
      [](MediaServer&) { return std::string("generated file is not valid base64"); } },
    { "unsupported format", ProviderKind::OpenAI, "gpt-image-1",
      [](MediaServer& s) {
        s.answer("POST", "/v1/images/generations",
                 Reply::json(R"({"data":[{"b64_json":")" + xstd::base64::encode(std::string("GIF89a-anim")) + R"("}]})"));
      },
      [](MediaServer&) { return std::string("unsupported file_format=gif"); } },
    { "the second of two images gone", ProviderKind::XAI, "grok-2-image-1212",
      [](MediaServer& s) {
        // The first image downloads in full and the second is missing. The empty folder at the end
        // shows that one failure also takes back the file that was already complete.
        s.serve_bytes("/a.png", png_bytes("first"), "image/png");
        s.answer("GET", "/b.png", Reply::text("gone", 404));
        s.answer("POST", "/v1/images/generations",
                 Reply::json(R"({"data":[{"url":")" + s.url("/a.png") + R"("},{"url":")" + s.url("/b.png") + R"("}]})"));
      },
      [](MediaServer& s) { return "failed to download remote file from " + s.url("/b.png") + ", status=404 Not Found"; } },
    { "download cut half way", ProviderKind::XAI, "grok-2-image-1212",
      [](MediaServer& s) {
        // The true makes the server break off after the piece, where the long download further
        // down passes false and ends properly. What arrived starts like a PNG, so the format check
        // alone would not reject it.
        s.answer("GET", "/cut.png", Reply::chunks({ png_bytes("partial") }, std::chrono::milliseconds(0), true, "image/png"));
        s.answer("POST", "/v1/images/generations", Reply::json(R"({"data":[{"url":")" + s.url("/cut.png") + R"("}]})"));
      },
      nullptr },
  };
  for (const auto& c : cases) {
    MediaThread t(c.kind, c.model);
    c.serve(t.server);
    auto rows = t.send("a cat");
    if (c.toast) {
      expect_failed(t, rows, c.toast(t.server), c.what);
    } else {
      auto toasts = t.h->toasts();
      // The wording comes from the transfer and is not fixed here, but there must be exactly one
      // toast. It is then passed back as the expected text so that the other checks of
      // expect_failed run unchanged.
      ASSERT_EQ(toasts.size(), 1u) << c.what;
      expect_failed(t, rows, toasts[0], c.what);
    }
  }
}

// The answer's save runs after the road ended; its failure is only logged,
// and the image stays on screen.
TEST(SendImageModelMessage, ARefusedSaveKeepsTheImageOnScreenAndIsLogged) {
  MediaThread t(ProviderKind::OpenAI, "gpt-image-1");
  // The conditions leave the user's message and updates without content alone, so both rows are
  // created as usual and the refusal hits just the save of the answer.
  exec(t.h->db.pool, Statement(Sql("CREATE TRIGGER refuse_answer BEFORE UPDATE OF content ON messages "
                                   "WHEN NEW.role = 'Assistant' AND NEW.content IS NOT NULL "
                                   "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")));
  t.server.answer("POST", "/v1/images/generations", Reply::json(R"({"data":[{"b64_json":")" +
                                                               xstd::base64::encode(png_bytes("kept")) + R"("}]})"));
  xlog::ScopedCapture log;
  // Not send_and_save, which would wait for content that the trigger keeps out of the row.
  auto rows = t.send("a kite");
  auto refused = [&] {
    for (const auto& r : log.records())
      if (r.level == xlog::scale_level(xlog::Level::Error) && r.message.find("disk refused") != std::string::npos) return true;
    return false;
  };
  // The refusal may come after the chain has ended, so the log is polled. Once it is there, the
  // checks below know that the save has been tried and can judge what it left.
  EXPECT_TRUE(run_until(t.h->cx(), refused));
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  EXPECT_FALSE(t.h->rows(t.id)[1].content);
  EXPECT_EQ(only_file(t.reply()).file_type, ai::FileType::Png);
  EXPECT_EQ(t.reply().async_status, AsyncStatus::succeeded());
}

TEST(SendImageModelMessage, TwoImageThreadsMakeTwoRequestsAndTwoFiles) {
  MediaServer server;
  // The image is built from the body of the request it answers, so each stored file shows which
  // model asked for it.
  server.answer("POST", "/v1/images/generations", [](const testing_support::ServedRequest& r) {
    return Reply::json(R"({"data":[{"b64_json":")" + xstd::base64::encode(png_bytes(r.body)) + R"("}]})");
  });
  EngineHarness h;
  h.configure(ProviderKind::OpenAI, server.base_url());
  quorvel_ai_chat::db::thread::ThreadSettings settings;
  settings.model_id = xstd::SharedString("gpt-image-1");
  auto first = h.add_thread(ProviderKind::OpenAI, settings);
  // The same settings are used again with another model, so the two threads differ in nothing
  // else.
  settings.model_id = xstd::SharedString("gpt-image-1-mini");
  auto second = h.add_thread(ProviderKind::OpenAI, settings);
  // A single send serves both threads; the wait below therefore needs both rows, as one may be
  // saved before the other.
  h.send("two owls");
  ASSERT_TRUE(h.wait_done());
  ASSERT_TRUE(run_until(h.cx(), [&] {
    return MediaThread::saved(h.rows(h.thread_id(first))) && MediaThread::saved(h.rows(h.thread_id(second)));
  }));
  EXPECT_EQ(h.toasts(), std::vector<std::string> {});
  EXPECT_EQ(server.requests_to("POST", "/v1/images/generations").size(), 2u);
  auto a = only_file(h.rows(h.thread_id(first))[1]);
  auto b = only_file(h.rows(h.thread_id(second))[1]);
  EXPECT_NE(a.path, b.path);
  // The closing quote is needed: "gpt-image-1" is also the start of "gpt-image-1-mini", and
  // without the quote a swapped file would match here too.
  EXPECT_NE(read_text(std::filesystem::path(a.path.view())).find("gpt-image-1\""), std::string::npos);
  EXPECT_NE(read_text(std::filesystem::path(b.path.view())).find("gpt-image-1-mini"), std::string::npos);
  // Both handles are dropped before the harness and its application go.
  first = {};
  second = {};
}

TEST(SendImageModelMessage, StopGenerationDuringTheRequestLeavesNoImageAndNoToast) {
  MediaThread t(ProviderKind::OpenAI, "gpt-image-1");
  // Written by the server's handler and read by the test, which run on different threads, hence
  // atomic.
  std::atomic<bool> client_gone { false };
  t.server.answer("POST", "/v1/images/generations", [&](const testing_support::ServedRequest&) {
    // The answer is opened but no body is sent, so the request stays under way until the client
    // hangs up, or for 15 seconds at most. The flag becomes true when the client was seen to
    // leave.
    return Reply::streamed([&](ReplyStream& out) { client_gone = out.wait_for_client_gone(std::chrono::seconds(15)); },
                           "application/json");
  });
  t.h->send("a slow fox");
  // The stop must come after the request has reached the server; an earlier one would test a road
  // that had not begun its request.
  ASSERT_TRUE(run_until(t.h->cx(), [&] { return !t.server.requests_to("POST", "/v1/images/generations").empty(); }));
  t.stop();
  ASSERT_TRUE(t.h->wait_done());
  // Shows that the stop really closes the connection and does not just ignore the answer. It also
  // holds the test until the handler has written the flag, which is a local variable here.
  ASSERT_TRUE(run_until(t.h->cx(), [&] { return client_gone.load(); }));
  expect_stopped(t);
}

TEST(SendVideoModelMessage, AReplicateVideoIsFollowedStoredByteForByteAndKeepsItsTaskId) {
  auto sleeper = std::make_shared<CountingSleeper>();
  MediaThread t(ProviderKind::Replicate, "minimax/video-01", sleeper);
  const std::string mp4 = mp4_bytes(std::string(200000, 'v'));
  t.server.answer("POST", "/models/minimax/video-01/predictions", Reply::json(R"({"id":"pred_1","status":"starting"})", 201));
  // Two answers make two checks: the first still processing, the second done. The recorded waits
  // below are counted against them.
  t.server.answer_in_turn("GET", "/predictions/pred_1",
                          { Reply::json(R"({"id":"pred_1","status":"processing"})"),
                            Reply::json(R"({"id":"pred_1","status":"succeeded","output":")" + t.server.url("/out/pred_1.mp4") + R"("})") });
  // The suggested file name points out of the files folder. The checks on the parent folder and on
  // the missing name show that the header decides neither where the file goes nor what it is
  // called.
  t.server.serve_bytes("/out/pred_1.mp4", mp4, "video/mp4", { { "Content-Disposition", "attachment; filename=\"../../evil.mp4\"" } });
  xlog::ScopedCapture log;
  auto rows = t.send_and_save_with_id("an owl in flight");
  EXPECT_TRUE(log.contains(quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::kSendVideoModelTarget,
                           "request=Request { model_id: \"minimax/video-01\", content: Text(\"an owl in flight\"), duration: None, aspect_ratio: None }"));
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  ASSERT_EQ(rows.size(), 2u);
  const ai::File& file = only_file(rows[1]);
  EXPECT_EQ(file.file_type, ai::FileType::Mp4);
  EXPECT_FALSE(file.name);
  const std::filesystem::path path(file.path.view());
  EXPECT_EQ(path.parent_path(), t.h->files_dir);
  EXPECT_EQ(path.extension(), ".mp4");
  EXPECT_EQ(read_text(path), mp4);
  EXPECT_EQ(entries(t.h->files_dir), std::vector<std::string> { path.filename().string() });
  EXPECT_EQ(rows[1].provider_message_id, std::optional<xstd::SharedString>(xstd::SharedString(std::string("pred_1"))));
  EXPECT_EQ(t.reply().content, rows[1].content);
  EXPECT_EQ(t.reply().async_status, AsyncStatus::succeeded());
  // A wait before every check, the first one included.
  EXPECT_EQ(sleeper->waits(), std::vector<std::chrono::milliseconds>(2, std::chrono::seconds(5)));
  // The model is part of the address for this provider, so the body holds the input alone.
  EXPECT_EQ(t.server.requests_to("POST", "/models/minimax/video-01/predictions").at(0).body,
            R"({"input":{"prompt":"an owl in flight"}})");
  // The download address comes out of the provider's answer, and the key is not sent there even
  // though the host here is the same.
  EXPECT_FALSE(t.server.requests_to("GET", "/out/pred_1.mp4").at(0).header("Authorization"));
}

TEST(SendVideoModelMessage, AJobThatNeverFinishesTimesOutWithItsIdAfterTheLastOfItsChecks) {
  auto sleeper = std::make_shared<CountingSleeper>();
  MediaThread t(ProviderKind::OpenAI, "sora-2", sleeper);
  t.server.answer("POST", "/v1/videos", Reply::json(R"({"id":"slow_1","status":"queued"})"));
  // One answer for all checks, and it never reports an end, so the limit on the number of checks
  // has to end the road.
  t.server.answer("GET", "/v1/videos/slow_1", Reply::json(R"({"id":"slow_1","status":"in_progress"})"));
  auto rows = t.send("a slow boat");
  // The user learns the id of the job from the toast, while expect_failed makes sure that the row
  // does not keep it.
  expect_failed(t, rows, "Request video timed out, video_task_id=slow_1", "timeout");
  EXPECT_EQ(t.server.requests_to("GET", "/v1/videos/slow_1").size(), 120u);
  // 120 waits of five seconds come to 600 seconds, ten minutes for a real job; the counting
  // sleeper records them without spending the time.
  EXPECT_EQ(sleeper->waits(), std::vector<std::chrono::milliseconds>(120, std::chrono::seconds(5)));
}

TEST(SendVideoModelMessage, FaultsEndTheRoadWithTheirTextAndLeaveNoFile) {
  struct Case {
    const char* what;
    // Left empty, it stands for a job that succeeded, and the fault then lies in the download that
    // follows.
    std::string check;  // the status answer of prediction p1
    std::function<void(MediaServer&)> serve;
    std::function<std::string(MediaServer&)> toast;
  };
  // Called inside the loop, because the address belongs to the server of the case being run.
  auto done = [](MediaServer& s) { return R"({"id":"p1","status":"succeeded","output":")" + s.url("/out.mp4") + R"("})"; };
  const std::vector<Case> cases = {
    { "job fails", R"({"id":"p1","status":"failed","error":"CUDA out of memory"})", nullptr,
      [](MediaServer&) { return std::string("CUDA out of memory"); } },
    { "success without a URL", R"({"id":"p1","status":"succeeded","output":""})", nullptr,
      [](MediaServer&) { return std::string("Empty video_url, video_task_id=p1"); } },
    { "download error status", "", [](MediaServer& s) { s.answer("GET", "/out.mp4", Reply::text("no such video", 500)); },
      [](MediaServer& s) { return "failed to download remote file from " + s.url("/out.mp4") + ", status=500 Internal Server Error"; } },
    { "download cut half way", "",
      [](MediaServer& s) {
        s.answer("GET", "/out.mp4", Reply::chunks({ mp4_bytes(std::string(4096, 'c')) }, std::chrono::milliseconds(0), true, "video/mp4"));
      },
      nullptr },
    { "unsupported format", "", [](MediaServer& s) { s.serve_bytes("/out.mp4", "GIF89a-not-a-video", "video/mp4"); },
      [](MediaServer&) { return std::string("unsupported file_format=gif"); } },
  };
  for (const auto& c : cases) {
    MediaThread t(ProviderKind::Replicate, "minimax/video-01");
    // The answer gives an id without any status; that is enough for the road to go on to its
    // checks.
    t.server.answer("POST", "/models/minimax/video-01/predictions", Reply::json(R"({"id":"p1"})", 201));
    t.server.answer("GET", "/predictions/p1", Reply::json(c.check.empty() ? done(t.server) : c.check));
    if (c.serve) c.serve(t.server);
    auto rows = t.send("go");
    if (c.toast) {
      expect_failed(t, rows, c.toast(t.server), c.what);
    } else {
      auto toasts = t.h->toasts();
      ASSERT_EQ(toasts.size(), 1u) << c.what;
      EXPECT_FALSE(toasts[0].empty()) << c.what;
      expect_failed(t, rows, toasts[0], c.what);
    }
  }
}

TEST(SendVideoModelMessage, AProviderThatRefusesTheJobEndsTheRoadBeforeAnyCheck) {
  MediaThread t(ProviderKind::Replicate, "minimax/video-01");
  t.server.answer("POST", "/models/minimax/video-01/predictions",
                  Reply::json(R"({"detail":"Invalid token.","status":401,"title":"Unauthenticated"})", 401));
  auto rows = t.send("go");
  auto toasts = t.h->toasts();
  ASSERT_EQ(toasts.size(), 1u);
  // The provider's own detail has to appear in the toast; the text around it is left open.
  EXPECT_NE(toasts[0].find("Invalid token."), std::string::npos) << toasts[0];
  expect_failed(t, rows, toasts[0], "refused");
  EXPECT_TRUE(t.server.requests_to("GET", "/predictions/p1").empty());
}

// The status check of Kling AI's jobs serves its video models as well.
TEST(SendVideoModelMessage, AKlingAIVideoIsFollowedUnderItsModelsPath) {
  // This provider's key consists of two parts joined by a colon, which is why the constructor lets
  // a test replace the usual key.
  MediaThread t(ProviderKind::KlingAI, "kling-v2.6-i2v", nullptr, "access-key:secret-key");
  const std::string mp4 = mp4_bytes("kling video");
  t.server.answer("POST", "/v1/videos/image2video",
                  Reply::json(R"({"code":0,"message":"SUCCEED","request_id":"r","data":{"task_id":"task_7","task_status":"submitted"}})"));
  // The check is answered only under the path the job was created on, followed by the task id. A
  // check under another path would not find this answer, and the video would not arrive.
  t.server.answer("GET", "/v1/videos/image2video/task_7",
                  Reply::json(R"({"code":0,"message":"SUCCEED","data":{"task_id":"task_7","task_status":"succeed",)"
                              R"("task_result":{"videos":[{"id":"v","url":")" + t.server.url("/kling/v.mp4") + R"(","duration":"5"}]}}})"));
  t.server.serve_bytes("/kling/v.mp4", mp4, "video/mp4");
  auto rows = t.send_and_save_with_id("dance");
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(read_text(std::filesystem::path(only_file(rows[1]).path.view())), mp4);
  // The answers carry several ids: the request's, the video's and the task's. The row must keep
  // the task's.
  EXPECT_EQ(rows[1].provider_message_id, std::optional<xstd::SharedString>(xstd::SharedString(std::string("task_7"))));
}

// A video takes as long as it keeps coming: the client's overall limit
// (here 800 ms) does not cut its download, only silence would.
TEST(SendVideoModelMessage, AVideoDownloadOutlastsTheOverallRequestLimit) {
  MediaThread t(ProviderKind::Replicate, "minimax/video-01", nullptr, kEngineKey, loopback_client(std::chrono::milliseconds(800)));
  t.server.answer("POST", "/models/minimax/video-01/predictions", Reply::json(R"({"id":"p1"})", 201));
  t.server.answer("GET", "/predictions/p1",
                  Reply::json(R"({"id":"p1","status":"succeeded","output":")" + t.server.url("/long.mp4") + R"("})"));
  // The first piece carries the MP4 header, since the format is told from the content; the ones
  // after it are filler, each of another letter, so a lost or swapped piece would show in the
  // comparison.
  std::vector<std::string> pieces = { mp4_bytes("start") };
  for (int i = 0; i < 8; ++i) pieces.push_back(std::string(4096, static_cast<char>('a' + i)));
  std::string whole;
  for (const auto& p : pieces) whole += p;
  // Nine pieces with 200 ms between them take at least 1600 ms, twice the client's 800 ms, while
  // each single gap stays well inside it.
  t.server.answer("GET", "/long.mp4", Reply::chunks(pieces, std::chrono::milliseconds(200), false, "video/mp4"));
  auto rows = t.send_and_save("a long take");
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(read_text(std::filesystem::path(only_file(rows[1]).path.view())), whole);
}

// The key goes to OpenAI's own content endpoint and nowhere else, not even
// across a redirect.
TEST(SendVideoModelMessage, TheOpenAIKeyGoesOnlyToItsOwnHost) {
  MediaServer elsewhere;
  const std::string mp4 = mp4_bytes("sora video");
  elsewhere.serve_bytes("/cdn/v_1.mp4", mp4, "video/mp4");
  // Takes the port behind the last colon, so an address ending in :8080 gives 8080, and puts it
  // behind the name localhost. The target then differs from the first server in host name as well
  // as in port.
  const std::string moved = "http://localhost:" + elsewhere.base_url().substr(elsewhere.base_url().rfind(':') + 1) + "/cdn/v_1.mp4";
  MediaThread t(ProviderKind::OpenAI, "sora-2");
  t.server.answer("POST", "/v1/videos", Reply::json(R"({"id":"v_1","status":"queued"})"));
  t.server.answer("GET", "/v1/videos/v_1", Reply::json(R"({"id":"v_1","status":"completed"})"));
  t.server.answer("GET", "/v1/videos/v_1/content", Reply::redirect(moved));
  auto rows = t.send_and_save("a boat");
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(read_text(std::filesystem::path(only_file(rows[1]).path.view())), mp4);
  const std::string bearer = std::string("Bearer ") + kEngineKey;
  // The first request must carry the key, or its absence after the redirect would prove nothing.
  EXPECT_EQ(t.server.requests_to("GET", "/v1/videos/v_1/content").at(0).header("Authorization"), std::optional<std::string>(bearer));
  auto fetched = elsewhere.requests_to("GET", "/cdn/v_1.mp4");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_FALSE(fetched[0].header("Authorization"));
}

TEST(SendVideoModelMessage, StopGenerationDuringAPollLeavesNoFileAndNoContent) {
  // This sleeper does not return from its wait by itself, which keeps the road between creating
  // the job and checking it for as long as the test needs.
  auto sleeper = std::make_shared<HoldingSleeper>();
  MediaThread t(ProviderKind::Replicate, "minimax/video-01", sleeper);
  t.server.answer("POST", "/models/minimax/video-01/predictions", Reply::json(R"({"id":"p1"})", 201));
  t.h->send("go");
  // Once the flag is up, the job has been created and the first wait has begun, so the stop falls
  // at a known point.
  ASSERT_TRUE(run_until(t.h->cx(), [&] { return sleeper->waiting.load(); }));
  t.stop();
  ASSERT_TRUE(t.h->wait_done());
  expect_stopped(t);
  // The wait comes before the first check, so a road stopped during it has not asked for the
  // status at all.
  EXPECT_TRUE(t.server.requests_to("GET", "/predictions/p1").empty());
}

TEST(SendVideoModelMessage, StopGenerationDuringTheDownloadLeavesNoFileAndNoContent) {
  MediaThread t(ProviderKind::Replicate, "minimax/video-01");
  t.server.answer("POST", "/models/minimax/video-01/predictions", Reply::json(R"({"id":"p1"})", 201));
  t.server.answer("GET", "/predictions/p1",
                  Reply::json(R"({"id":"p1","status":"succeeded","output":")" + t.server.url("/slow.mp4") + R"("})"));
  std::atomic<bool> client_gone { false };
  t.server.answer("GET", "/slow.mp4", [&](const testing_support::ServedRequest&) {
    return Reply::streamed(
        [&](ReplyStream& out) {
          // Some of the video is sent before the stream is held open, so the stop can meet a
          // download that has already received data and has something to clean up.
          out.write(mp4_bytes(std::string(8192, 's')));
          client_gone = out.wait_for_client_gone(std::chrono::seconds(15), std::string(1024, 'x'));
        },
        "video/mp4");
  });
  t.h->send("go");
  ASSERT_TRUE(run_until(t.h->cx(), [&] { return !t.server.requests_to("GET", "/slow.mp4").empty(); }));
  t.stop();
  ASSERT_TRUE(t.h->wait_done());
  // Waiting until the connection is closed means that the folder is examined after the download
  // has really ended, not while it might still be receiving.
  ASSERT_TRUE(run_until(t.h->cx(), [&] { return client_gone.load(); }));
  expect_stopped(t);
}

}  // namespace send_media_model_message_test
