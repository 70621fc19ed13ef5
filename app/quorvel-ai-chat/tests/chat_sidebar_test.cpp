// The conversation sidebar on the real chat window over a seeded database:
// its groups and search, opening a conversation (every message of three
// threads, in order; a failed read keeps the open one), starring, renaming
// and deleting from a row's menu, rows and files following, temporary
// conversations removed on leaving and on a new conversation.

#include <gtest/gtest.h>

#include "chat_sidebar_fixture.h"
#include "models/conversation_preview.h"
#include <fstream>

#include "theme/theme.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/xcomponents/conversation_preview_button.h"
#include "windows/xtoaster/xtoaster.h"

namespace {

using namespace test_fixtures;
using loom::window::MouseButton;
using quorvel_ai_chat::models::ConversationPreview;

// Has to match the name under which the sidebar registers a row's bounds, as both clicks and
// visibility checks go through it.
std::string row(std::int64_t id) { return "conversation_row_" + std::to_string(id); }

// The shown rows, top to bottom.
std::vector<std::int64_t> shown(ChatUi& ui, const std::vector<std::int64_t>& ids) {
  // Pairs compare by their first part, so sorting orders by vertical position and uses the id only
  // to break a tie. Ids without a drawn row drop out, whether they were filtered or deleted.
  std::vector<std::pair<float, std::int64_t>> found;
  for (auto id : ids) {
    if (auto b = ui.named(row(id))) found.push_back({b->origin.y.value, id});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::int64_t> out;
  for (auto& [y, id] : found) out.push_back(id);
  return out;
}

// The pointers lead into entities owned by the application, so they are to be used only within the
// surrounding `with_app` call.
std::vector<const ConversationPreview*> previews(ChatUi& ui, App& app) {
  return loom::app::read_entity_list(app, ui.state().read(app).conversation_preview_vec_entity);
}

// Returns a copy, which may be kept after the call, or nothing when the state lists no such
// conversation. It reads the model and not the frame, so a row hidden by a search is no obstacle.
std::optional<ConversationPreview> preview_of(ChatUi& ui, std::int64_t id) {
  return ui.with_app([&](App& app) -> std::optional<ConversationPreview> {
    for (const auto* p : previews(ui, app)) {
      if (p->id == id) return *p;
    }
    return std::nullopt;
  });
}

std::vector<std::string> toasts(ChatUi& ui) {
  return ui.with_app([&](App& app) {
    return quorvel_ai_chat::windows::xtoaster::toast_texts(app, ui.state().read(app).toaster_entity);
  });
}

// Opens the menu of a row and chooses its n-th item (0 Star, 1 Rename, 2 Delete) by keyboard.
void choose(ChatUi& ui, std::int64_t id, int item) {
  // These checks leave only this helper; when the menu fails to open, the caller continues and its
  // own expectations fail as well.
  ASSERT_TRUE(ui.click(row(id), MouseButton::Right));
  ASSERT_EQ(ui.overlays(), 1u) << "the menu";
  // The menu opens with no item chosen, so the first press lands on item 0 and reaching item n
  // takes n + 1 presses: three for Delete.
  for (int i = 0; i <= item; ++i) ui.key("down");
  ui.key("enter");
  // Gives the menu time to leave and a drawer or dialog opened by the item time to enter, so
  // callers can count overlays straight away.
  ui.animate();
}

struct Seeded {
  std::int64_t trip, budget, recipes, unknown, unnamed;
};

// Update times rise from 10 to 50 minutes in the order of insertion, the last being 3000 seconds,
// so recency order is the reverse of insertion order. Budget is the only starred one. The last row
// is inserted by hand because `add_conversation` always sets a name, and this one must have none.
Seeded seed_five(Pool& pool) {
  Seeded s {};
  s.trip = add_conversation(pool, "Trip plan", 10);
  s.budget = add_conversation(pool, "Budget", 20, true);
  s.recipes = add_conversation(pool, "Recipes", 30, false, "open-ai");
  s.unknown = add_conversation(pool, "Unknown provider", 40, false, "nope");
  auto r = rows(pool, Statement(Sql("INSERT INTO conversations (updated_at, created_at) VALUES (datetime(3000, 'unixepoch'), "
                                    "datetime(0, 'unixepoch')) RETURNING id")));
  s.unnamed = r.at(0).try_get_i64("id").value().value();
  return s;
}

TEST(ChatSidebar, GroupsThenASearchAsTypedThenAllAgain) {
  // Declared before `ui` because the seed fills it in while the constructor of `ui` is still
  // running.
  Seeded s {};
  ChatUi ui([&](Pool& pool) { s = seed_five(pool); });
  const std::vector<std::int64_t> all {s.trip, s.budget, s.recipes, s.unknown, s.unnamed};
  // Starred first, then the rest most recently updated first.
  EXPECT_EQ(shown(ui, all), (std::vector<std::int64_t> {s.budget, s.unnamed, s.unknown, s.recipes, s.trip}));
  ASSERT_TRUE(ui.click("sidebar_search_field"));
  ui.type("re");
  // Letters need only appear in order, not side by side: "Unknown provider" matches through the r
  // and the later e of "provider", while "Trip plan" has no e and "Budget" no r. Recipes comes
  // first although it is older (30 against 40), so a search does not sort by time.
  EXPECT_EQ(shown(ui, all), (std::vector<std::int64_t> {s.recipes, s.unknown}));
  ui.type("X");
  EXPECT_TRUE(shown(ui, all).empty()) << "smart case: X matches no name";
  // One backspace for each typed character, r, e and X; the empty field has to bring back both
  // groups in their first order.
  for (int i = 0; i < 3; ++i) ui.key("backspace");
  EXPECT_EQ(shown(ui, all), (std::vector<std::int64_t> {s.budget, s.unnamed, s.unknown, s.recipes, s.trip}));
}

TEST(ChatSidebar, ArrowsMoveAndEnterOpens) {
  Seeded s {};
  ChatUi ui([&](Pool& pool) { s = seed_five(pool); });
  ASSERT_TRUE(ui.click("sidebar_search_field"));
  // Focus moves from the search field into the list: the first press reaches Budget, the only
  // starred row, and the second reaches the unnamed conversation, the most recent of the rest.
  ui.key("down");
  ui.key("down");
  ui.key("enter");
  // Opening finishes after the key press has returned, so the test waits for the tab value, which
  // is 2 with a conversation open and 1 after a deletion or a new conversation.
  ui.settle([&] { return ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value == 2; }); });
  EXPECT_EQ(ui.with_app([&](App& app) { return ui.state().read(app).conversation_entity.read(app).id; }), s.unnamed)
      << "the second row";
}

