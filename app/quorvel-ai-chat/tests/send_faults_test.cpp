// What a send does when something goes wrong on the way, each ending in its
// own text and leaving nothing half-written: attachments that cannot be
// sent, pages that cannot be read, a provider that fails, a reply cut,
// silent or endless, a database that refuses a write mid-reply, a stored
// file gone by the next request, and the application released mid-chain.

#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.h"
#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "testing/responses_server.h"
#include "windows/ai_chat_window/xhelper/conversation/send_language_model_message.h"
#include "xlog/xlog.h"

namespace send_faults_test {

using namespace test_fixtures;
using testing_support::ChatCompletionsScript;
using testing_support::ChatCompletionsServer;
using testing_support::HttpServer;
using testing_support::Reply;
using testing_support::chat_chunk_line;
using End = ChatCompletionsScript::End;

// The stream is a temporary, so it is flushed and closed at the end of that statement and the
// returned path can be read at once. Binary mode and the string's own length keep NUL bytes and
// line ends as given.
std::string write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// Counts every entry directly in the folder, whatever its name, so zero also rules out a
// half-written or temporary file. A folder that does not exist makes the iterator throw, so it
// cannot pass for an empty one.
std::size_t files_in(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// A harness with one xAI thread talking to a scripted server. Members are destroyed in reverse
// order, so the server, declared first, is still there while the application in the harness shuts
// down.
struct OneThread {
  ChatCompletionsServer server;
  std::unique_ptr<EngineHarness> h;
  Entity<Thread> thread;
  std::int64_t id { 0 };

  // The server is constructed before this body runs, so its address is ready for configure. The
  // default search address is port 1 on loopback, which the page test below uses as an address
  // that cannot be read; a test that wants a search server passes its own.
  explicit OneThread(std::shared_ptr<http_client::HttpClient> client = loopback_client(),
                     std::string search_url = "http://127.0.0.1:1") {
    h = std::make_unique<EngineHarness>(std::move(client), std::move(search_url));
    h->configure(ProviderKind::XAI, server.base_url());
    thread = h->add_thread(ProviderKind::XAI);
    id = h->thread_id(thread);
  }
  ~OneThread() {
    // The handle points into the application the harness holds, so it is given up first; the two
    // lines keep that order even if the members are rearranged.
    thread = {};
    h.reset();
  }
  // Returns the rows as the database holds them, not the messages on screen, so tests can compare
  // the two. The wait is checked with EXPECT because a fatal gtest assertion needs a function
  // returning void; the rows are read even when the wait fails.
  std::vector<Message> send(std::string text, std::vector<Attachment> attachments = {}, bool web_search = false) {
    h->send(std::move(text), std::move(attachments), web_search);
    EXPECT_TRUE(h->wait_done());
    return h->rows(id);
  }
};

TEST(SendFaults, AnAttachmentThatCannotBeSentEndsTheSendWithItsTextAndLeavesNoCopy) {
  testing_support::TempDir sources;
  struct Case {
    const char* what;
    std::string path;
    std::string toast;
    std::vector<std::string> before = {};  // attachments that copy fine, ahead of it
  };
  // The name lies in the temporary folder but is not created there. The toast quotes the full
  // path, which differs from run to run, so the expected text is built from it.
  const std::string missing = (sources / "gone.txt").string();
  const std::string fine = write_file(sources / "fine.txt", "fine text");
  // The GIF and binary bytes are given with their lengths, 13 and 7, because they contain NULs.
  // Without a length the binary string would stop at its first byte, become empty and merely
  // repeat the "empty" case.
  const std::vector<Case> cases = {
    { "the second of two", missing, "failed to open file_path=" + missing + ": No such file or directory", { fine } },
    { "missing", missing, "failed to open file_path=" + missing + ": No such file or directory" },
    { "empty", write_file(sources / "empty.txt", ""), "unsupported file_format=empty" },
    { "GIF", write_file(sources / "a.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13)), "unsupported file_format=gif" },
    { "binary", write_file(sources / "blob.dat", std::string("\x00\xff\xfe\x01\x02\x80\x81", 7)), "unsupported file_format=bin" },
  };
  for (const auto& c : cases) {
    // A fresh harness for each case, so toasts, rows, requests and stored files all start from
    // nothing and the exact counts below hold.
    OneThread t;
    // A complete reply is ready, so a request that should not have gone out would be answered
    // normally and show up in requests(), rather than being hidden behind a second failure.
    t.server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("never"), "data: [DONE]\n\n" }));
    std::vector<Attachment> attachments;
    // The good attachment goes in front of the bad one. With one file copied before the failure,
    // the zero file count further down shows that the earlier copy is taken back too.
    for (const auto& b : c.before) attachments.push_back(Attachment { b, 0 });
    attachments.push_back(Attachment { c.path, 0 });
    auto rows = t.send("see the file", std::move(attachments));
    EXPECT_EQ(t.h->toasts(), std::vector<std::string> { c.toast }) << c.what;
    ASSERT_EQ(rows.size(), 2u) << c.what;
    // The user's row keeps the bare text, not a list of parts, so the message survives without any
    // trace of the attachments.
    EXPECT_EQ(rows[0].content, ai::Content(xstd::SharedString("see the file"))) << c.what;
    EXPECT_FALSE(rows[1].content) << c.what;
    EXPECT_TRUE(t.server.requests().empty()) << c.what;
    EXPECT_EQ(files_in(t.h->files_dir), 0u) << c.what;
    // Succeeded here means that the reply is finished with, not that it has content: the failure
    // is told by the toast, and the empty reply row does not stay in a running state.
    EXPECT_EQ(t.h->messages(t.thread)[1].async_status, quorvel_ai_chat::models::message::AsyncStatus::succeeded()) << c.what;
  }
}

TEST(SendFaults, ALargeTextAttachmentIsCopiedWhole) {
  testing_support::TempDir sources;
  // Three MiB of text with a two-byte character across the end of the detection window.
  std::string text(36869, 'a');
  // The two bytes sit at offsets 36869 and 36870, so a look at the first 36870 bytes sees half a
  // character and must still call the file text. The 13-byte lines then bring the size to 3145730,
  // two bytes over three MiB.
  text += "\xc3\xa9";
  while (text.size() < 3u * 1024 * 1024) text += "line of text\n";
  auto path = write_file(sources / "notes.md", text);
  OneThread t;
  t.server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("read"), "data: [DONE]\n\n" }));
  auto rows = t.send("notes", { Attachment { path, 0 } });
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  // The reference points into rows, which therefore has to live until the last check. With an
  // attachment the content becomes a list: the typed text first, then the file.
  const auto& parts = *rows[0].content->parts();
  ASSERT_EQ(parts.size(), 2u);
  const auto& file = std::get<ai::FilePart>(parts[1]).file;
  // The source is a .md file, but it is stored under the general text type with the extension
  // .txt; the original name survives in the name field alone, and that is the name the provider is
  // told.
  EXPECT_EQ(file.file_type, ai::FileType::Txt);
  EXPECT_EQ(file.name, xstd::SharedString("notes.md"));
  EXPECT_EQ(std::filesystem::path(file.path.view()).extension(), ".txt");
  EXPECT_EQ(read_text(std::filesystem::path(file.path.view())), text);
  ASSERT_EQ(t.server.requests().size(), 1u);
  EXPECT_NE(t.server.requests()[0].body.find("File name: notes.md"), std::string::npos);
}

