// The thread settings drawers in a window beside the real chat window, over
// a real database file: every entry set by mouse and by keyboard reaches
// the thread, its row and the next request's body at a loopback
// chat-completions server; the values survive a restart; a drag over a
// slowed database stores its last value in fewer writes; the
// new-conversation screen's drawer changes only its thread, shows 0.5 for
// an absent temperature and keeps a negative output limit as typed, which
// no request sends.

#include <gtest/gtest.h>

#include <cmath>

#include "db/thread/thread_row.h"
#include "testing/chat_completions_server.h"
#include "thread_controls_fixture.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_button.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_form.h"
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"
#include "windows/ai_chat_window/xhelper/row_write_queue.h"
#include "xjson/parse.h"

namespace thread_settings_drawer_test {

using namespace test_fixtures;
using quorvel_ai_chat::db::thread::ThreadRow;
namespace et = quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread;
namespace rq = quorvel_ai_chat::windows::ai_chat_window::xhelper::row_write_queue;

struct Stored {
  std::int64_t conversation { 0 };
  std::int64_t thread { 0 };
};

// One conversation of one DeepSeek Reasoner thread, nothing else set.
Stored seed_one_thread(Pool& pool) {
  Stored s;
  s.conversation = add_conversation(pool, "Settings", 10, false, "deep-seek");
  s.thread = add_thread(pool, s.conversation);
  exec(pool, Statement(Sql("UPDATE threads SET provider_id = 'deep-seek', model_id = 'deepseek-reasoner', "
                           "updated_at = '2001-01-01 00:00:00' WHERE id = ?"),
                       {s.thread}));
  return s;
}

ThreadRow stored_row(Pool pool, std::int64_t id) {
  auto found = rows(pool, Statement(Sql("SELECT * FROM threads WHERE id = ?"), {id}));
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? ThreadRow {} : quorvel_ai_chat::db::thread::thread_row_from_row(found.at(0));
}

std::string text(const std::optional<xstd::SharedString>& t) { return t ? std::string(t->view()) : "<none>"; }


// NOTE: the ids are a base, made before the controls' start seeds them.
struct SeededIds {
  Stored ids;
};

struct Drawer : SeededIds, ThreadControls {
  explicit Drawer(std::uint8_t variant = 0) : ThreadControls([this](Pool& p) { ids = seed_one_thread(p); }, variant) {
    open(ids.conversation);
    show_button();
  }
  void show_button() {
    set_build([this](Window&, App&) {
      return et::thread_settings_button(ui.state(), app_state(), ids.thread, et::thread_settings_icon_button());
    });
  }
  void open_drawer() {
    ASSERT_TRUE(click(et::kThreadSettingsButtonBounds));
    animate();
    ASSERT_EQ(overlays(), 1u) << "the drawer";
  }
  ThreadRow entity() { return with_app([&](App& app) { return thread(ids.thread, app).read(app).row; }); }
  ThreadRow row() { return stored_row(ui.pool(), ids.thread); }
  bool writes_done() { return with_app([&](App& app) { return rq::row_write_counts(app).pending == 0; }); }
  // The entity and the row, once the writes have run.
  void expect_stored(const std::function<void(const ThreadRow&)>& check, const char* what) {
    settle([&] { return writes_done(); });
    SCOPED_TRACE(what);
    check(entity());
    check(row());
  }
  // A choice in a select of the drawer: its trigger, then its row.
  void choose(const char* trigger, const std::string& item) {
    ASSERT_TRUE(click(trigger));
    ASSERT_EQ(overlays(), 2u) << trigger;
    ASSERT_TRUE(click(item));
    animate();
    ASSERT_EQ(overlays(), 1u) << "the list closed";
  }
  std::string slider(const char* name) { return std::string(et::kSliderBoundsPrefix) + name; }
};

TEST(ThreadSettingsDrawer, AbsentSamplingValuesStayAbsentUntilASliderMoves) {
  Drawer d;
  d.open_drawer();
  for (const char* name : {"temperature", "presence_penalty", "frequency_penalty", "top_p"}) EXPECT_TRUE(d.named(d.slider(name))) << name;
  EXPECT_TRUE(d.named(et::kReasoningEffortBounds));
  EXPECT_TRUE(d.named(et::kMessageContextBounds));
  EXPECT_TRUE(d.named(et::kOutputTokenLimitBounds));
  EXPECT_TRUE(d.named(et::kSystemPromptBounds));
  // Opening and drawing wrote nothing.
  d.settle([&] { return d.writes_done(); });
  auto row = d.row();
  EXPECT_FALSE(row.temperature || row.presence_penalty || row.frequency_penalty || row.top_p || row.output_token_limit ||
               row.system_prompt || row.reasoning_effort || row.message_context_limit);
  EXPECT_EQ(first_text(d.ui.pool(), "SELECT updated_at FROM threads WHERE id = ?", d.ids.thread), "2001-01-01 00:00:00");
}

TEST(ThreadSettingsDrawer, EachEntryByMouseReachesTheThreadItsRowAndTheNextRequest) {
  Drawer d;
  d.open_drawer();
  // The sliders pressed at their ends: the far end of the temperature, the
  // near end of the presence penalty and so on.
  ASSERT_TRUE(d.click_along(d.slider("temperature"), 0.999f));
  ASSERT_TRUE(d.click_along(d.slider("presence_penalty"), 0.001f));
  ASSERT_TRUE(d.click_along(d.slider("frequency_penalty"), 0.999f));
  ASSERT_TRUE(d.click_along(d.slider("top_p"), 0.5f));
  d.choose(et::kReasoningEffortBounds, "reasoning_effort_item_TWO");
  d.choose(et::kMessageContextBounds, "message_context_item_0");
  // A lone sign is refused: the minus goes in front of the typed digit.
  ASSERT_TRUE(d.click(et::kOutputTokenLimitBounds));
  d.type("5");
  d.key("home");
  d.type("-");
  ASSERT_TRUE(d.click(et::kSystemPromptBounds));
  d.type(" It's 'short'. ");
  d.expect_stored(
      [](const ThreadRow& r) {
        EXPECT_EQ(r.temperature, 1.0);
        EXPECT_EQ(r.presence_penalty, -1.0);
        EXPECT_EQ(r.frequency_penalty, 1.0);
        EXPECT_EQ(r.top_p, static_cast<double>(0.5f));
        EXPECT_EQ(text(r.reasoning_effort), "TWO");
        EXPECT_EQ(r.message_context_limit, 0) << "No messages is 0, not NULL";
        EXPECT_EQ(r.output_token_limit, -5) << "a negative limit is kept as typed";
        EXPECT_EQ(text(r.system_prompt), " It's 'short'. ") << "kept with its spaces";
      },
      "by mouse");
  EXPECT_EQ(first_text(d.ui.pool(), "SELECT updated_at FROM threads WHERE id = ?", d.ids.thread), "2001-01-01 00:00:00");

  // The next reply's request carries them.
  testing_support::ChatCompletionsServer server;
  server.set_script(testing_support::ChatCompletionsScript::stream({testing_support::chat_chunk_line("Hi"), "data: [DONE]\n\n"}));
  d.with_app([&](App& app) {
    d.app_state().read(app).provider(ai::provider::ProviderKind::DeepSeek).update(app, [&](ai::provider::Provider& p, auto& c) {
      p.set_api_url(xstd::SharedString(server.base_url()));
      p.set_api_key(xstd::SharedString("sk-loopback-deepseek-0123"));
      c.notify();
    });
  });
  d.with_app([&](App& app) {
    const auto& s = d.ui.state().read(app);
    quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_conversation_threads_message(
        app, xstd::SharedString("Hello"), {}, false, s.conversation_entity, s.message_task_manager_entity, s.toaster_entity,
        d.app_state());
  });
  d.settle([&] { return server.requests().size() == 1 && d.with_app([&](App& app) {
    return d.ui.state().read(app).message_task_manager_entity.read(app).running_task_count() == 0;
  }); });
  auto body = xjson::parse(server.requests().at(0).body);
  ASSERT_TRUE(body.ok()) << server.requests().at(0).body;
  const xjson::Value& b = body.value();
  // The chat-completions scale: temperature doubled, penalties on -2..2.
  const std::string sent = server.requests().at(0).body;
  for (const char* member : {"temperature", "presence_penalty", "frequency_penalty", "top_p", "reasoning_effort", "messages"}) {
    ASSERT_TRUE(b.find(member)) << member << " in " << sent;
  }
  EXPECT_EQ(b.find("temperature")->as_f64(), 2.0) << sent;
  EXPECT_EQ(b.find("presence_penalty")->as_f64(), -2.0);
  EXPECT_EQ(b.find("frequency_penalty")->as_f64(), 2.0);
  EXPECT_EQ(b.find("top_p")->as_f64(), 0.5);
  EXPECT_EQ(b.find("reasoning_effort")->as_string(), "medium");
  EXPECT_EQ(b.find("max_completion_tokens"), nullptr) << "a limit below 1 sends none";
  EXPECT_EQ(sent.find("-5"), std::string::npos) << sent;
  const auto& messages = b.find("messages")->as_array();
  ASSERT_EQ(messages.size(), 2u) << "the system prompt and the message only: no earlier messages";
  EXPECT_EQ(messages[0].find("content")->as_string(), " It's 'short'. ");
}

TEST(ThreadSettingsDrawer, EachEntryByKeyboardAndTheValuesSurviveARestart) {
  Drawer d;
  d.open_drawer();
  ASSERT_TRUE(d.click(d.slider("presence_penalty")));  // the focus, and 0.0 in the middle
  d.key("home");
  d.key("right");
  ASSERT_TRUE(d.click(d.slider("top_p")));
  d.key("end");
  d.key("pagedown");
  d.key("up");
  ASSERT_TRUE(d.click(d.slider("frequency_penalty")));
  d.key("end");
  // The lists opened on their triggers and chosen by keys.
  ASSERT_TRUE(d.click(et::kReasoningEffortBounds));
  ASSERT_EQ(d.overlays(), 2u);
  d.key("down");
  d.key("down");
  d.key("down");
  d.key("enter");
  d.animate();
  ASSERT_EQ(d.overlays(), 1u);
  ASSERT_TRUE(d.click(et::kMessageContextBounds));
  ASSERT_EQ(d.overlays(), 2u);
  d.key("down");
  d.key("down");
  d.key("enter");
  d.animate();
  ASSERT_EQ(d.overlays(), 1u);
  // The fields, and tab from one stop of the drawer to the next.
  ASSERT_TRUE(d.click(et::kOutputTokenLimitBounds));
  d.type("4096");
  d.key("tab");  // the system prompt
  d.type("Be brief.");
  d.key("tab");  // the temperature
  d.key("end");
  d.key("left");
  d.key("left");
  d.key("left");
  d.expect_stored(
      [](const ThreadRow& r) {
        EXPECT_EQ(text(r.reasoning_effort), "THREE");
        EXPECT_EQ(r.message_context_limit, 1);
        EXPECT_EQ(r.output_token_limit, 4096);
        EXPECT_EQ(text(r.system_prompt), "Be brief.");
        EXPECT_EQ(r.temperature, static_cast<double>(0.7f)) << "the slider's 0.7, widened";
        // The slider's steps: nine tenths below 0, as it rounds them.
        EXPECT_EQ(r.presence_penalty, static_cast<double>(std::round(-0.9f / 0.1f) * 0.1f));
        EXPECT_EQ(r.top_p, static_cast<double>(0.1f));
        EXPECT_EQ(r.frequency_penalty, 1.0);
      },
      "by keyboard");
  d.key("escape");
  d.animate();
  EXPECT_EQ(d.overlays(), 0u) << "escape closes the drawer";

  d.restart();
  d.open(d.ids.conversation);
  auto r = d.entity();
  EXPECT_EQ(text(r.reasoning_effort), "THREE");
  EXPECT_EQ(r.message_context_limit, 1);
  EXPECT_EQ(r.output_token_limit, 4096);
  EXPECT_EQ(text(r.system_prompt), "Be brief.");
  EXPECT_EQ(r.temperature, static_cast<double>(0.7f));
  EXPECT_EQ(r.top_p, static_cast<double>(0.1f));
  // The drawer opens on them: a key moves the stored 0.7, not a default.
  d.show_button();
  d.open_drawer();
  ASSERT_TRUE(d.click_along(d.slider("temperature"), 0.7f));
  d.key("right");
  d.expect_stored([](const ThreadRow& row) { EXPECT_EQ(row.temperature, static_cast<double>(0.8f)); }, "after the restart");
}

TEST(ThreadSettingsDrawer, FiftyQuickMovesOverASlowDatabaseStoreTheLastInFewerWrites) {
  Drawer d;
  {
    auto pool = d.ui.pool();
    exec(pool, Statement(Sql("CREATE TABLE slow_rows (n INTEGER)")));
    exec(pool, Statement(Sql("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 1000) "
                             "INSERT INTO slow_rows SELECT n FROM k")));
    exec(pool, Statement(Sql("CREATE TRIGGER slow_thread_writes BEFORE UPDATE ON threads BEGIN "
                             "SELECT count(*) FROM slow_rows a, slow_rows b WHERE a.n <= 300; END")));
  }
  d.open_drawer();
  const auto before = d.with_app([&](App& app) { return rq::row_write_counts(app).executed; });
  const auto b = *d.named(d.slider("temperature"));
  const float y = b.origin.y.value + b.size.height.value / 2;
  auto x_at = [&](float fraction) { return b.origin.x.value + b.size.width.value * fraction; };
  // A press on the thumb (at the far end: 1.0 shown), then fifty moves
  // down the track and back to three tenths, each drawn.
  using loom::geometry::px;
  d.move_to(x_at(0.995f), y);
  d.input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x_at(0.995f)), px(y)}, {}, 1});
  for (int i = 1; i <= 50; ++i) {
    const float fraction = i <= 35 ? 1.0f - static_cast<float>(i) / 35.0f : static_cast<float>(i - 35) / 50.0f;
    d.input(loom::window::MouseMoveEvent {{px(x_at(fraction)), px(y)}, loom::window::MouseButton::Left, {}});
    d.window().simulate_frame();
  }
  d.input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x_at(0.3f)), px(y)}, {}, 1});
  d.expect_stored([](const ThreadRow& r) { EXPECT_EQ(r.temperature, static_cast<double>(0.3f)); }, "the last move");
  const auto writes = d.with_app([&](App& app) { return rq::row_write_counts(app).executed; }) - before;
  EXPECT_GE(writes, 1u);
  EXPECT_LT(writes, 50u);
}