TEST(ChatSidebar, OpeningReadsEveryMessageOfThreeThreadsInOrder) {
  std::int64_t id = 0;
  std::vector<std::int64_t> threads;
  ChatUi ui([&](Pool& pool) {
    id = add_conversation(pool, "Long", 10);
    // The insert below computes thread ids from the first one, so these three have to be
    // consecutive; they are added back to back to a database with no other threads.
    for (int t = 0; t < 3; ++t) threads.push_back(add_thread(pool, id));
    // Counts i from 0 to 4999 and deals the messages out in turn: i = 4 gives 4 % 3 = 1 and so
    // goes to the second thread. Message ids within one thread therefore have gaps, and the
    // threads hold 1667, 1667 and 1666 messages. The content is a quoted JSON string such as "m4".
    exec(pool, Statement(Sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                             "INSERT INTO messages (thread_id, role, content) "
                             "SELECT ? + (i % 3), 'User', '\"m' || i || '\"' FROM n"),
                         {Value(threads[0])}));
  });
  ASSERT_TRUE(ui.click(row(id)));
  ui.settle([&] { return ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value == 2; }); });
  ui.with_app([&](App& app) {
    const auto& c = ui.state().read(app).conversation_entity.read(app);
    EXPECT_EQ(c.id, id);
    EXPECT_EQ(c.name->view(), "Long");
    auto list = loom::app::read_entity_list(app, c.thread_vec_entity);
    ASSERT_EQ(list.size(), 3u);
    std::size_t total = 0;
    for (std::size_t t = 0; t < 3; ++t) {
      EXPECT_EQ(list[t]->id(), threads[t]);
      auto messages = loom::app::read_entity_list(app, list[t]->message_vec_entity);
      total += messages.size();
      // Strictly rising ids rule out both a wrong order and a repeated message; together with the
      // thread check and the total of 5000 this shows that none is missing.
      for (std::size_t k = 1; k < messages.size(); ++k) ASSERT_LT(messages[k - 1]->id, messages[k]->id);
      for (const auto* m : messages) ASSERT_EQ(m->thread_id, threads[t]);
    }
    EXPECT_EQ(total, 5000u);
  });
  EXPECT_TRUE(ui.named("delete_conversation_button"));
  EXPECT_TRUE(ui.named("new_thread_button"));
}