TEST(SendFaults, PagesThatCannotBeReadAreLeftOutAndTheSendGoesOn) {
  // One server plays both parts: it holds the linked pages and is also handed to the harness as
  // its search address. The route /html is the one that the message does not link to.
  HttpServer web;
  web.route("GET", "/plain", Reply::text("just words, no markup"));
  // The byte E9 is an accented e in Latin-1, but in UTF-8 it opens a three-byte sequence. Here
  // nothing follows it, so the page cannot pass as UTF-8.
  web.route("GET", "/latin1", Reply::text(std::string("caf\xe9", 4)));
  // 8388609 bytes, one more than the 8 MiB named in the expected error, so this is the smallest
  // page that is over the limit.
  web.route("GET", "/huge", Reply::text(std::string(8u * 1024 * 1024 + 1, 'x')));
  web.route("GET", "/html", Reply::text("<html><body><p>No results.</p></body></html>", 403));
  OneThread t(loopback_client(), web.url(""));
  t.server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("fine"), "data: [DONE]\n\n" }));
  // The capture starts after the harness is set up, so the error count below covers the send and
  // not the preparation.
  xlog::ScopedCapture log;
  const std::string text = "read " + web.url("/plain") + " and " + web.url("/latin1") + " and " + web.url("/huge") +
                           " and http://127.0.0.1:1/closed";
  auto rows = t.send(text, {}, true);
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
  const auto& parts = *rows[0].content->parts();
  // The typed text and one link: the three unreadable pages leave no empty link parts behind.
  ASSERT_EQ(parts.size(), 2u);
  const auto& link = std::get<ai::LinkPart>(parts[1]).link;
  EXPECT_EQ(link.url.view(), web.url("/plain"));
  EXPECT_EQ(link.content.view(), "just words, no markup");
  EXPECT_EQ(text_of(rows[1].content), "fine");
  // Other levels are skipped, but exactly three errors are allowed, one for each unreadable page.
  // An error logged for the refused search itself would therefore fail the test.
  std::vector<std::string> errors;
  for (const auto& r : log.records()) {
    if (r.level == xlog::scale_level(xlog::Level::Error)) errors.push_back(r.message);
  }
  // A fatal check, because the entries are indexed next. They are expected in the order in which
  // the addresses stand in the message.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("linked page is not UTF-8"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("linked page is larger than 8 MiB"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("127.0.0.1:1/closed"), std::string::npos) << errors[2];
}

