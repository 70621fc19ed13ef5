// Regenerating an assistant message in place, against loopback servers and
// a real database file: a language answer streamed again from the messages
// before it, an image and a video made again from the nearest older user
// message; the entry's guards and the roads' faults with their exact
// toasts; "Stop generation" during a video job's wait.

#include "windows/ai_chat_window/xhelper/conversation/regenerate_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "engine_fixture.h"
#include "video_sleepers.h"
#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "testing/media_server.h"
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"
#include "xlog/xlog.h"
#include "xstd/base64.h"

namespace regenerate_message_test {

using namespace test_fixtures;
using quorvel_ai_chat::models::message::AsyncStatus;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::RegenerationWindow;
using testing_support::ChatCompletionsScript;
using testing_support::ChatCompletionsServer;
using testing_support::MediaServer;
using testing_support::Reply;
using testing_support::chat_chunk_line;
using testing_support::chat_usage_line;
using testing_support::mp4_bytes;
using testing_support::png_bytes;
namespace conversation = quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation;

// Bare names in the order the iterator gives them, unsorted. Comparing two lists of the same
// folder shows whether a file was added or removed in between.
std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path().filename().string());
  return out;
}

// Follows the path held in the message and reads the file itself, so a comparison covers both the
// stored reference and the bytes on disk. A message of another shape gives a marker text instead,
// which then shows up in the failed comparison.
std::string file_bytes(const Message& m) {
  if (!m.content || !m.content->parts() || m.content->parts()->size() != 1) return "<not one part>";
  const auto* part = std::get_if<ai::FilePart>(&m.content->parts()->front());
  if (!part) return "<not a file>";
  return read_text(std::filesystem::path(part->file.path.view()));
}

// An image reply carries its picture as base64 inside the JSON, so no second route is needed to
// serve the file, unlike the video tests.
std::string png_answer(const std::string& png) {
  return R"({"data":[{"b64_json":")" + xstd::base64::encode(png) + R"("}]})";
}

// One harness with one thread under test. add() must come first, since send() and the regenerate
// calls work on the thread and id it sets; a video test also needs use_sleeper() before the send,
// because the first video already waits.
struct Regenerating {
  std::unique_ptr<EngineHarness> h = std::make_unique<EngineHarness>();
  Entity<Thread> thread;
  std::int64_t id { 0 };

  // The thread handle is let go while the harness that made it still exists; only then does the
  // harness itself go.
  ~Regenerating() {
    thread = {};
    h.reset();
  }
  // The provider is configured before the thread that uses it is made. Without a model the thread
  // settings are left at their defaults.
  void add(ProviderKind kind, const std::string& url, std::optional<std::string> model = std::nullopt) {
    h->configure(kind, url);
    quorvel_ai_chat::db::thread::ThreadSettings settings;
    if (model) settings.model_id = xstd::SharedString(*model);
    thread = h->add_thread(kind, settings);
    id = h->thread_id(thread);
  }
  // Copies the current global, changes the sleeper alone and stores it back, so the other send
  // settings survive. It can be called again between two jobs to give the second one another
  // sleeper.
  void use_sleeper(std::shared_ptr<ai::provider::Sleeper> sleeper) {
    h->cx().update([&](App& app) {
      auto settings = app.global<SendSettings>();
      settings.video_sleeper = std::move(sleeper);
      app.set_global(std::move(settings));
    });
  }
  // A send, its chain ended and its answer saved.
  void send(std::string text) {
    // A send adds two rows, the user message and the answer, so the count must grow by exactly 2.
    // The answer's content is waited for separately, as its row can exist before the text is
    // saved. A failed ASSERT here leaves only this helper, not the calling test.
    const std::size_t before = h->rows(id).size();
    h->send(std::move(text));
    ASSERT_TRUE(h->wait_done());
    ASSERT_TRUE(run_until(h->cx(), [&] {
      auto rows = h->rows(id);
      return rows.size() == before + 2 && rows.back().content;
    }));
  }
  // Starts the regeneration and returns without waiting, so a test can act while it runs. The
  // optional thread id lets a test name a thread other than its own.
  void regenerate(std::int64_t message_id, std::optional<std::int64_t> thread_id = std::nullopt) {
    h->cx().update([&](App& app) {
      conversation::regenerate_message(app, RegenerationWindow { h->conversation, h->manager, h->toaster },
                                       h->app_state.state, thread_id.value_or(id), message_id);
    });
  }
  // The regeneration ended and, when it stored an answer, saved it.
  std::vector<Message> regenerate_and_wait(std::int64_t message_id, bool saves = true) {
    // EXPECT is used because ASSERT cannot leave a function that returns a value; the rows are
    // handed back even after a timeout.
    regenerate(message_id);
    EXPECT_TRUE(h->wait_done());
    // Pass false when the row is expected to stay without content, or when nothing is written at
    // all. Waiting for content would then time out, or prove nothing because the old content is
    // still there.
    if (saves) {
      EXPECT_TRUE(run_until(h->cx(), [&] {
        for (const auto& m : h->rows(id))
          if (m.id == message_id) return m.content.has_value();
        return false;
      }));
    }
    return h->rows(id);
  }
  // Gives the handle of the message on screen, not a copy of it, so changes made through it are
  // seen by the code under test. An index past the end throws.
  Entity<Message> entity(std::size_t index) {
    return h->cx().update([&](App& app) { return thread.read(app).message_vec_entity.read(app).at(index); });
  }
  // Changes the message on screen only and notifies its observers; the database row keeps its old
  // value. Tests use this to make the two differ.
  void update_entity(std::size_t index, const std::function<void(Message&)>& f) {
    auto e = entity(index);
    h->cx().update([&](App& app) { e.update(app, [&](Message& m, auto& cx) { f(m); cx.notify(); }); });
  }
};