// ---- The new-conversation screen's drawer

struct TransientDrawer : ThreadControls {
  TransientDrawer() {
    set_build([this](Window&, App& app) {
      return et::transient_thread_settings_button(ui.state().read(app).transient_thread_entity, app_state(),
                                                  et::thread_settings_icon_button());
    });
  }
  quorvel_ai_chat::db::thread::ThreadSettings settings() {
    return with_app([&](App& app) { return ui.state().read(app).transient_thread_entity.read(app).settings; });
  }
};

TEST(TransientThreadSettingsDrawer, ChangesOnlyItsThreadAndKeepsANegativeLimitAsTyped) {
  TransientDrawer d;
  auto pool = d.ui.pool();
  const auto threads_before = count(pool, Statement(Sql("SELECT count(*) FROM threads")));
  ASSERT_TRUE(d.click(et::kThreadSettingsButtonBounds));
  d.animate();
  ASSERT_EQ(d.overlays(), 1u);
  EXPECT_FALSE(d.settings().temperature) << "absent until a slider moves";
  // 0.5 is shown for an absent temperature: one step right is 0.6.
  ASSERT_TRUE(d.named(std::string(et::kSliderBoundsPrefix) + "temperature"));
  ASSERT_TRUE(d.click(et::kOutputTokenLimitBounds));
  d.type("5");
  d.key("home");
  d.type("-");
  d.key("tab");
  d.type("   ");
  // The slider, reached by keyboard from the system prompt.
  d.key("tab");
  d.key("right");
  d.frame();
  auto s = d.settings();
  EXPECT_EQ(s.temperature, static_cast<double>(0.6f));
  EXPECT_EQ(s.output_token_limit, -5) << "as the saved thread's drawer keeps it";
  EXPECT_FALSE(s.system_prompt) << "spaces only are no prompt";
  EXPECT_FALSE(s.presence_penalty);
  // Refused input keeps the field as it was.
  // A lone sign is refused, so the sign goes first.
  ASSERT_TRUE(d.click(et::kOutputTokenLimitBounds));
  d.key("home");
  d.key("delete");
  d.key("end");
  d.key("backspace");
  d.frame();
  EXPECT_FALSE(d.settings().output_token_limit) << "a cleared field is no limit";
  d.type("-");
  d.type("x");
  d.type("21474836478");
  d.frame();
  EXPECT_EQ(d.settings().output_token_limit, 2147483647) << "the last digit was refused";
  d.settle([&] { return d.with_app([&](App& app) { return rq::row_write_counts(app).pending == 0; }); });
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM threads"))), threads_before) << "no row";
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM threads WHERE temperature IS NOT NULL"))), 0);
}

}  // namespace thread_settings_drawer_test