TEST(SendFaults, AReplyThatFailsKeepsWhatWasSavedAndShowsOneToast) {
  struct Case {
    const char* what;
    ChatCompletionsScript script;
    std::string saved;  // the reply's stored text afterwards
    std::string toast;
  };
  std::vector<Case> cases = {
    // xAI sends its error as a plain text member.
    { "error status", ChatCompletionsScript::failure(500, R"({"error":"model overloaded"})"), "<none>",
      "API error: model overloaded" },
    { "cut half way", ChatCompletionsScript::stream({ chat_chunk_line("Part one") }, End::Abort), "Part one",
      "Unexpected error: error reading response body: transfer closed with outstanding read data remaining for url (" },
    // The reply's bound comes before the line's.
    { "endless line",
      ChatCompletionsScript::stream({ chat_chunk_line("Before"), "data: " + std::string(65u * 1024 * 1024, 'x') }, End::Stall),
      "Before", "Unexpected error: response body is larger than 64 MiB" },
  };
  for (auto& c : cases) {
    OneThread t;
    // Moving the script avoids copying a body of 65 MiB. The case's other members are untouched
    // and are still used below.
    t.server.set_script(std::move(c.script));
    auto rows = t.send("go");
    EXPECT_EQ(text_of(rows[1].content), c.saved) << c.what;
    auto toasts = t.h->toasts();
    ASSERT_EQ(toasts.size(), 1u) << c.what;
    // A prefix is compared because the cut reply's message goes on with the address, whose port is
    // not known beforehand.
    EXPECT_TRUE(toasts[0].starts_with(c.toast)) << c.what << ": " << toasts[0];
  }
}

TEST(SendFaults, ASilentReplyEndsAtTheSilenceLimit) {
  OneThread t(loopback_client(std::chrono::milliseconds(800)));
  // After its one piece the server keeps the connection open and sends nothing, so the reply has
  // no end of its own. The limit given to the client above, 800 ms, has to end it, and the toast
  // names that figure.
  t.server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("Before silence") }, End::Stall));
  auto rows = t.send("go");
  EXPECT_EQ(text_of(rows[1].content), "Before silence");
  auto toasts = t.h->toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_TRUE(toasts[0].starts_with("Unexpected error: error reading response body: the server sent nothing for 800 ms"))
      << toasts[0];
}