// After two sends the rows are question, answer, question, answer, at indexes 0 to 3. Regenerating
// index 1 must use index 0 alone as its history and leave 2 and 3 as they are.
TEST(RegenerateMessage, ALanguageAnswerInTheMiddleIsStreamedAgainFromTheMessagesBeforeIt) {
  ChatCompletionsServer server;
  Regenerating r;
  r.add(ProviderKind::XAI, server.base_url());
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("one"), "data: [DONE]\n\n" }));
  r.send("first question");
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("two"), "data: [DONE]\n\n" }));
  r.send("second question");
  auto before = r.h->rows(r.id);
  ASSERT_EQ(before.size(), 4u);

  // The new text arrives in two pieces, so the expected "uno" also shows that the pieces are
  // joined and that nothing of the old "one" is left in front.
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("un"), chat_chunk_line("o"), "data: [DONE]\n\n" }));
  auto rows = r.regenerate_and_wait(before[1].id);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  // Two sends and one regeneration make three requests, so the regeneration's body is at index 2.
  ASSERT_EQ(server.requests().size(), 3u);
  const std::string body = server.requests()[2].body;
  EXPECT_NE(body.find("first question"), std::string::npos) << body;
  EXPECT_EQ(body.find("second question"), std::string::npos) << body;
  // The quotes make this look for a whole JSON string, so the letters "one" inside a longer word
  // would not count. The answer being replaced must not be part of its own prompt.
  EXPECT_EQ(body.find("\"one\""), std::string::npos) << body;
  EXPECT_EQ(text_of(rows[1].content), "uno");
  // The later messages stay as they were, in the rows and on screen.
  EXPECT_EQ(text_of(rows[3].content), "two");
  EXPECT_EQ(rows[2].content, before[2].content);
  auto shown = r.h->messages(r.thread);
  EXPECT_EQ(text_of(shown[1].content), "uno");
  EXPECT_EQ(text_of(shown[3].content), "two");
  EXPECT_EQ(shown[1].async_status, AsyncStatus::succeeded());
  // The row keeps the provider id of the first answer.
  EXPECT_EQ(rows[1].provider_message_id, before[1].provider_message_id);
}