TEST(ChatSidebar, AFailedReadKeepsTheOpenConversationAndSaysSo) {
  std::int64_t a = 0, b = 0;
  ChatUi ui([&](Pool& pool) {
    a = add_conversation(pool, "A", 10);
    add_thread(pool, a);
    b = add_conversation(pool, "B", 20);
    add_thread(pool, b);
  });
  ASSERT_TRUE(ui.click(row(a)));
  // A has to be fully open before the table is renamed, or its own read could be the one that
  // fails.
  ui.settle([&] { return ui.with_app([&](App& app) { return ui.state().read(app).conversation_entity.read(app).id == a; }); });
  auto pool = ui.pool();
  // Takes away only the messages table. B's conversation and thread rows can still be found, so
  // opening it fails part of the way through.
  exec(pool, Statement(Sql("ALTER TABLE messages RENAME TO messages_gone")));
  ASSERT_TRUE(ui.click(row(b)));
  ui.settle([&] { return !toasts(ui).empty(); });
  EXPECT_EQ(toasts(ui), (std::vector<std::string> {"Unable to open conversation"}));
  ui.with_app([&](App& app) {
    const auto& c = ui.state().read(app).conversation_entity.read(app);
    EXPECT_EQ(c.id, a);
    // The thread list is checked along with the id, because a half-finished switch could leave A's
    // id over B's threads.
    ASSERT_EQ(c.thread_vec_entity.read(app).size(), 1u);
    EXPECT_EQ(c.thread_vec_entity.read(app)[0].read(app).row.conversation_id, a);
  });
}

