/*
 * Checks the two readers that fill the chat window's lists, conversation previews and bookmarked
 * messages, from the database. ReaderHarness sets up a window state with just these lists over a
 * migrated database and records what the preview list emits. Its read_all starts both queries on
 * the runtime, passes each pending result to its reader on the foreground executor and keeps the
 * two outcomes. Rows must be inserted, or tables dropped, before read_all, because the lists are
 * filled from that one read.
 */
#include "windows/ai_chat_window/xread_state.h"

#include <gtest/gtest.h>

#include "app_state_fixture.h"
#include "db/conversation/read_conversation_previews.h"
#include "db/message/read_pinned_messages.h"
#include "db_fixture.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace {

using namespace test_fixtures;
using loom::app::Entity;
using loom::app::EntityList;
using loom::app::ListChangeEvent;
using quorvel_ai_chat::models::ConversationPreview;
using quorvel_ai_chat::models::message::Message;
using namespace quorvel_ai_chat::windows::ai_chat_window;

struct ReaderHarness {
  // Declared first and therefore destroyed last, after the app context whose global holds a pool
  // of this database.
  MigratedDb db;
  loom_testing::TestAppContext cx;
  Entity<AIChatWindowState> state;
  std::vector<ListChangeEvent<ConversationPreview>> preview_events;
  int preview_notifications { 0 };
  std::vector<loom::app::Subscription> subscriptions;

  ReaderHarness() {
    state = cx.update([&](App& app) {
      xruntime::init(app);
      // The reads below fetch their pool from this global, so it has to be set before the first of
      // them.
      app.set_global(quorvel_ai_chat::db::main_db::MainDB {db.pool});
      AIChatWindowState s;
      s.conversation_preview_vec_entity = app.new_entity<EntityList<ConversationPreview>>([](auto&) { return EntityList<ConversationPreview> {}; });
      s.bookmarked_message_vec_entity = app.new_entity<EntityList<Message>>([](auto&) { return EntityList<Message> {}; });
      // Subscribed before anything is read, so the record starts with the first change. The
      // callbacks capture this, which ties them to the harness staying where it was built.
      subscriptions.push_back(app.subscribe<EntityList<ConversationPreview>, ListChangeEvent<ConversationPreview>>(
          s.conversation_preview_vec_entity,
          [this](Entity<EntityList<ConversationPreview>>, const ListChangeEvent<ConversationPreview>& e, App&) {
            preview_events.push_back(e);
          }));
      subscriptions.push_back(app.observe(s.conversation_preview_vec_entity,
                                          [this](Entity<EntityList<ConversationPreview>>, App&) { ++preview_notifications; }));
      return app.new_entity<AIChatWindowState>([&](auto&) { return std::move(s); });
    });
  }
  ~ReaderHarness() {
    // The callbacks go first, as they point into this harness, then the state's handle, and the
    // app that owns the entities is released last.
    subscriptions.clear();
    state = {};
    cx.release();
  }
  // Copies the entries out, so that a test can look at them after the update has ended.
  std::vector<ConversationPreview> previews() {
    return cx.update([&](App& app) {
      std::vector<ConversationPreview> out;
      for (const auto* p : loom::app::read_entity_list(app, state.read(app).conversation_preview_vec_entity)) out.push_back(*p);
      return out;
    });
  }
  std::vector<Message> bookmarks() {
    return cx.update([&](App& app) {
      std::vector<Message> out;
      for (const auto* m : loom::app::read_entity_list(app, state.read(app).bookmarked_message_vec_entity)) out.push_back(*m);
      return out;
    });
  }
  // Both pairs, as the window's opening starts them, held until both end
  // so that no runtime work outlives the test.
  void read_all() {
    auto tasks = cx.update([&](App& app) {
      auto pool = quorvel_ai_chat::db::main_db::pool(app);
      auto previews = xruntime::spawn_runtime(app, [pool]() mutable { return quorvel_ai_chat::db::conversation::read_conversation_previews(pool); });
      auto first = app.foreground_executor().spawn(read_conversation_preview_vec_entity(app.to_async(), state, std::move(previews)));
      auto pinned = xruntime::spawn_runtime(app, [pool]() mutable { return quorvel_ai_chat::db::message::read_pinned_messages(pool); });
      auto second = app.foreground_executor().spawn(read_bookmarked_message_vec_entity(app.to_async(), state, std::move(pinned)));
      return std::make_pair(std::move(first), std::move(second));
    });
    // A failed ASSERT returns from this helper and not from the test that called it; results would
    // then keep their initial values.
    ASSERT_TRUE(run_until(cx, [&] { return tasks.first.is_finished() && tasks.second.is_finished(); }));
    results = {tasks.first.take_output(), tasks.second.take_output()};
  }
  // The previews' outcome is first and the bookmarks' is second.
  std::pair<xstd::Result<void>, xstd::Result<void>> results;
};

TEST(ChatWindowReaders, AnEmptyDatabaseGivesTwoEmptyLists) {
  ReaderHarness h;
  xlog::ScopedCapture capture;
  h.read_all();
  EXPECT_TRUE(capture.contains(kReadStateTarget, "pinned_messages.len=0"));
  EXPECT_TRUE(capture.contains(kReadStateTarget, "conversation_previews.len=0"));
  EXPECT_TRUE(h.previews().empty());
  EXPECT_TRUE(h.bookmarks().empty());
  EXPECT_TRUE(capture.contains(quorvel_ai_chat::db::conversation::kReadPreviewsTarget, "read_conversation_previews, rows.len=0"));
  EXPECT_TRUE(capture.contains(quorvel_ai_chat::db::message::kReadPinnedTarget, "rows.len=0"));
  // An empty result still clears the list and notifies once, so whoever watches it learns that the
  // read is over.
  EXPECT_EQ(h.preview_events, std::vector<ListChangeEvent<ConversationPreview>> {ListChangeEvent<ConversationPreview>::cleared()});
  EXPECT_EQ(h.preview_notifications, 1);
}