// The thread's context limit counts back from the regenerated answer: with
// 0, only the user message just before it is sent.
TEST(RegenerateMessage, AContextLimitOfZeroSendsOnlyTheUserMessageBeforeTheAnswer) {
  ChatCompletionsServer server;
  Regenerating r;
  // The set-up is done by hand because add() has no parameter for the context limit.
  r.h->configure(ProviderKind::XAI, server.base_url());
  quorvel_ai_chat::db::thread::ThreadSettings settings;
  settings.message_context_limit = 0;
  r.thread = r.h->add_thread(ProviderKind::XAI, settings);
  r.id = r.h->thread_id(r.thread);
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("one"), "data: [DONE]\n\n" }));
  r.send("first question");
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("two"), "data: [DONE]\n\n" }));
  r.send("second question");
  const auto before = r.h->rows(r.id);
  ASSERT_EQ(before.size(), 4u);
  // Index 1 has no older exchange before its question, index 3 has one. For 3 the limit must drop
  // the first question; for 1 the later question must stay out as well.
  for (std::size_t answer : { 1u, 3u }) {
    server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("again"), "data: [DONE]\n\n" }));
    // Counted anew in each pass, so the check after it sees exactly one request per regeneration.
    const std::size_t sent = server.requests().size();
    r.regenerate_and_wait(before[answer].id);
    ASSERT_EQ(server.requests().size(), sent + 1);
    const std::string body = server.requests().back().body;
    EXPECT_NE(body.find(answer == 1 ? "first question" : "second question"), std::string::npos) << body;
    EXPECT_EQ(body.find(answer == 1 ? "second question" : "first question"), std::string::npos) << body;
    EXPECT_EQ(body.find("\"one\""), std::string::npos) << body;
    EXPECT_EQ(body.find("\"two\""), std::string::npos) << body;
  }
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
}

// A second regeneration while the first still streams starts its own
// chain: the message is bound to the new one, and the first runs to its end.
TEST(RegenerateMessage, ASecondRegenerationWhileTheFirstRunsStartsASecondChain) {
  // Both are atomic because the handler runs while the test goes on, and both are declared before
  // the server because the handler keeps references to them.
  std::atomic<bool> release { false };
  std::atomic<int> regenerations { 0 };
  testing_support::HttpServer server;
  server.route("POST", "/v1/chat/completions", [&](const testing_support::ServedRequest&) {
    // The number tells the requests apart: 0 is the first send, 1 the first regeneration, which is
    // held open, and 2 the second regeneration, which is answered at once.
    const int n = regenerations++;
    if (n == 1) {
      return Reply::streamed([&](testing_support::ReplyStream& out) {
        out.write(chat_chunk_line("held"));
        // Holds the reply open after its first piece, so the first chain stays running until the
        // test sets release. A false from pause() ends the handler early, without the closing
        // line.
        while (!release.load())
          if (!out.pause(std::chrono::milliseconds(5))) return;
        out.write("data: [DONE]\n\n");
      });
    }
    return Reply::text(chat_chunk_line(n == 0 ? "answer" : "second") + "data: [DONE]\n\n");
  });
  Regenerating r;
  // Cuts the final slash off the server's root URL, so that joining it with the route's path gives
  // no double slash.
  r.add(ProviderKind::XAI, server.url("/").substr(0, server.url("/").size() - 1));
  r.send("question");
  const std::int64_t answer = r.h->rows(r.id)[1].id;
  // Asks the manager which task the answer is bound to at this moment; empty means none.
  auto key = [&] { return r.h->cx().update([&](App& app) { return r.h->manager.read(app).key_of(answer); }); };

  r.regenerate(answer);
  // Two requests seen means the send and the first regeneration have both reached the server; one
  // running task means the held one is still open. Only then is the second regeneration a true
  // overlap.
  ASSERT_TRUE(run_until(r.h->cx(), [&] { return regenerations.load() == 2 && r.h->running() == 1; }));
  const auto first_key = key();
  ASSERT_TRUE(first_key);
  r.regenerate(answer);
  // Read straight after the call, with no waiting in between: the new binding has to be in place
  // when regenerate_message returns.
  const auto second_key = key();
  ASSERT_TRUE(second_key);
  EXPECT_NE(*second_key, *first_key);
  ASSERT_TRUE(run_until(r.h->cx(), [&] { return regenerations.load() == 3; }));
  // The first chain is still running, under its own key.
  EXPECT_TRUE(r.h->cx().update([&](App& app) { return r.h->manager.read(app).has_task(*first_key); }));
  // Set only after the checks on the running chain. wait_done() could not succeed while the first
  // reply is still held.
  release = true;
  ASSERT_TRUE(r.h->wait_done());
  // The end of the older chain must neither remove the newer binding nor put its own back, and the
  // binding outlasts the task.
  EXPECT_EQ(key(), second_key);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
}