TEST(ChatSidebar, StarUnstarRenameAndDeleteFromTheMenu) {
  Seeded s {};
  ChatUi ui([&](Pool& pool) { s = seed_five(pool); });
  auto pool = ui.pool();
  // Remembered in order to show that neither starring nor renaming counts as an update, which
  // would move the row up in the list.
  const auto updated = first_text(pool, "SELECT updated_at FROM conversations WHERE id = ?", s.trip);

  choose(ui, s.trip, 0);
  // Read before waiting for the database: the list entry must already show the new star, while the
  // stored row is awaited separately below.
  EXPECT_EQ(preview_of(ui, s.trip)->is_pinned, true);
  // 1 for TRUE, -1 for NULL.
  auto pinned = [&] { return count(pool, Statement(Sql("SELECT is_pinned FROM conversations WHERE id = ?"), {Value(s.trip)})); };
  ui.settle([&] { return pinned() == 1; });
  EXPECT_EQ(first_text(pool, "SELECT updated_at FROM conversations WHERE id = ?", s.trip), updated);
  const std::vector<std::int64_t> all {s.trip, s.budget, s.recipes, s.unknown, s.unnamed};
  // Both are starred now, and within the group the more recent one comes first: Budget at 20
  // minutes, then Trip plan at 10.
  EXPECT_EQ(shown(ui, all).front(), s.budget);
  EXPECT_EQ(shown(ui, all)[1], s.trip) << "starred now";

  choose(ui, s.trip, 0);
  EXPECT_EQ(preview_of(ui, s.trip)->is_pinned, false);
  // Unstarring puts NULL back instead of storing 0, the same form that `add_conversation` uses for
  // a row without a star.
  ui.settle([&] { return pinned() == -1; });

  choose(ui, s.trip, 1);
  ASSERT_EQ(ui.overlays(), 1u) << "the rename drawer";
  ASSERT_TRUE(ui.click("conversation_name_field"));
  // Moves the cursor behind the existing name, so that the typed text is appended to "Trip plan"
  // and does not land inside it.
  ui.key("end");
  ui.type(" 2027");
  ASSERT_TRUE(ui.click("conversation_name_save"));
  ui.animate();
  EXPECT_EQ(ui.overlays(), 0u);
  EXPECT_EQ(preview_of(ui, s.trip)->name->view(), "Trip plan 2027");
  ui.settle([&] { return first_text(pool, "SELECT name FROM conversations WHERE id = ?", s.trip) == "Trip plan 2027"; });
  EXPECT_EQ(first_text(pool, "SELECT updated_at FROM conversations WHERE id = ?", s.trip), updated);

  choose(ui, s.trip, 2);
  ASSERT_EQ(ui.overlays(), 1u) << "the delete dialog";
  auto cancel = ui.named("cancel_button");
  ASSERT_TRUE(cancel);
  // The confirming button is reached by its place beside Cancel: 30 pixels beyond Cancel's right
  // edge, at half its height. With Cancel at x = 100 and 60 wide, the click lands at 190. A change
  // to the dialog's layout or button order can make this miss.
  ui.click_at(cancel->origin.x.value + cancel->size.width.value + 30, cancel->origin.y.value + cancel->size.height.value / 2);
  ui.animate();
  EXPECT_FALSE(preview_of(ui, s.trip));
  EXPECT_EQ(ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value; }), 1);
  // "<no row>" is what `first_text` gives when the query finds nothing, so this waits for the
  // stored row itself to disappear.
  ui.settle([&] { return first_text(pool, "SELECT name FROM conversations WHERE id = ?", s.trip) == "<no row>"; });
  EXPECT_FALSE(ui.named(row(s.trip)));
}

// A name pasted with control characters, a direction override and white
// space is saved and shown as its words alone.
TEST(ChatSidebar, ARenamedNameKeepsNoControlCharactersNorDirectionOverrides) {
  Seeded s {};
  ChatUi ui([&](Pool& pool) { s = seed_five(pool); });
  auto pool = ui.pool();
  choose(ui, s.trip, 1);
  ASSERT_TRUE(ui.click("conversation_name_field"));
  ui.key("end");
  auto& window = ui.launch->window();
  // The text is handed over in one piece, as a paste would be; `type` would split the multi-byte
  // characters and send key events for the control characters.
  auto handler = window.take_input_handler();
  ASSERT_TRUE(handler) << "no input handler registered";
  handler->replace_text_in_range(std::nullopt, " \x07\u202e2027\x1b" + std::string("\0", 1) + "\u2069\x7f ");
  window.set_input_handler(std::move(handler));
  ui.draw();
  ASSERT_TRUE(ui.click("conversation_name_save"));
  ui.animate();
  EXPECT_EQ(preview_of(ui, s.trip)->name->view(), "Trip plan 2027");
  ui.settle([&] { return first_text(pool, "SELECT name FROM conversations WHERE id = ?", s.trip) == "Trip plan 2027"; });
  EXPECT_EQ(first_text(pool, "SELECT name FROM conversations WHERE id = ?", s.trip), "Trip plan 2027");
}