TEST(ChatWindowReaders, PreviewsSkipTemporaryAndAreReadWholeNewestFirst) {
  ReaderHarness h;
  // Row i is updated at i * 60 seconds, so c1500 is the newest, at 90000, and c1 the oldest. Even
  // rows have NULL as is_temporary and odd ones 0: c1500 comes back without a value, and c1499,
  // next in the list, with false. Only c1500 is pinned.
  exec(h.db.pool, Statement(Sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
      "INSERT INTO conversations (name, is_temporary, is_pinned, updated_at, created_at) "
      "SELECT 'c' || i, CASE WHEN i % 2 = 0 THEN NULL ELSE 0 END, i = 1500, datetime(i * 60, 'unixepoch'), "
      "datetime(0, 'unixepoch') FROM n")));
  // At 999999 seconds this row is newer than all the others and would lead the list if it were not
  // left out for being temporary.
  exec(h.db.pool, Statement(Sql("INSERT INTO conversations (name, is_temporary, updated_at, created_at) VALUES "
                                "('temporary', 1, datetime(999999, 'unixepoch'), datetime(0, 'unixepoch'))")));
  h.read_all();
  auto previews = h.previews();
  // All of them: a cap would hide the older ones from the sidebar and its search.
  ASSERT_EQ(previews.size(), 1500u);
  EXPECT_EQ(previews.front().name->view(), "c1500");
  EXPECT_EQ(previews.back().name->view(), "c1");
  EXPECT_EQ(previews.front().is_pinned, true);
  EXPECT_FALSE(previews.front().is_temporary);          // NULL: listed, absent
  EXPECT_EQ(previews[1].is_temporary, false);
  for (const auto& p : previews) EXPECT_NE(p.name->view(), "temporary");
  // One clearing and then one insertion per row, 1 + 1500 events. The last insertion has index
  // 1499, as the rows are appended in the order they are read.
  ASSERT_EQ(h.preview_events.size(), 1501u);
  EXPECT_EQ(h.preview_events[0], ListChangeEvent<ConversationPreview>::cleared());
  EXPECT_EQ(h.preview_events[1500], ListChangeEvent<ConversationPreview>::inserted(1499));
}

TEST(ChatWindowReaders, BookmarksKeepTheirContentWithoutTokenCounts) {
  ReaderHarness h;
  exec(h.db.pool, Statement(Sql("INSERT INTO conversations (name) VALUES ('c')")));
  exec(h.db.pool, Statement(Sql("INSERT INTO threads (conversation_id) VALUES (1)")));
  // The unpinned message must not come back. The pinned one has a token count and a provider id in
  // its row, so their absence from the bookmark shows that the read leaves them out.
  exec(h.db.pool, Statement(Sql("INSERT INTO messages (thread_id, role, content, is_pinned, token_count, provider_message_id) VALUES "
                                "(1, 'User', '\"plain\"', 0, NULL, NULL), "
                                "(1, 'Assistant', '[{\"type\":\"text\",\"text\":\"kept\"}]', 1, 42, 'resp_1')")));
  h.read_all();
  auto bookmarks = h.bookmarks();
  ASSERT_EQ(bookmarks.size(), 1u);
  EXPECT_EQ(bookmarks[0].role, quorvel_ai_chat::models::message::MessageRole::Assistant);
  EXPECT_EQ(bookmarks[0].is_pinned, true);
  EXPECT_FALSE(bookmarks[0].token_count);
  EXPECT_FALSE(bookmarks[0].provider_message_id);
  ASSERT_TRUE(bookmarks[0].content);
}

TEST(ChatWindowReaders, AFailingReadLeavesTheListAndLogsOneError) {
  ReaderHarness h;
  // Previews do not need this table, so their read must succeed while the bookmarks' fails: one
  // failure does not stop the other reader.
  exec(h.db.pool, Statement(Sql("DROP TABLE messages")));
  h.read_all();
  EXPECT_TRUE(h.results.first.ok());
  ASSERT_TRUE(h.results.second.is_error());
  // The error chain has to keep the database's own message, which names the table.
  EXPECT_NE(h.results.second.error().display_chain().find("messages"), std::string::npos);
  EXPECT_TRUE(h.bookmarks().empty());
  // Detached as the window does it, the failure is one error line.
  xlog::ScopedCapture capture;
  h.cx.update([&](App& app) {
    auto pool = quorvel_ai_chat::db::main_db::pool(app);
    // Nobody holds the outcome of a detached task, so the log is the one place where this failure
    // shows. The capture was started after the first failed read, so that one is not counted.
    loom::app::task_detach_and_log_err(
        app, read_bookmarked_message_vec_entity(
                 app.to_async(), h.state,
                 xruntime::spawn_runtime(app, [pool]() mutable { return quorvel_ai_chat::db::message::read_pinned_messages(pool); })));
  });
  auto errors = [&] {
    std::size_t n = 0;
    for (const auto& r : capture.records())
      if (r.level == xlog::scale_level(xlog::Level::Error)) ++n;
    return n;
  };
  // The count is taken afresh from the captured records on each poll, and the wait ends once it is
  // exactly 1.
  ASSERT_TRUE(run_until(h.cx, [&] { return errors() == 1; }));
  EXPECT_TRUE(h.bookmarks().empty());
}

}  // namespace
