// The action row of a message, by flow, on the real program over a real
// database file: copy (hover-only on a user's message), bookmark and its
// refused write, stop, delete (row, file, bookmark; a generating message
// stopped first), the edit drawer for each kind of content and a refused
// save, reading aloud without the file tags and without leaving the audio,
// and the title bar's bookmarks drawer.

#include <gtest/gtest.h>

#include <fstream>

#include "testing/media_server.h"
#include "threads_fixture.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"

namespace {

using namespace test_fixtures;
using quorvel_ai_chat::models::message::AsyncStatus;
using quorvel_ai_chat::models::message::Message;
namespace fs = std::filesystem;

// The values go into the JSON as they are, without escaping, so a path, name or type must hold no
// quotes or backslashes. It gives one object only; callers add the list's brackets.
std::string file_part(const fs::path& path, const char* name, const char* type) {
  return std::string(R"({"type":"file","path":")") + path.string() + R"(","name":")" + name + R"(","file_type":")" + type + R"("})";
}

// The row ids of the seeded messages and conversations, all zero until the ActionsUi constructor
// has filled them.
struct Chat {
  std::int64_t conversation { 0 };
  std::int64_t other { 0 };
  std::int64_t thread { 0 };
  std::int64_t question { 0 };   // user, a plain text
  std::int64_t answer { 0 };     // assistant, a text and a PDF
  std::int64_t empty { 0 };      // assistant, no content
  std::int64_t elsewhere { 0 };  // bookmarked, in the other conversation
};

// The program started over a seeded database, with the first conversation open. The helpers look
// at two sides: message, shown_ids and bookmarks read what the window holds, while stored_pin and
// stored_content read the database. A test compares the two to tell a change that is only shown
// from one that has been written.
struct ActionsUi {
  Chat c;
  fs::path files;
  std::unique_ptr<ThreadsUi> ui;

  // The callback fills `c` while ThreadsUi is being built, so the ids are ready when the
  // conversation is opened at the end.
  ActionsUi() {
    ui = std::make_unique<ThreadsUi>([&](Pool& pool) {
      c.conversation = add_conversation(pool, "Actions", 10);
      c.thread = add_thread_of(pool, c.conversation, "open-ai", "no-such-model");
      c.question = add_message(pool, c.thread, {"User", json_text("plain question")});
      // A list of two parts, a text and a file. The test never creates the file; only its path
      // matters to the copied text.
      c.answer = add_message(pool, c.thread, {"Assistant", R"([{"type":"text","text":"See the report."},)" +
                                                               file_part("/nowhere/r.pdf", "r.pdf", "PDF") + "]"});
      // Inserted without a content column, so the content is NULL rather than an empty text or
      // list. The next line takes the highest id as this row's, which holds only while no other
      // message has been added after it.
      exec(pool, Statement(Sql("INSERT INTO messages (thread_id, role) VALUES (?, 'Assistant')"), {Value(c.thread)}));
      c.empty = count(pool, Statement(Sql("SELECT max(id) FROM messages")));
      c.other = add_conversation(pool, "Other", 5);
      c.elsewhere = add_message(pool, add_thread_of(pool, c.other, "open-ai", "no-such-model"), {"User", json_text("kept elsewhere"), true});
    });
    // The folder comes from the program's own send settings, so a file that a test puts there lies
    // where the program keeps its files.
    files = ui->with_app([&](App& app) { return quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_settings(app).files_dir; });
    ui->open(c.conversation);
  }
  // Searches every thread of the open conversation and gives a copy. An id that is not there, such
  // as `elsewhere` while the first conversation is open, gives a default Message instead of a
  // failure.
  Message message(std::int64_t id) {
    return ui->with_app([&](App& app) {
      auto threads = loom::app::read_entity_list(app, ui->state().read(app).conversation_entity.read(app).thread_vec_entity);
      for (const auto* t : threads)
        for (const auto* m : loom::app::read_entity_list(app, t->message_vec_entity))
          if (m->id == id) return *m;
      return Message {};
    });
  }
  // Reads the first thread only, which is enough here as the conversation is seeded with one; the
  // conversation must have a thread. The ids come in list order, so comparing them checks the
  // order as well.
  std::vector<std::int64_t> shown_ids() {
    return ui->with_app([&](App& app) {
      std::vector<std::int64_t> ids;
      auto threads = loom::app::read_entity_list(app, ui->state().read(app).conversation_entity.read(app).thread_vec_entity);
      for (const auto* m : loom::app::read_entity_list(app, threads[0]->message_vec_entity)) ids.push_back(m->id);
      return ids;
    });
  }
  // The window's list over all conversations, in its own order, so it can hold ids that `message`
  // does not find.
  std::vector<std::int64_t> bookmarks() {
    return ui->with_app([&](App& app) {
      std::vector<std::int64_t> ids;
      for (const auto* m : loom::app::read_entity_list(app, ui->state().read(app).bookmarked_message_vec_entity)) ids.push_back(m->id);
      return ids;
    });
  }
  // 1 for true, -1 for NULL.
  std::int64_t stored_pin(std::int64_t id) {
    auto pool = ui->pool();
    // With NULL read as -1, a bookmark that was cleared to NULL differs from a stored 0.
    return count(pool, Statement(Sql("SELECT coalesce(is_pinned, -1) FROM messages WHERE id = ?"), {Value(id)}));
  }
  // Content and token count joined by a bar, with NULL shown as "NULL" and -1: a plain text
  // without a count gives its JSON and then "|-1". A missing row gives "<no row>", which has no
  // bar and so cannot be mistaken for a stored value.
  std::string stored_content(std::int64_t id) {
    auto pool = ui->pool();
    auto r = rows(pool, Statement(Sql("SELECT coalesce(content, 'NULL') AS c, coalesce(token_count, -1) AS t FROM messages WHERE id = ?"), {Value(id)}));
    if (r.empty()) return "<no row>";
    return std::string(r[0].try_get_string("c").value().value_or("")) + "|" + std::to_string(r[0].try_get_i64("t").value().value_or(0));
  }
};

TEST(MessageActions, CopyGivesTheMarkdownAndAUsersActionsShowOnlyUnderThePointer) {
  ActionsUi a;
  ThreadsUi& ui = *a.ui;
  // Moves the pointer to the corner first, so that the question's row is not under it by chance.
  ui.move_to(1, 1);
  EXPECT_FALSE(ui.at(message_button(a.c.question, "copy"))) << "hidden while the pointer is elsewhere";
  EXPECT_TRUE(ui.at(message_button(a.c.answer, "copy"))) << "a reply's row always shows";
  ui.hover(fmt::format("message_{}", a.c.question));
  ASSERT_TRUE(ui.press(message_button(a.c.question, "copy")));
  EXPECT_EQ(ui.clipboard(), std::optional<std::string>("plain question"));
  ASSERT_TRUE(ui.press(message_button(a.c.answer, "copy")));
  EXPECT_EQ(ui.clipboard(), std::optional<std::string>(
                                "See the report.\n\n<embed name=\"r.pdf\" src=\"file:///nowhere/r.pdf\" class=\"assistant-content\" />\n"));
  // Without content there is nothing to copy: the button is disabled.
  ASSERT_TRUE(ui.press(message_button(a.c.empty, "copy")));
  // The press above succeeds because the button is there, though disabled; the clipboard still
  // holding the reply's text shows that it did nothing.
  EXPECT_EQ(ui.clipboard(), std::optional<std::string>(
                                "See the report.\n\n<embed name=\"r.pdf\" src=\"file:///nowhere/r.pdf\" class=\"assistant-content\" />\n"));
  // The keyboard: the reply's copy button, focused by its press, takes enter.
  ASSERT_TRUE(ui.press(message_button(a.c.answer, "copy")));
  // Replaces what the press has just copied; otherwise the check after the enter key would pass
  // even if the key did nothing.
  ui.launch->cx.platform().write_clipboard(loom::platform::ClipboardItem::text("other"));
  ui.key("enter");
  EXPECT_EQ(ui.clipboard(), std::optional<std::string>(
                                "See the report.\n\n<embed name=\"r.pdf\" src=\"file:///nowhere/r.pdf\" class=\"assistant-content\" />\n"));
}

TEST(MessageActions, BookmarkPutsTheMessageFirstThenTakesItOutAndARefusedWritePutsItBack) {
  ActionsUi a;
  ThreadsUi& ui = *a.ui;
  EXPECT_EQ(a.bookmarks(), (std::vector<std::int64_t> {a.c.elsewhere}));
  ASSERT_TRUE(ui.press(message_button(a.c.answer, "bookmark")));
  // Read without waiting: the message and the list change at once, and only the database needs the
  // wait below.
  EXPECT_EQ(a.message(a.c.answer).is_pinned, std::optional<bool>(true));
  EXPECT_EQ(a.bookmarks(), (std::vector<std::int64_t> {a.c.answer, a.c.elsewhere}));
  ui.wait_for([&] { return a.stored_pin(a.c.answer) == 1; });
  // By keyboard on the focused button: out again, every occurrence.
  ui.key("space");
  EXPECT_EQ(a.message(a.c.answer).is_pinned, std::optional<bool>(false));
  EXPECT_EQ(a.bookmarks(), (std::vector<std::int64_t> {a.c.elsewhere}));
  // Taking a bookmark out stores NULL, not 0, while the shown message holds false.
  ui.wait_for([&] { return a.stored_pin(a.c.answer) == -1; });

  auto pool = ui.pool();
  // The trigger is part of the database, so it also refuses writes made over the program's own
  // connections. It is added only after both earlier writes have landed, or it would refuse those
  // too.
  exec(pool, Statement(Sql("CREATE TRIGGER refuse BEFORE UPDATE OF is_pinned ON messages BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  ASSERT_TRUE(ui.press(message_button(a.c.answer, "bookmark")));
  // The toast marks the end of the refused write. Before it, the window may still show the
  // bookmark that is about to be taken back.
  ui.wait_for([&] { return !ui.toasts().empty(); });
  EXPECT_EQ(ui.toasts(), std::vector<std::string> {"Unable to bookmark message"});
  EXPECT_EQ(a.message(a.c.answer).is_pinned, std::optional<bool>(false)) << "the stored value shows again";
  EXPECT_EQ(a.bookmarks(), (std::vector<std::int64_t> {a.c.elsewhere}));
  EXPECT_EQ(a.stored_pin(a.c.answer), -1);
}

TEST(MessageActions, DeleteTakesTheRowItsFileAndItsBookmark) {
  ActionsUi a;
  ThreadsUi& ui = *a.ui;
  // The file lies in the program's own files folder, unlike the /nowhere paths of the other tests,
  // because here its removal from disk is checked.
  const fs::path stored = a.files / "q.png";
  fs::create_directories(a.files);
  std::ofstream(stored) << "x";
  auto pool = ui.pool();
  exec(pool, Statement(Sql("UPDATE messages SET content = ?, is_pinned = 1 WHERE id = ?"),
                       {Value("[" + file_part(stored, "q.png", "PNG") + "]"), Value(a.c.question)}));
  // The row was changed directly in the database, which the open thread does not see; leaving the
  // conversation and coming back loads it again.
  ui.open(a.c.other);
  ui.open(a.c.conversation);
  ASSERT_EQ(a.shown_ids(), (std::vector<std::int64_t> {a.c.question, a.c.answer, a.c.empty}));
  const float answer_y = ui.at(message_button(a.c.answer, "copy"))->origin.y.value;
  ui.hover(fmt::format("message_{}", a.c.question));
  ASSERT_TRUE(ui.press(message_button(a.c.question, "delete")));
  ui.step();
  // The delete button only opens the confirmation; the message goes once that is confirmed.
  ASSERT_EQ(ui.threads_overlays(), 1u);
  ASSERT_TRUE(ui.confirm_dialog());
  EXPECT_EQ(a.shown_ids(), (std::vector<std::int64_t> {a.c.answer, a.c.empty})) << "gone at once";
  EXPECT_FALSE(ui.at(message_button(a.c.question, "copy")));
  EXPECT_EQ(a.bookmarks(), (std::vector<std::int64_t> {a.c.elsewhere}));
  // The row and the file go after the list has changed, so both are waited for together.
  ui.wait_for([&] { return a.stored_content(a.c.question) == "<no row>" && !fs::exists(stored); });
  // The rows stay at the end: the reply keeps its place at the bottom.
  EXPECT_NEAR(ui.at(message_button(a.c.answer, "copy"))->origin.y.value, answer_y, 1.0f);
}

TEST(MessageActions, DeletingAGeneratingReplyStopsItFirst) {
  ActionsUi a;
  ThreadsUi& ui = *a.ui;
  ui.with_app([&](App& app) {
    auto threads = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
    // `list` is a copy of the entity handles, and its last one is the empty reply, the same
    // message that is bound to the task below.
    auto list = threads[0]->message_vec_entity.read(app);
    list.back().update(app, [](Message& m, auto& cx) {
      m.async_status = AsyncStatus::awaiting();
      cx.notify();
    });
    ui.state().read(app).message_task_manager_entity.update(app, [&](quorvel_ai_chat::windows::ai_chat_window::MessageTaskManager& m, auto&) {
      auto key = m.reserve_key();
      m.bind_message(a.c.empty, key);
      // The task ends at once and stands for a running request. The test looks at the message's
      // binding to its key, not at any work of the task.
      m.store_task(key, app.foreground_executor().spawn([]() -> scheduler::Task<void> { co_return; }()));
    });
  });
  // The state was changed outside any input, so the row is drawn again before its button is
  // pressed.
  ui.redraw();
  ASSERT_TRUE(ui.press(message_button(a.c.empty, "delete")));
  ui.step();
  ASSERT_TRUE(ui.confirm_dialog());
  ui.with_app([&](App& app) {
    // Checked straight after the confirmation and before the wait for the row, so the task's
    // binding is gone without waiting for the database.
    EXPECT_EQ(ui.state().read(app).message_task_manager_entity.read(app).key_of(a.c.empty), std::nullopt);
  });
  ui.wait_for([&] { return a.stored_content(a.c.empty) == "<no row>"; });
}

// One case of the table below. An empty `stored` is written as NULL, not as an empty text, and
// `typed` is not used when the drawer shows no text area.
struct EditCase {
  const char* what;
  std::string stored;        // the content column before
  std::string typed;         // replaces the first text area's text ("" clears it)
  std::string saved;         // the content column after
};

TEST(EditMessageDrawer, EachContentKeepsItsShapeAndTheTokenCountGoes) {
  const fs::path png = "/nowhere/p.png";
  const std::string text_then_png = R"([{"type":"text","text":"old"},)" + file_part(png, "p.png", "PNG") + "]";
  const std::string link = R"([{"type":"text","text":"see"},{"type":"link","url":"https://a.example/","content":"<head><title>A</title></head>"}])";
  const EditCase cases[] = {
      {"one text stays one text", json_text("old"), "new words", json_text("new words")},
      {"a cleared text stays a text", json_text("old"), "", json_text("")},
      {"text and image: the text changes, the file stays", text_then_png, "edited",
       R"([{"type":"text","text":"edited"},)" + file_part(png, "p.png", "PNG") + "]"},
      {"a file alone stays a list", "[" + file_part(png, "p.png", "PNG") + "]", "", "[" + file_part(png, "p.png", "PNG") + "]"},
      {"a link is kept", link, "look", R"([{"type":"text","text":"look"},{"type":"link","url":"https://a.example/","content":"<head><title>A</title></head>"}])"},
      {"no content: an empty list", "", "", "[]"},
  };
  // Each case starts the program anew, so no drawer, toast or changed row carries over to the
  // next.
  for (const EditCase& c : cases) {
    ActionsUi a;
    ThreadsUi& ui = *a.ui;
    auto pool = ui.pool();
    // The count of 12 is there to be cleared: after the save the row must end in "|-1", where an
    // untouched count would give "|12".
    exec(pool, Statement(Sql("UPDATE messages SET content = ?, token_count = 12 WHERE id = ?"),
                         {c.stored.empty() ? Value() : Value(c.stored), Value(a.c.answer)}));
    ui.open(a.c.other);
    ui.open(a.c.conversation);
    ASSERT_TRUE(ui.press(message_button(a.c.answer, "edit"))) << c.what;
    ui.step();
    ASSERT_EQ(ui.threads_overlays(), 1u) << c.what;
    // Content without a text area, where there is nothing to type into, goes straight to the save.
    if (auto area = ui.at("edit_message_text_0")) {
      EXPECT_GE(area->size.height.value, 5 * 18.0f) << c.what << ": five rows at least";
      ASSERT_TRUE(ui.press("edit_message_text_0"));
      // Selects and removes the old text first, so that typing replaces it; with nothing to type,
      // the area stays empty.
      ui.key("ctrl-a");
      ui.key("backspace");
      if (!c.typed.empty()) ui.type(c.typed);
    }
    ASSERT_TRUE(ui.press("edit_message_save")) << c.what;
    ui.step();
    EXPECT_EQ(ui.threads_overlays(), 0u) << c.what;
    ui.wait_for([&] { return a.stored_content(a.c.answer) == c.saved + "|-1"; });
    // Repeats the waited condition so that a mismatch prints both values and the name of the case.
    EXPECT_EQ(a.stored_content(a.c.answer), c.saved + "|-1") << c.what;
    EXPECT_EQ(a.message(a.c.answer).token_count, std::nullopt) << c.what;
  }
}

TEST(EditMessageDrawer, ARefusedSaveShowsTheStoredTextAgainAndSaysSo) {
  ActionsUi a;
  ThreadsUi& ui = *a.ui;
  auto pool = ui.pool();
  exec(pool, Statement(Sql("CREATE TRIGGER refuse BEFORE UPDATE OF content ON messages BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  ui.hover(fmt::format("message_{}", a.c.question));
  ASSERT_TRUE(ui.press(message_button(a.c.question, "edit")));
  ui.step();
  ASSERT_TRUE(ui.press("edit_message_text_0"));
  // Puts the cursor at the end, so the edit reads "plain question again" and differs from the
  // stored text that must come back.
  ui.key("end");
  ui.type(" again");
  ASSERT_TRUE(ui.press("edit_message_save"));
  ui.wait_for([&] { return !ui.toasts().empty(); });
  EXPECT_EQ(ui.toasts(), std::vector<std::string> {"Unable to save message"});
  EXPECT_EQ(a.message(a.c.question).content, std::optional<ai::Content>(ai::Content(xstd::SharedString("plain question"))));
  EXPECT_EQ(a.stored_content(a.c.question), json_text("plain question") + "|-1");
}

// The speak button reads the text without the file tags, through OpenAI,
// and the audio file is gone once played.
TEST(MessageActions, SpeakReadsTheTextWithoutTheTagsAndLeavesNoAudio) {
  // Declared before the program's start, so it is destroyed after it and outlives any request the
  // program still has open.
  testing_support::MediaServer server;
  // The body is no playable sound; the test needs only the request and the removal of the file,
  // and takes the toast as the end of the reading.
  server.answer("POST", "/v1/audio/speech", testing_support::Reply::text("not a sound"));
  ActionsUi a;
  ThreadsUi& ui = *a.ui;
  auto pool = ui.pool();
  // The file comes before the text, so a tag left in would stand at the start of the spoken input.
  exec(pool, Statement(Sql("UPDATE messages SET content = ? WHERE id = ?"),
                       {Value("[" + file_part("/nowhere/cat.png", "cat.png", "PNG") + R"(,{"type":"text","text":"what is this?"}])"),
                        Value(a.c.question)}));
  ui.open(a.c.other);
  ui.open(a.c.conversation);
  ui.with_app([&](App& app) {
    // Must come before the press, so that the speech request goes to the local server with this
    // key.
    ui.launch->started.app_state.read(app).provider(ai::provider::ProviderKind::OpenAI).update(app, [&](ai::provider::Provider& p, auto& cx) {
      p.set_api_url(xstd::SharedString(server.base_url()));
      p.set_api_key(xstd::SharedString(std::string("sk-loopback-secret-key-0123")));
      cx.notify();
    });
  });
  // The audio goes to a temporary folder of the test's own.
  testing_support::TempDir tmp;
  const char* old_tmpdir = std::getenv("TMPDIR");
  // Copied into a string because setenv may invalidate the pointer that getenv gave.
  const std::optional<std::string> kept_tmpdir = old_tmpdir ? std::optional<std::string>(old_tmpdir) : std::nullopt;
  // The variable counts for the whole process, so it is put back further down, and is unset again
  // if it was not set before.
  setenv("TMPDIR", tmp.path().c_str(), 1);
  ui.hover(fmt::format("message_{}", a.c.question));
  ASSERT_TRUE(ui.press(message_button(a.c.question, "speak")));
  ui.wait_for([&] { return !ui.toasts().empty(); });
  auto served = server.requests_to("POST", "/v1/audio/speech");
  ASSERT_EQ(served.size(), 1u);
  // In the raw literal, \n is a backslash and an n, as the JSON body writes a line break. The two
  // breaks after the question come from the Markdown form of the text.
  EXPECT_NE(served[0].body.find(R"("input":"what is this?\n\n")"), std::string::npos) << served[0].body;
  EXPECT_EQ(served[0].body.find("img"), std::string::npos) << served[0].body;
  EXPECT_TRUE(fs::is_empty(tmp.path())) << "the audio file is removed";
  if (kept_tmpdir)
    setenv("TMPDIR", kept_tmpdir->c_str(), 1);
  else
    unsetenv("TMPDIR");
  // A message with only a file has nothing to read: Speak is disabled.
  exec(pool, Statement(Sql("UPDATE messages SET content = ? WHERE id = ?"), {Value("[" + file_part("/nowhere/cat.png", "cat.png", "PNG") + "]"), Value(a.c.answer)}));
  ui.open(a.c.other);
  ui.open(a.c.conversation);
  ASSERT_TRUE(ui.press(message_button(a.c.answer, "speak")));
  ui.redraw();
  // Still the one request from before: the press found the disabled button but sent nothing.
  EXPECT_EQ(server.requests_to("POST", "/v1/audio/speech").size(), 1u);
}

TEST(BookmarksDrawer, ListsInOrderCopiesAndDeletesBookmarksOfAnyConversation) {
  ActionsUi a;
  ThreadsUi& ui = *a.ui;
  auto pool = ui.pool();
  std::string long_text;
  for (int i = 0; i < 8; ++i) long_text += "Paragraph " + std::to_string(i) + " of a bookmarked reply.\n\n";
  // Changes the database only; the entry already loaded in the bookmarks list is given the same
  // text by hand below.
  exec(pool, Statement(Sql("UPDATE messages SET content = ? WHERE id = ?"), {Value(json_text(long_text)), Value(a.c.elsewhere)}));
  ASSERT_TRUE(ui.press(message_button(a.c.answer, "bookmark")));
  ui.wait_for([&] { return a.stored_pin(a.c.answer) == 1; });
  ui.with_app([&](App& app) {
    // The list's entry of the other conversation reads its new text.
    for (const auto& m : ui.state().read(app).bookmarked_message_vec_entity.read(app))
      m.update(app, [&](Message& msg, auto&) {
        if (msg.id == a.c.elsewhere) msg.content = ai::Content(xstd::SharedString(long_text));
      });
  });
  ASSERT_TRUE(ui.click("bookmarks_button"));
  // Lets the opening animation finish before positions and heights are measured.
  ui.animate();
  ASSERT_EQ(ui.overlays(), 1u);
  auto first = ui.named(fmt::format("bookmark_{}", a.c.answer));
  auto second = ui.named(fmt::format("bookmark_{}", a.c.elsewhere));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_LT(first->origin.y.value, second->origin.y.value) << "the newest bookmark first";
  // Eight paragraphs, three lines shown: at most one line more than the
  // two-line entry (a text and the embed tag's line).
  EXPECT_LT(second->size.height.value, first->size.height.value + 30) << "cut to three lines";

  ASSERT_TRUE(ui.click(fmt::format("bookmark_{}_copy", a.c.elsewhere)));
  // The copy gives all eight paragraphs, though the entry shows only three lines.
  EXPECT_EQ(ui.clipboard(), std::optional<std::string>(long_text));
  ASSERT_TRUE(ui.click(fmt::format("bookmark_{}_delete", a.c.answer)));
  EXPECT_FALSE(ui.named(fmt::format("bookmark_{}", a.c.answer))) << "gone at once";
  // Only the bookmark is deleted: the message is still found in its thread, now with false.
  EXPECT_EQ(a.message(a.c.answer).is_pinned, std::optional<bool>(false)) << "its row in the thread too";
  // This message's conversation is not open, so its bookmark has to be cleared without its thread
  // being shown.
  ASSERT_TRUE(ui.click(fmt::format("bookmark_{}_delete", a.c.elsewhere)));
  ui.wait_for([&] { return a.stored_pin(a.c.answer) == -1 && a.stored_pin(a.c.elsewhere) == -1; });
  EXPECT_EQ(a.bookmarks(), std::vector<std::int64_t> {});
}

}  // namespace