TEST(ChatSidebar, AFailedRenameKeepsTheStoredNameAndSaysSo) {
  Seeded s {};
  ChatUi ui([&](Pool& pool) { s = seed_five(pool); });
  auto pool = ui.pool();
  // Aborts any statement that updates the name column, while updates to other columns still pass.
  // It is added after the start, so the failure comes from the database at the moment of saving.
  exec(pool, Statement(Sql("CREATE TRIGGER refuse BEFORE UPDATE OF name ON conversations BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  choose(ui, s.recipes, 1);
  ASSERT_TRUE(ui.click("conversation_name_field"));
  ui.key("end");
  ui.type("!");
  ASSERT_TRUE(ui.click("conversation_name_save"));
  ui.settle([&] { return !toasts(ui).empty(); });
  EXPECT_EQ(toasts(ui), (std::vector<std::string> {"Unable to rename conversation"}));
  // The list must agree with the database after the failure and not go on showing "Recipes!".
  EXPECT_EQ(preview_of(ui, s.recipes)->name->view(), "Recipes");
  EXPECT_EQ(first_text(pool, "SELECT name FROM conversations WHERE id = ?", s.recipes), "Recipes");
}

// A temporary conversation of this run, open, as the new-conversation flow leaves it.
std::int64_t open_temporary(ChatUi& ui) {
  // The stored row alone would not appear, as the running application has already read its list.
  // The same id is therefore placed in three spots: the database, the preview list and the open
  // conversation.
  auto pool = ui.pool();
  const auto id = add_conversation(pool, "Scratch", 99, false, std::nullopt, true);
  add_thread(pool, id);
  ui.with_app([&](App& app) {
    const auto& state = ui.state().read(app);
    ConversationPreview p;
    p.id = id;
    p.name = xstd::SharedString("Scratch");
    p.is_temporary = true;
    auto entity = app.new_entity<ConversationPreview>([&](auto&) { return p; });
    // Placed at the front, where the caller then expects to see the row; the notification after it
    // tells the list's observers to take up the change.
    state.conversation_preview_vec_entity.update(app, [&](auto& list, auto&) { list.insert(list.begin(), entity); });
    app.notify(state.conversation_preview_vec_entity.entity_id());
    // Only the id and the temporary flag of the open conversation are changed; its thread list and
    // the content tab stay as they were.
    state.conversation_entity.update(app, [&](quorvel_ai_chat::models::conversation::Conversation& c, auto&) {
      c.id = id;
      c.is_temporary = true;
    });
  });
  ui.draw();
  return id;
}

TEST(ChatSidebar, TemporaryConversationsGoOnLeavingAndOnANewOne) {
  Seeded s {};
  ChatUi ui([&](Pool& pool) { s = seed_five(pool); });
  auto pool = ui.pool();
  // The seeded conversation without a name is not checked with this; it is used for rows that have
  // one.
  auto stored = [&](std::int64_t id) { return first_text(pool, "SELECT name FROM conversations WHERE id = ?", id) != "<no row>"; };

  auto first = open_temporary(ui);
  EXPECT_EQ(shown(ui, {first, s.budget}).front(), first) << "a temporary conversation tops the list";
  ASSERT_TRUE(ui.click(row(s.recipes)));
  // Waits for both sides, since the database row and the list entry have to go and either may be
  // last.
  ui.settle([&] { return !stored(first) && !preview_of(ui, first); });
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM threads WHERE conversation_id = ?"), {Value(first)})), 0);

  auto second = open_temporary(ui);
  ASSERT_TRUE(ui.click("new_conversation_button"));
  // The second way out: no other conversation is opened here, so the removal must come from
  // starting a new one.
  ui.settle([&] { return !stored(second) && !preview_of(ui, second); });
  EXPECT_EQ(ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value; }), 1);
  // An ordinary conversation that was opened and left in between must survive the clean-up.
  EXPECT_TRUE(stored(s.recipes));
}

TEST(ChatSidebar, ANewThreadUpToThreeThenTheLimitsToast) {
  std::int64_t id = 0;
  ChatUi ui([&](Pool& pool) {
    id = add_conversation(pool, "Two", 10);
    add_thread(pool, id);
    add_thread(pool, id);
  });
  auto pool = ui.pool();
  ASSERT_TRUE(ui.click(row(id)));
  ui.settle([&] { return ui.with_app([&](App& app) { return ui.state().read(app).conversation_entity.read(app).id == id; }); });
  auto threads_shown = [&] {
    return ui.with_app([&](App& app) {
      return ui.state().read(app).conversation_entity.read(app).thread_vec_entity.read(app).size();
    });
  };
  ASSERT_EQ(threads_shown(), 2u);
  // Two quick clicks: one thread more, then the limit.
  auto b = ui.named("new_thread_button");
  ASSERT_TRUE(b);
  const float x = b->origin.x.value + b->size.width.value / 2, y = b->origin.y.value + b->size.height.value / 2;
  using loom::geometry::px;
  // The events are sent directly because `click_at` draws after each click and would let the first
  // thread finish. Without that pause the second click comes while the first is still under way:
  // two threads become three, and the second click must meet the limit and not make a fourth.
  for (int i = 0; i < 2; ++i) {
    ui.launch->window().simulate_input(loom::window::MouseDownEvent {MouseButton::Left, {px(x), px(y)}, {}, 1});
    ui.launch->window().simulate_input(loom::window::MouseUpEvent {MouseButton::Left, {px(x), px(y)}, {}, 1});
  }
  // The toast and the new thread may arrive in either order, so both are awaited before the stored
  // count is checked.
  ui.settle([&] { return !toasts(ui).empty() && threads_shown() == 3; });
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM threads WHERE conversation_id = ?"), {Value(id)})), 3);
  EXPECT_EQ(toasts(ui), (std::vector<std::string> {"Conversation is limited to a maximum of 3 threads"}));
  ui.with_app([&](App& app) {
    auto list = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
    EXPECT_GT(list[2]->id(), list[1]->id()) << "listed last";
    EXPECT_FALSE(list[2]->row.temperature);
  });
}

}  // namespace