TEST(SendFaults, TheDatabaseRefusingAWriteMidReplyStopsTheReply) {
  OneThread t;
  // The trigger fires for updates that set the content column, so writes to other columns go
  // through. ABORT undoes the refused statement and returns its text as the error, which leaves
  // the row with what the last accepted save wrote.
  exec(t.h->db.pool, Statement(Sql("CREATE TRIGGER refuse_third BEFORE UPDATE OF content ON messages "
                                   "WHEN NEW.content LIKE '%three%' BEGIN SELECT RAISE(ABORT, 'disk refused'); END")));
  auto script = ChatCompletionsScript::stream(
      { chat_chunk_line("one "), chat_chunk_line("two "), chat_chunk_line("three "), chat_chunk_line("four"), "data: [DONE]\n\n" });
  // Apart enough that the first save holds the first piece alone.
  script.gap = std::chrono::milliseconds(40);
  t.server.set_script(std::move(script));
  auto rows = t.send("count");
  // The first save went in at once; the later ones, which hold "three", were refused.
  EXPECT_EQ(text_of(rows[1].content), "one ");
  // More than one save may be refused, yet the user is told once.
  auto toasts = t.h->toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_NE(toasts[0].find("disk refused"), std::string::npos) << toasts[0];
  // On screen the reply went on past the row: the saves never held it back.
  EXPECT_EQ(text_of(t.h->messages(t.thread)[1].content), "one two three four");
}

TEST(SendFaults, AStoredFileGoneByTheNextRequestIsLeftOutOfIt) {
  testing_support::TempDir sources;
  auto path = write_file(sources / "notes.md", "remember this");
  OneThread t;
  t.server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("ok"), "data: [DONE]\n\n" }));
  auto rows = t.send("keep", { Attachment { path, 0 } });
  // A reference into rows, so rows must stay alive until the file has been removed.
  const auto& copy = std::get<ai::FilePart>((*rows[0].content->parts())[1]).file.path;
  // This removes the copy in the files folder, while the source file stays where it was. The
  // second request can therefore lack the text only if the history is read from the copy and not
  // from the source.
  std::filesystem::remove(copy.view());
  xlog::ScopedCapture log;
  t.send("and now?");
  ASSERT_EQ(t.server.requests().size(), 2u);
  // The first request went out while the copy still existed and shows that the text is normally
  // sent, which gives the check on the second request its meaning.
  EXPECT_NE(t.server.requests()[0].body.find("remember this"), std::string::npos);
  EXPECT_EQ(t.server.requests()[1].body.find("remember this"), std::string::npos);
  EXPECT_NE(t.server.requests()[1].body.find("and now?"), std::string::npos);
  bool logged = false;
  // The whole message is compared, and one matching record among those captured is enough.
  for (const auto& r : log.records()) logged |= r.message == "Check file name=notes.md in files data, it should be available";
  EXPECT_TRUE(logged);
  // A file missing from an earlier message is no failure of the new send, so the user sees no
  // toast; the log is where it shows.
  EXPECT_EQ(t.h->toasts(), std::vector<std::string> {});
}