// The old answer is cleared before the new request is known to succeed, so a refused request
// leaves nothing to go back to.
TEST(RegenerateMessage, AFailedLanguageRequestShowsOneToastAndLeavesTheAnswerCleared) {
  ChatCompletionsServer server;
  Regenerating r;
  r.add(ProviderKind::XAI, server.base_url());
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("kept?"), chat_usage_line(3, 4), "data: [DONE]\n\n" }));
  r.send("question");
  // Waits until a token count above 0 is stored. Otherwise the later check for a cleared count
  // could pass merely because none had been written yet.
  ASSERT_TRUE(run_until(r.h->cx(), [&] { return r.h->rows(r.id)[1].token_count.value_or(0) > 0; }));
  server.set_script(ChatCompletionsScript::failure(500, R"({"error":"model overloaded"})"));
  auto rows = r.regenerate_and_wait(r.h->rows(r.id)[1].id, false);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> { "API error: model overloaded" });
  EXPECT_FALSE(rows[1].content);
  // Both columns are NULL in the row itself (the reader gives 0 for a NULL count).
  EXPECT_EQ(rows[1].token_count.value_or(0), 0);
  const std::int64_t answer_id = rows[1].id;
  auto cleared = r.h->db.pool
                     .run_blocking([&](xdb::sqlite::Connection& c) -> xstd::Result<std::optional<std::int64_t>> {
                       // SQLite gives 1 for this expression only when both columns are NULL; a
                       // stored 0 or an empty text would give 0.
                       xdb::sqlite::Statement select(
                           xdb::sqlite::Sql(R"(SELECT "content" IS NULL AND "token_count" IS NULL AS "cleared" FROM "messages" WHERE "id" = ?)"),
                           { answer_id });
                       auto row = TRY(c.fetch_one(select));
                       return row.try_get_i64("cleared");
                     })
                     .value();
  EXPECT_EQ(cleared, std::optional<std::int64_t>(1));
  EXPECT_FALSE(r.h->messages(r.thread)[1].content);
  // The status goes back to succeeded even though the request failed; the toast is the only sign
  // of the error here.
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
}

// An error that reaches the end of a language regeneration is shown, once.
TEST(RegenerateMessage, AReplyCutHalfWayKeepsWhatArrivedAndShowsOneToast) {
  ChatCompletionsServer server;
  Regenerating r;
  r.add(ProviderKind::XAI, server.base_url());
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("old"), "data: [DONE]\n\n" }));
  r.send("question");
  // The stream ends by an abort after one piece, without the closing "[DONE]" line. Unlike a
  // request refused outright, this one has text to keep, so the helper waits for a save.
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("Part one") }, ChatCompletionsScript::End::Abort));
  auto rows = r.regenerate_and_wait(r.h->rows(r.id)[1].id);
  auto toasts = r.h->toasts();
  ASSERT_EQ(toasts.size(), 1u);
  // Only the start is compared, because the rest of the text comes from the lower layers and may
  // vary.
  EXPECT_TRUE(toasts[0].starts_with("Unexpected error: error reading response body")) << toasts[0];
  EXPECT_EQ(text_of(rows[1].content), "Part one");
  EXPECT_EQ(text_of(r.h->messages(r.thread)[1].content), "Part one");
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
}

// Each guard has to stop before the message is cleared and before a task or request begins. The
// calls therefore need no wait, and the final checks compare the state with that after the send.
TEST(RegenerateMessage, TheEntryGuardsLeaveTheMessageUntouched) {
  ChatCompletionsServer server;
  Regenerating r;
  r.add(ProviderKind::XAI, server.base_url());
  server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("answer"), "data: [DONE]\n\n" }));
  r.send("question");
  const std::int64_t answer = r.h->rows(r.id)[1].id;
  const std::size_t requests = server.requests().size();

  // A thread that is not in the conversation: nothing at all.
  r.regenerate(answer, r.id + 100);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  // A message gone from its thread.
  r.regenerate(answer + 100);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> { "Message not found" });
  // A model the app state no longer offers.
  r.h->cx().update([&](App& app) {
    // Changes the model only on the thread held in memory, which is where the regeneration looks
    // it up.
    r.thread.update(app, [](Thread& t, auto&) { t.row.model_id = xstd::SharedString("no-such-model"); });
  });
  r.regenerate(answer);
  // The toasts add up over the test, so the earlier one is still in the list; the unknown thread
  // added none.
  EXPECT_EQ(r.h->toasts(), (std::vector<std::string> { "Message not found", "Please select a model" }));
  EXPECT_EQ(r.h->running(), 0u);
  EXPECT_EQ(server.requests().size(), requests);
  auto shown = r.h->messages(r.thread)[1];
  EXPECT_EQ(text_of(shown.content), "answer");
  EXPECT_EQ(shown.async_status, AsyncStatus::succeeded());
  EXPECT_EQ(text_of(r.h->rows(r.id)[1].content), "answer");
}