namespace {

TEST(ChatSidebar, TheMenuReadsStarOrUnstarAndDeleteIsDanger) {
  using namespace test_fixtures;
  namespace row_ns = quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xcomponents::conversation_preview_button;
  ChatUi ui;
  for (bool pinned : {false, true}) {
    ui.with_app([&](App& app) {
      // Built directly instead of by a right click, so id 7 needs no stored conversation. Starred
      // or not, the menu must have the same three entries in the same order, with the danger role
      // on the last one alone.
      auto menu = row_ns::conversation_menu(row_ns::MenuState {ui.state(), 7, pinned}, app);
      const auto& entries = menu.read(app).list->borrow_mut()->entries;
      ASSERT_EQ(entries.size(), 3u);
      const std::uint8_t muted = static_cast<std::uint8_t>(theme::ColorRole::Muted);
      EXPECT_EQ(entries[0].item->appearance[3], muted);
      EXPECT_EQ(entries[1].item->appearance[3], muted);
      EXPECT_EQ(entries[2].item->appearance[3], static_cast<std::uint8_t>(theme::ColorRole::Danger));
      EXPECT_EQ(entries[2].item->color, static_cast<std::uint8_t>(theme::ScaleColor::Ruby));
      EXPECT_EQ(entries[0].item->color, 26) << "the list's";
      for (const auto& e : entries) {
        EXPECT_EQ(e.item->base_style.min_size.width, loom::geometry::Length(loom::geometry::FixedLength::rems(8)));
      }
    });
  }
}

}  // namespace