// A generated image in a reply that cannot be stored ends the reply with
// the image's own error: what came before stays, nothing after it is
// applied, and no file is left.
TEST(SendFaults, AReplyImageThatCannotBeStoredEndsTheReplyWithItsError) {
  using testing_support::ResponsesScript;
  using testing_support::responses_event;
  struct Case {
    const char* what;
    const char* base64;
    std::string toast;
  };
  // The two strings fail at different steps: the first is refused by the base64 decoder, the
  // second decodes properly and is refused for its format.
  const std::vector<Case> cases = {
    { "bad base64", "not base64", "generated file is not valid base64" },
    { "GIF", "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7", "unsupported file_format=gif" },
  };
  // The text is pasted into the JSON without escaping, so it must hold no quote, backslash or line
  // break.
  auto delta = [](const char* text) {
    return responses_event("response.output_text.delta", std::string(R"({"item_id":"m","output_index":0,"content_index":0,"delta":")") +
                                                             text + R"(","logprobs":[],"sequence_number":1})");
  };
  for (const auto& c : cases) {
    // The server is declared ahead of the harness for the same reason as in OneThread: it is
    // destroyed after it.
    testing_support::ResponsesServer server;
    EngineHarness h;
    h.configure(ProviderKind::OpenAI, server.base_url());
    auto thread = h.add_thread(ProviderKind::OpenAI);
    // The image stands between two pieces of text, so the stored reply tells where the stream was
    // stopped: "Here it is: " means at the image, while "Here it is: after" would mean that it was
    // passed over.
    server.set_script(ResponsesScript::stream({
        delta("Here it is: "),
        responses_event("response.output_item.done",
                        std::string(R"({"output_index":1,"sequence_number":2,"item":{"type":"image_generation_call","id":"ig","status":"completed","result":")") +
                            c.base64 + R"("}})"),
        delta("after"),
    }));
    h.send("draw");
    ASSERT_TRUE(h.wait_done()) << c.what;
    EXPECT_EQ(h.toasts(), std::vector<std::string> { c.toast }) << c.what;
    auto rows = h.rows(h.thread_id(thread));
    ASSERT_EQ(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[1].content, ai::Content(xstd::SharedString("Here it is: "))) << c.what;
    // Screen and row agree here, unlike after a refused write, where the screen runs ahead of the
    // database.
    EXPECT_EQ(h.messages(thread)[1].content, ai::Content(xstd::SharedString("Here it is: "))) << c.what;
    EXPECT_EQ(files_in(h.files_dir), 0u) << c.what;
    thread = {};
  }
}

// The chain's tasks outlive nothing they need: a stage that adds the
// messages to a released application is a broken invariant.
TEST(SendFaultsDeathTest, TheApplicationReleasedMidChainStops) {
  // In this style gtest starts the test binary afresh for the child instead of continuing straight
  // from a fork. A forked process keeps just the thread that forked, which does not suit code that
  // relies on server and runtime threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  namespace conversation = quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation;
  // The whole setup stands inside the statement, so it runs in the child process alone. If the
  // chain ended without dying, the statement would complete and EXPECT_DEATH would report a
  // failure.
  EXPECT_DEATH(
      {
        OneThread t;
        t.server.set_script(ChatCompletionsScript::stream({ chat_chunk_line("never"), "data: [DONE]\n\n" }));
        auto outer = t.h->cx().update([&](App& app) {
          const auto& row = t.thread.read(app).row;
          auto model = quorvel_ai_chat::app::app_state::find_provider_model(row.provider_id, row.model_id,
                                                                            t.h->app_state.state, app);
          // The road is filled in by hand, because a send through the harness would carry a live
          // application. Its weak pointer is empty and can never be locked, but the executors
          // beside it are real, so the tasks still run and reach the stage that needs the
          // application.
          conversation::LanguageRoad road {
            .send = {
              // The application as the chain sees it: already gone.
              .app = loom::app::WeakApp(std::weak_ptr<loom::app::AppCell> {}, app.background_executor(),
                                        app.foreground_executor()),
              .thread = t.thread.downgrade(),
              .thread_id = t.id,
              .model = model->model,
              .provider = model->provider,
              .message_content = "hi",
              .attachments = {},
              .task_manager = t.h->manager.downgrade(),
              .key = {},
              .assistant_message_id_cell = std::make_shared<std::optional<std::int64_t>>(),
              .toaster = t.h->toaster.downgrade(),
              .pool = t.h->db.pool,
              .http_client = app.http_client(),
              .settings = conversation::send_settings(app),
            },
            .is_web_search_enabled = false,
            .title = std::nullopt,
          };
          // This task writes the two messages to the live database, so the chain gets past that
          // stage. The pool and the id are captured by value, since the work runs outside this
          // scope; the lambda is mutable so that it can give its pool away.
          auto creation = xruntime::spawn_runtime(app, [pool = t.h->db.pool, id = t.id]() mutable {
            return quorvel_ai_chat::windows::ai_chat_window::xhelper::thread::create_user_assistant_messages(
                std::move(pool), id, "hi");
          });
          return app.foreground_executor().spawn(conversation::send_language_model_message(std::move(road), std::move(creation)));
        });
        run_until(t.h->cx(), [&] { return outer.is_finished(); });
      },
      "app was released before async operation completed");
}

}  // namespace send_faults_test