TEST(RegenerateMessage, AnImageIsMadeAgainWithOneImageOfTheFixedSize) {
  MediaServer server;
  const std::string first = png_bytes("first image"), second = png_bytes("second image");
  // Replies are used up in order: the first serves the send, the second the regeneration. Their
  // different bytes show which picture a message holds.
  server.answer_in_turn("POST", "/v1/images/generations", { Reply::json(png_answer(first)), Reply::json(png_answer(second)) });
  Regenerating r;
  r.add(ProviderKind::OpenAI, server.base_url(), "gpt-image-1");
  r.send("a lighthouse");
  const std::int64_t answer = r.h->rows(r.id)[1].id;
  EXPECT_EQ(file_bytes(r.h->rows(r.id)[1]), first);
  auto rows = r.regenerate_and_wait(answer);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(file_bytes(rows[1]), second);
  EXPECT_EQ(file_bytes(r.h->messages(r.thread)[1]), second);
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
  auto requests = server.requests_to("POST", "/v1/images/generations");
  ASSERT_EQ(requests.size(), 2u);
  // The whole body is compared, so an added or missing field fails too. The prompt is the text of
  // the user message before the answer.
  EXPECT_EQ(requests[1].body, R"({"model":"gpt-image-1","n":1,"prompt":"a lighthouse","size":"1024x1024"})");
}

// The final write refused after a good job: the new image stays on screen,
// the row keeps the NULL it was cleared to, one error line says why.
TEST(RegenerateMessage, ARefusedFinalWriteKeepsTheNewImageOnScreenAndIsLogged) {
  MediaServer server;
  const std::string second = png_bytes("second image");
  server.answer_in_turn("POST", "/v1/images/generations",
                        { Reply::json(png_answer(png_bytes("first image"))), Reply::json(png_answer(second)) });
  Regenerating r;
  r.add(ProviderKind::OpenAI, server.base_url(), "gpt-image-1");
  r.send("a lighthouse");
  // Created after the send, so the first answer could still be saved. The condition on non-NULL
  // content lets the clearing update through and refuses only the write of the new image.
  exec(r.h->db.pool, Statement(Sql("CREATE TRIGGER refuse_answer BEFORE UPDATE OF content ON messages "
                                   "WHEN NEW.role = 'Assistant' AND NEW.content IS NOT NULL "
                                   "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")));
  xlog::ScopedCapture log;
  auto refusals = [&] {
    std::size_t n = 0;
    for (const auto& record : log.records())
      if (record.level == xlog::scale_level(xlog::Level::Error) && record.message.find("disk refused") != std::string::npos) ++n;
    return n;
  };
  auto rows = r.regenerate_and_wait(r.h->rows(r.id)[1].id, false);
  // The log line may come after the task has ended, so it is waited for; the next check then makes
  // sure there is exactly one.
  ASSERT_TRUE(run_until(r.h->cx(), [&] { return refusals() > 0; }));
  EXPECT_EQ(refusals(), 1u);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  EXPECT_FALSE(r.h->rows(r.id)[1].content);
  EXPECT_EQ(file_bytes(r.h->messages(r.thread)[1]), second);
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
}

// An empty data list comes with a successful reply, so it is not treated as an error: the old
// picture is gone, nothing replaces it, and no toast is shown.
TEST(RegenerateMessage, AnImageAnswerWithoutImagesLeavesTheMessageEmptyWithoutAToast) {
  MediaServer server;
  server.answer_in_turn("POST", "/v1/images/generations",
                        { Reply::json(png_answer(png_bytes("first"))), Reply::json(R"({"created":1,"data":[]})") });
  Regenerating r;
  r.add(ProviderKind::OpenAI, server.base_url(), "gpt-image-1");
  r.send("a lighthouse");
  auto rows = r.regenerate_and_wait(r.h->rows(r.id)[1].id, false);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(text_of(rows[1].content), "<none>");
  EXPECT_FALSE(r.h->messages(r.thread)[1].content);
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
}