namespace {

TEST(ChatSidebar, ShiftF10OpensAFocusedRowsMenuAndEscapeGivesTheFocusBack) {
  using namespace test_fixtures;
  Seeded s {};
  ChatUi ui([&](Pool& pool) { s = seed_five(pool); });
  ASSERT_TRUE(ui.click("sidebar_search_field"));
  // From the search field this focuses the first row, which is Budget because starred rows come
  // first.
  ui.key("down");
  auto focused = [&] {
    return ui.with_app([&](App& app) {
      std::optional<loom::focus::FocusId> id;
      (void)app.update_window(ui.launch->started.chat_window, [&](Window& w, App&) { id = w.focused(); });
      return id;
    });
  };
  // Kept for two comparisons: the focus must differ from it while the menu is open and equal it
  // again afterwards. Without the first, the second would also hold if the focus had never moved.
  const auto row_focus = focused();
  ASSERT_TRUE(row_focus);
  ui.key("shift-f10");
  ui.animate();
  ASSERT_EQ(ui.overlays(), 1u) << "the first row's menu";
  EXPECT_NE(focused(), row_focus) << "the menu holds the focus";
  // Its first item stars the first row, the starred Budget.
  ui.key("down");
  ui.key("enter");
  ui.animate();
  EXPECT_EQ(ui.overlays(), 0u);
  EXPECT_EQ(preview_of(ui, s.budget)->is_pinned, false) << "Unstar";
  // Budget has lost its star by now and belongs to the other group, so the focus has to return to
  // the row's own handle even though the list was regrouped.
  EXPECT_EQ(focused(), row_focus) << "back on the row";
}

}  // namespace

namespace {

TEST(ChatSidebar, DeletingTakesItsFilesAndBookmarksAndLeavesTheOthers) {
  using namespace test_fixtures;
  std::int64_t a = 0, b = 0;
  std::filesystem::path file;
  ChatUi ui([&](Pool& pool) {
    a = add_conversation(pool, "A", 10);
    b = add_conversation(pool, "B", 20);
    // Both conversations get one thread with one pinned message, which gives each a bookmark; B's
    // serves to show that the deletion stays within A.
    for (auto id : {a, b}) {
      auto thread = add_thread(pool, id);
      exec(pool, Statement(Sql("INSERT INTO messages (thread_id, role, content, is_pinned) VALUES (?, 'User', '\"kept\"', 1)"),
                           {Value(thread)}));
    }
  });
  // The files directory is taken from the running application's send settings, so the attachment
  // can be created only after the start.
  file = ui.with_app([&](App& app) {
    return quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_settings(app).files_dir / "a.png";
  });
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  auto pool = ui.pool();
  // Selecting from threads adds one message for each thread of A, here exactly one, whose content
  // refers to the file. The path is pasted into the JSON as it stands, so it must contain no quote
  // or backslash.
  exec(pool, Statement(Sql("INSERT INTO messages (thread_id, role, content) SELECT id, 'User', ? FROM threads WHERE conversation_id = ?"),
                       {Value(R"([{"type":"file","path":")" + file.string() + R"(","name":null,"file_type":"PNG"}])"), Value(a)}));
  auto bookmarks = [&] {
    return ui.with_app([&](App& app) {
      std::vector<std::int64_t> threads;
      for (const auto* m : loom::app::read_entity_list(app, ui.state().read(app).bookmarked_message_vec_entity)) {
        threads.push_back(m->thread_id);
      }
      return threads;
    });
  };
  ASSERT_EQ(bookmarks().size(), 2u);
  choose(ui, a, 2);
  auto cancel = ui.named("cancel_button");
  ASSERT_TRUE(cancel);
  ui.click_at(cancel->origin.x.value + cancel->size.width.value + 30, cancel->origin.y.value + cancel->size.height.value / 2);
  // The bookmark list is the signal waited for; the row counts and the file are then checked
  // without any further wait.
  ui.settle([&] { return bookmarks().size() == 1; });
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM conversations"))), 1);
  // A had two messages, the bookmarked one and the one with the file; both must be gone, leaving
  // B's single message.
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM messages"))), 1);
  // `count` returns the number a query yields, so here it reads an id: the one thread left must be
  // the thread of the remaining bookmark.
  EXPECT_EQ(bookmarks(), (std::vector<std::int64_t> {count(pool, Statement(Sql("SELECT id FROM threads")))}));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(preview_of(ui, b));
}

}  // namespace
