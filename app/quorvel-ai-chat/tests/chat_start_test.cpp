// Starting a conversation on the real chat window: the title bar's "New
// thread" on the new-conversation screen stores the screen as a
// conversation of two threads of its model and settings and opens it, the
// settings back to their defaults but the model; when the database
// refuses, "Unable to create conversation" and the screen stays, only its
// temporary switch off.

#include <gtest/gtest.h>

#include "chat_sidebar_fixture.h"
#include "windows/xtoaster/xtoaster.h"

namespace {

using namespace test_fixtures;

// Puts the window on content tab 1 by writing its state entities directly, so no typing or model
// picking is involved. The temperature and the prompt are set to values the tests can later tell
// from the defaults, which are nullopt. Each update notifies by itself, and the closing draw puts
// the screen's button in the frame before a test clicks it.
void new_conversation_screen(ChatUi& ui, bool temporary) {
  ui.with_app([&](App& app) {
    const auto& state = ui.state().read(app);
    state.transient_thread_entity.update(app, [](quorvel_ai_chat::models::thread::TransientThread& t, auto& cx) {
      t.settings.provider_id = xstd::SharedString("ollama");
      t.settings.model_id = xstd::SharedString("llama3");
      t.settings.temperature = 0.5;
      t.settings.system_prompt = xstd::SharedString("Be brief.");
      cx.notify();
    });
    state.transient_conversation_entity.update(app, [&](quorvel_ai_chat::models::conversation::TransientConversation& t, auto& cx) {
      t.is_temporary = temporary;
      t.message_content = xstd::SharedString("kept");
      cx.notify();
    });
    state.ai_chat_content_tab_entity.update(app, [](chat::AIChatContentTab& t, auto& cx) {
      t.value = 1;
      cx.notify();
    });
  });
  ui.draw();
}

std::uint8_t tab(ChatUi& ui) {
  return ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value; });
}

TEST(ChatStart, TheTitleBarsNewThreadStoresTwoThreadsAndOpensThem) {
  ChatUi ui;
  new_conversation_screen(ui, true);
  ASSERT_TRUE(ui.click("new_conversation_thread_button"));
  auto pool = ui.pool();
  // The tab turning to 2 is the sign that the start has finished, so the row counts and the state
  // are looked at only after it. Checking straight after the click could run ahead of the writes.
  ui.settle([&] { return tab(ui) == 2; });
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM conversations WHERE provider_id = 'ollama' AND is_temporary IS TRUE"))), 1);
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM threads WHERE model_id = 'llama3' AND temperature = 0.5 AND "
                                      "system_prompt = 'Be brief.'"))),
            2);
  ui.with_app([&](App& app) {
    const auto& state = ui.state().read(app);
    const auto& conversation = state.conversation_entity.read(app);
    EXPECT_NE(conversation.id, 0);
    EXPECT_TRUE(conversation.is_temporary);
    const auto& threads = conversation.thread_vec_entity.read(app);
    ASSERT_EQ(threads.size(), 2u);
    // Strictly rising ids rule out the same row held twice and fix the order as lower id first.
    EXPECT_LT(threads[0].read(app).id(), threads[1].read(app).id());
    EXPECT_EQ(threads[1].read(app).row.temperature, 0.5);
    const auto& settings = state.transient_thread_entity.read(app).settings;
    EXPECT_EQ(settings.model_id, xstd::SharedString("llama3")) << "the model stays chosen";
    // The stored thread still has 0.5 while the screen's settings are empty again, so resetting
    // the screen must not reach into the rows just created.
    EXPECT_EQ(settings.temperature, std::nullopt);
    EXPECT_EQ(settings.system_prompt, std::nullopt);
    EXPECT_FALSE(state.transient_conversation_entity.read(app).is_temporary);
    const auto& previews = state.conversation_preview_vec_entity.read(app);
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.front().read(app).id, conversation.id) << "first in the sidebar";
    EXPECT_EQ(previews.front().read(app).is_temporary, true);
  });
}

TEST(ChatStart, ARefusedStartSaysSoAndKeepsTheScreen) {
  ChatUi ui([](Pool& pool) {
    // The first thread of a conversation passes, as the count is 0, and the second finds 1 and is
    // aborted. The failure therefore comes midway. In SQLite, ABORT undoes just the failing
    // statement, so the zero conversations expected below mean that the start takes back its
    // earlier writes as well.
    exec(pool, Statement(Sql("CREATE TRIGGER one_thread_only BEFORE INSERT ON threads "
                             "WHEN (SELECT count(*) FROM threads WHERE conversation_id = NEW.conversation_id) >= 1 "
                             "BEGIN SELECT RAISE(ABORT, 'second thread refused'); END")));
  });
  new_conversation_screen(ui, true);
  const auto toasts = [&] {
    return ui.with_app([&](App& app) {
      return quorvel_ai_chat::windows::xtoaster::toast_texts(app, ui.state().read(app).toaster_entity);
    });
  };
  ASSERT_TRUE(ui.click("new_conversation_thread_button"));
  // A refused start leaves the tab at 1, so the tab cannot tell when the attempt is over; the
  // toast's arrival is what the test waits for.
  ui.settle([&] { return !toasts().empty(); });
  EXPECT_EQ(toasts(), std::vector<std::string> {"Unable to create conversation"});
  EXPECT_EQ(tab(ui), 1);
  auto pool = ui.pool();
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM conversations"))), 0);
  ui.with_app([&](App& app) {
    const auto& state = ui.state().read(app);
    EXPECT_EQ(state.conversation_entity.read(app).id, 0);
    EXPECT_EQ(state.transient_thread_entity.read(app).settings.temperature, 0.5) << "the settings stay";
    EXPECT_EQ(state.transient_conversation_entity.read(app).message_content, xstd::SharedString("kept"));
    // The screen was set up with the switch on, so false here is a change made by the failed
    // start, while the temperature and the draft message above are as they were set.
    EXPECT_FALSE(state.transient_conversation_entity.read(app).is_temporary) << "only the temporary switch is off";
  });
}

}  // namespace