// The user message is looked up in the list on screen, so changing that list alone brings on the
// fault while the database still holds the message.
TEST(RegenerateMessage, AMediaAnswerWithoutItsUserMessageEndsWithTwoToasts) {
  struct Case {
    const char* what;
    ProviderKind kind;
    const char* model;
    bool remove_user;  // else the user message loses its content
    std::string error;
  };
  // The image road reports a missing and an empty user message in the same words; the video road
  // has its own text for the empty one. Each text ends with the id of the answer, not of the user
  // message, added at the comparison.
  const std::vector<Case> cases = {
    { "image, no user message", ProviderKind::OpenAI, "gpt-image-1", true, "User message not found, message_id=" },
    { "image, empty user message", ProviderKind::OpenAI, "gpt-image-1", false, "User message not found, message_id=" },
    { "video, no user message", ProviderKind::Replicate, "minimax/video-01", true, "User message not found, message_id=" },
    { "video, empty user message", ProviderKind::Replicate, "minimax/video-01", false,
      "User message content is empty, message_id=" },
  };
  for (const auto& c : cases) {
    MediaServer server;
    // Both roads are served in every case, so one set-up fits all four; a case uses only the
    // routes of its own provider.
    server.answer("POST", "/v1/images/generations", Reply::json(png_answer(png_bytes("x"))));
    server.answer("POST", "/models/minimax/video-01/predictions", Reply::json(R"({"id":"p1"})", 201));
    server.answer("GET", "/predictions/p1", Reply::json(R"({"id":"p1","status":"succeeded","output":")" + server.url("/v.mp4") + R"("})"));
    server.serve_bytes("/v.mp4", mp4_bytes("v"), "video/mp4");
    Regenerating r;
    r.use_sleeper(std::make_shared<CountingSleeper>());
    r.add(c.kind, server.base_url(), c.model);
    r.send("make it");
    const std::int64_t answer = r.h->rows(r.id)[1].id;
    // Taken after the send, so an equal count at the end proves that the failed regeneration sent
    // nothing.
    const std::size_t requests = server.requests().size();
    if (c.remove_user) {
      r.h->cx().update([&](App& app) {
        // The user message is the first of two. Once it is erased the answer moves to index 0,
        // which is why the checks below use back() instead of index 1.
        r.thread.read(app).message_vec_entity.update(app, [](auto& list, auto&) { list.erase(list.begin()); });
      });
    } else {
      r.update_entity(0, [](Message& m) { m.content = std::nullopt; });
    }
    // The row as it was before the regeneration, to show afterwards that the database was not
    // touched.
    const auto saved = r.h->rows(r.id)[1].content;
    auto rows = r.regenerate_and_wait(answer, false);
    EXPECT_EQ(r.h->toasts(), (std::vector<std::string> { "User message not found", c.error + std::to_string(answer) })) << c.what;
    // Cleared on screen only: the row is cleared once a request is ready.
    EXPECT_EQ(rows[1].content, saved) << c.what;
    auto shown = r.h->messages(r.thread);
    EXPECT_FALSE(shown.back().content) << c.what;
    EXPECT_EQ(shown.back().async_status, AsyncStatus::succeeded()) << c.what;
    EXPECT_EQ(server.requests().size(), requests) << c.what;
  }
}

// The provider's own message, taken out of the JSON error, is what the user sees, with no prefix
// in front of it.
TEST(RegenerateMessage, AFailedImageRequestIsLoggedAndShownOnce) {
  MediaServer server;
  server.answer_in_turn("POST", "/v1/images/generations",
                        { Reply::json(png_answer(png_bytes("first"))),
                          Reply::json(R"({"error":{"message":"Billing hard limit has been reached"}})", 400) });
  Regenerating r;
  r.add(ProviderKind::OpenAI, server.base_url(), "gpt-image-1");
  r.send("a lighthouse");
  // Capturing starts after the send, so only records of the regeneration are searched.
  xlog::ScopedCapture log;
  auto rows = r.regenerate_and_wait(r.h->rows(r.id)[1].id, false);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> { "Billing hard limit has been reached" });
  EXPECT_FALSE(rows[1].content);
  EXPECT_FALSE(r.h->messages(r.thread)[1].content);
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
  bool logged = false;
  for (const auto& record : log.records())
    logged |= record.message == "error_message=\"Billing hard limit has been reached\"";
  EXPECT_TRUE(logged);
}

// The first job succeeds at its first poll, while the second reports "processing" once, so the
// regeneration has to go round its polling loop again before it can fetch the file.
TEST(RegenerateMessage, AVideoIsMadeAgainInPlace) {
  MediaServer server;
  const std::string first = mp4_bytes("first video"), second = mp4_bytes(std::string(50000, '2'));
  server.answer_in_turn("POST", "/models/minimax/video-01/predictions",
                        { Reply::json(R"({"id":"p1"})", 201), Reply::json(R"({"id":"p2"})", 201) });
  server.answer("GET", "/predictions/p1", Reply::json(R"({"id":"p1","status":"succeeded","output":")" + server.url("/1.mp4") + R"("})"));
  server.answer_in_turn("GET", "/predictions/p2",
                        { Reply::json(R"({"id":"p2","status":"processing"})"),
                          Reply::json(R"({"id":"p2","status":"succeeded","output":")" + server.url("/2.mp4") + R"("})") });
  server.serve_bytes("/1.mp4", first, "video/mp4");
  server.serve_bytes("/2.mp4", second, "video/mp4");
  auto sleeper = std::make_shared<CountingSleeper>();
  Regenerating r;
  r.use_sleeper(sleeper);
  r.add(ProviderKind::Replicate, server.base_url(), "minimax/video-01");
  r.send("a comet");
  auto rows = r.regenerate_and_wait(r.h->rows(r.id)[1].id);
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(file_bytes(rows[1]), second);
  EXPECT_EQ(file_bytes(r.h->messages(r.thread)[1]), second);
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::succeeded());
  // One wait comes before each poll: one for p1 and two for p2, which makes 3. The sleeper was set
  // before the send, so it counts both jobs.
  EXPECT_EQ(sleeper->waits().size(), 3u);
}

// A stop is told apart from an end by the status: a stopped regeneration leaves initial, where
// finished and failed ones leave succeeded.
TEST(RegenerateMessage, StopGenerationDuringAVideoWaitLeavesTheAnswerClearedAndInitial) {
  MediaServer server;
  server.answer_in_turn("POST", "/models/minimax/video-01/predictions",
                        { Reply::json(R"({"id":"p1"})", 201), Reply::json(R"({"id":"p2"})", 201) });
  server.answer("GET", "/predictions/p1", Reply::json(R"({"id":"p1","status":"succeeded","output":")" + server.url("/1.mp4") + R"("})"));
  server.serve_bytes("/1.mp4", mp4_bytes("first"), "video/mp4");
  Regenerating r;
  r.use_sleeper(std::make_shared<CountingSleeper>());
  r.add(ProviderKind::Replicate, server.base_url(), "minimax/video-01");
  r.send("a comet");
  // Listed after the first video was saved, so its file is part of the list to compare with.
  const auto files = entries(r.h->files_dir);
  // Swapped in only now: the send had to finish with the counting sleeper, and the regeneration
  // must stay in its wait.
  auto holding = std::make_shared<HoldingSleeper>();
  r.use_sleeper(holding);
  r.regenerate(r.h->rows(r.id)[1].id);
  // Once the sleeper is waiting, the second job has been created but not yet polled, which is the
  // moment the test wants to stop it.
  ASSERT_TRUE(run_until(r.h->cx(), [&] { return holding->waiting.load(); }));
  auto answer = r.entity(1);
  r.h->cx().update([&](App& app) { conversation::stop_generation(app, r.h->manager, answer); });
  ASSERT_TRUE(r.h->wait_done());
  EXPECT_FALSE(r.h->rows(r.id)[1].content);
  EXPECT_FALSE(r.h->messages(r.thread)[1].content);
  EXPECT_EQ(r.h->messages(r.thread)[1].async_status, AsyncStatus::initial());
  EXPECT_EQ(r.h->toasts(), std::vector<std::string> {});
  // The stop ends the wait without a poll following it.
  EXPECT_TRUE(server.requests_to("GET", "/predictions/p2").empty());
  // No file was added for the stopped job, and the first video's file is still there although the
  // message no longer refers to it.
  EXPECT_EQ(entries(r.h->files_dir), files);
}

}  // namespace regenerate_message_test
