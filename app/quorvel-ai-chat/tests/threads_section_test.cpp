// The threads of an open conversation, by flow, on the real program over a
// real database file: stored threads side by side with their pills, widths
// that follow the threads and reset on the tab and the layout, a thread
// deleted from its pill (row, messages, files), the message column's rows
// and paddings, and a reply streamed from a loopback server that the
// column follows at its end, stays put once scrolled up, and that "Stop
// generation" ends.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "threads_fixture.h"
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"

namespace threads_section_test {

using namespace test_fixtures;
using loom::app::Context;
namespace fs = std::filesystem;

std::optional<Bounds> column(ThreadsUi& ui, std::int64_t thread) { return ui.at(fmt::format("thread_{}_column", thread)); }

float width_of(ThreadsUi& ui, std::int64_t thread) {
  auto b = column(ui, thread);
  EXPECT_TRUE(b) << thread;
  return b ? b->size.width.value : 0;
}

// A model of the app state's list (OpenAI's, once it has a key): provider
// and model ids, and its name.
std::pair<std::string, std::string> offered_model(ThreadsUi& ui, std::string* name = nullptr) {
  ui.with_app([&](App& app) {
    ui.launch->started.app_state.read(app).provider(ai::provider::ProviderKind::OpenAI).update(app, [](ai::provider::Provider& p, auto& cx) {
      p.set_api_key(xstd::SharedString("sk-loopback-secret-key-0123"));
      cx.notify();
    });
  });
  ui.redraw();
  return ui.with_app([&](App& app) {
    for (const auto* m : quorvel_ai_chat::app::app_state::read_provider_models(app, ui.launch->started.app_state.read(app).provider_models)) {
      if (m->provider.kind() != ai::provider::ProviderKind::OpenAI) continue;
      if (name) *name = std::string(m->model.name().view());
      return std::pair(std::string(m->provider_id().view()), std::string(m->model_id().view()));
    }
    ADD_FAILURE() << "no offered model";
    return std::pair(std::string(), std::string());
  });
}

struct Stored {
  std::int64_t conversation { 0 };
  std::int64_t single { 0 };
  std::vector<std::int64_t> threads;
  std::vector<std::vector<std::int64_t>> messages;
};

Stored seed_three(Pool& pool) {
  Stored s;
  s.conversation = add_conversation(pool, "Three", 10);
  for (int t = 0; t < 3; ++t) {
    s.threads.push_back(add_thread_of(pool, s.conversation, "open-ai", "no-such-model"));
    s.messages.emplace_back();
    s.messages.back().push_back(add_message(pool, s.threads.back(), {"User", json_text("question " + std::to_string(t))}));
    s.messages.back().push_back(add_message(pool, s.threads.back(), {"Assistant", json_text("answer " + std::to_string(t))}));
  }
  s.single = add_conversation(pool, "Single", 20);
  add_message(pool, add_thread_of(pool, s.single, "open-ai", "no-such-model"), {"User", json_text("alone")});
  return s;
}

TEST(ThreadsSection, StoredThreadsStandSideBySideEachWithItsPill) {
  Stored s;
  // The model's name takes room only when text is laid out.
  ThreadsUi ui([&](Pool& pool) { s = seed_three(pool); }, 0, 1500, 900, true);
  std::string name;
  auto [provider, model] = offered_model(ui, &name);
  auto pool = ui.pool();
  exec(pool, Statement(Sql("UPDATE threads SET provider_id = ?, model_id = ? WHERE id = ?"),
                       {Value(provider), Value(model), Value(s.threads[0])}));
  ui.open(s.conversation);
  float last_x = -1;
  for (int t = 0; t < 3; ++t) {
    auto c = column(ui, s.threads[t]);
    ASSERT_TRUE(c) << t;
    EXPECT_GT(c->origin.x.value, last_x) << "in the thread list's order";
    last_x = c->origin.x.value;
    // The reply's action row stands inside its own column.
    auto copy = ui.at(message_button(s.messages[t][1], "copy"));
    ASSERT_TRUE(copy) << t;
    EXPECT_GE(copy->origin.x.value, c->origin.x.value);
    EXPECT_LE(copy->origin.x.value + copy->size.width.value, c->origin.x.value + c->size.width.value);
    EXPECT_TRUE(ui.at(thread_button(s.threads[t], "settings"))) << t;
    EXPECT_TRUE(ui.at(thread_button(s.threads[t], "delete"))) << t;
  }
  // An offered model shows its name beside the icon; an unknown one only the icon.
  auto named = ui.at(thread_button(s.threads[0], "settings"));
  auto icon_only = ui.at(thread_button(s.threads[1], "settings"));
  EXPECT_GT(named->size.width.value, icon_only->size.width.value + 20) << name;
  EXPECT_LE(icon_only->size.width.value, icon_only->size.height.value + 1);

  ui.open(s.single);
  const std::int64_t alone = ui.with_app([&](App& app) {
    auto threads = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
    EXPECT_EQ(threads.size(), 1u);
    return threads.empty() ? 0 : threads[0]->id();
  });
  EXPECT_TRUE(column(ui, alone));
  EXPECT_FALSE(ui.at(thread_button(alone, "settings"))) << "one thread: no pill";
}

TEST(ThreadsSection, WidthsFollowTheirThreadsAcrossADeletionAndResetOnTabAndLayout) {
  Stored s;
  fs::path file;
  ThreadsUi ui([&](Pool& pool) { s = seed_three(pool); });
  file = ui.with_app([&](App& app) {
    return quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_settings(app).files_dir / "t2.png";
  });
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  auto pool = ui.pool();
  exec(pool, Statement(Sql("INSERT INTO messages (thread_id, role, content) VALUES (?, 'User', ?)"),
                       {Value(s.threads[2]), Value(R"([{"type":"file","path":")" + file.string() + R"(","name":"t2.png","file_type":"PNG"}])")}));
  ui.open(s.conversation);
  const float equal = width_of(ui, s.threads[0]);
  EXPECT_NEAR(width_of(ui, s.threads[1]), equal, 1.5f);
  const float total = equal + width_of(ui, s.threads[1]) + width_of(ui, s.threads[2]);

  // Drag the divider at the first column's right edge 120 px to the right.
  auto first = *column(ui, s.threads[0]);
  const float edge = first.origin.x.value + first.size.width.value;
  const float mid = first.origin.y.value + first.size.height.value / 2;
  using loom::geometry::px;
  auto& w = ui.threads_window();
  w.simulate_input(loom::window::MouseMoveEvent {{px(edge), px(mid)}, std::nullopt, {}});
  w.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(edge), px(mid)}, {}, 1});
  w.simulate_input(loom::window::MouseMoveEvent {{px(edge + 60), px(mid)}, loom::window::MouseButton::Left, {}});
  w.simulate_input(loom::window::MouseMoveEvent {{px(edge + 120), px(mid)}, loom::window::MouseButton::Left, {}});
  w.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(edge + 120), px(mid)}, {}, 1});
  ui.redraw();
  const float dragged = width_of(ui, s.threads[0]);
  EXPECT_NEAR(dragged, equal + 120, 2.0f);
  EXPECT_NEAR(width_of(ui, s.threads[1]), equal - 120, 2.0f) << "the room comes from the next column";

  // Delete the last thread from its pill: Cancel first changes nothing.
  ASSERT_TRUE(ui.press(thread_button(s.threads[2], "delete")));
  ui.step();
  ASSERT_EQ(ui.threads_overlays(), 1u) << "the delete dialog";
  ASSERT_TRUE(ui.press("cancel_button"));
  ui.step();
  EXPECT_EQ(ui.threads_overlays(), 0u);
  EXPECT_TRUE(column(ui, s.threads[2]));
  ASSERT_TRUE(ui.press(thread_button(s.threads[2], "delete")));
  ui.step();
  ASSERT_TRUE(ui.confirm_dialog());
  EXPECT_FALSE(column(ui, s.threads[2])) << "gone at once";
  // The room of the column that went is shared by the others; the dragged
  // boundary's offset stays.
  EXPECT_NEAR(width_of(ui, s.threads[0]) - width_of(ui, s.threads[1]), 240, 2.0f) << "the others keep their widths";
  EXPECT_NEAR(width_of(ui, s.threads[0]) + width_of(ui, s.threads[1]), total, 2.0f);
  ui.wait_for([&] { return !fs::exists(file); });
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM threads WHERE conversation_id = ?"), {Value(s.conversation)})), 2);
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM messages WHERE thread_id = ?"), {Value(s.threads[2])})), 0);

  // The content tab told again: the thread widths reset.
  ui.with_app([&](App& app) {
    ui.state().read(app).ai_chat_content_tab_entity.update(app, [](chat::AIChatContentTab& t, Context<chat::AIChatContentTab>& cx) {
      t.value = 2;
      cx.notify();
    });
  });
  ui.redraw();
  EXPECT_NEAR(width_of(ui, s.threads[0]), width_of(ui, s.threads[1]), 1.5f);

  // The vertical layout: the input column last, 400 px at first.
  ui.with_app([&](App& app) {
    ui.state().read(app).conversation_section_layout_entity.update(
        app, [](chat::ConversationSectionLayout& l, Context<chat::ConversationSectionLayout>& cx) {
          l.value = 1;
          cx.notify();
        });
  });
  ui.redraw();
  auto input = ui.at("vertical_input");
  ASSERT_TRUE(input);
  EXPECT_NEAR(input->size.width.value, 400, 1.5f);
  EXPECT_GT(input->origin.x.value, column(ui, s.threads[1])->origin.x.value);
}

// The column's rows: only those near the viewport are drawn; the first has
// 3 rem above it, the last 3 rem below it; the view starts at the end.
TEST(ThreadSection, ALongThreadShowsItsEndAndDrawsOnlyTheRowsNearIt) {
  std::int64_t conversation = 0, thread = 0;
  std::vector<std::int64_t> ids;
  ThreadsUi ui([&](Pool& pool) {
    conversation = add_conversation(pool, "Long", 10);
    thread = add_thread_of(pool, conversation, "open-ai", "no-such-model");
    for (int i = 0; i < 300; ++i)
      ids.push_back(add_message(pool, thread, {i % 2 ? "Assistant" : "User", json_text("message " + std::to_string(i))}));
  });
  ui.open(conversation);
  auto c = *column(ui, thread);
  auto last = ui.at(message_button(ids.back(), "copy"));
  ASSERT_TRUE(last);
  const float bottom_gap = c.origin.y.value + c.size.height.value - (last->origin.y.value + last->size.height.value);
  // 3 rem of padding plus the reply column's own 0.5 rem.
  EXPECT_NEAR(bottom_gap, 3 * 16 + 8, 2.0f);
  EXPECT_FALSE(ui.at(message_button(ids.front(), "copy"))) << "far above the viewport and its overdraw";
  EXPECT_FALSE(ui.at(message_button(ids[150], "copy")));
  // Scrolled to the top, the first row has 3 rem above it.
  for (int i = 0; i < 200 && !ui.at(message_button(ids.front(), "copy")); ++i) ui.scroll_at(c.origin.x.value + 50, c.origin.y.value + 50, 2000);
  auto first_bubble = ui.at(message_button(ids.front(), "copy"));
  ASSERT_TRUE(first_bubble);
  EXPECT_FALSE(ui.at(message_button(ids.back(), "copy")));
}

// A reply streams from a loopback server into the column: while the column
// shows its end it follows the growing reply; once the user scrolled up,
// the view stays where it is; Stop generation ends the reply.
TEST(ThreadSection, AStreamedReplyIsFollowedAtTheEndNotWhenScrolledUpAndStops) {
  std::atomic<int> allowed {0};
  std::atomic<int> written {0};
  std::atomic<bool> gone {false};
  testing_support::HttpServer server;
  server.route("POST", "/v1/chat/completions", [&](const testing_support::ServedRequest&) {
    return testing_support::Reply::streamed([&](testing_support::ReplyStream& out) {
      for (int piece = 0;; ++piece) {
        while (allowed.load() <= piece)
          if (!out.pause(std::chrono::milliseconds(2))) {
            gone = true;
            return;
          }
        std::string line;
        for (int k = 0; k < 6; ++k) line += "line " + std::to_string(piece) + "." + std::to_string(k) + "\n\n";
        if (!out.write(testing_support::chat_chunk_line(line))) {
          gone = true;
          return;
        }
        ++written;
      }
    });
  });
  std::int64_t conversation = 0, thread = 0;
  // The reply grows only when its text takes room.
  ThreadsUi ui(
      [&](Pool& pool) {
        conversation = add_conversation(pool, "Stream", 10);
        thread = add_thread_of(pool, conversation, "x-ai", "grok-4");
        for (int i = 0; i < 40; ++i) add_message(pool, thread, {i % 2 ? "Assistant" : "User", json_text("earlier " + std::to_string(i))});
      },
      0, 1500, 900, true);
  ui.with_app([&](App& app) {
    ui.launch->started.app_state.read(app).provider(ai::provider::ProviderKind::XAI).update(app, [&](ai::provider::Provider& p, auto& cx) {
      p.set_api_url(xstd::SharedString(server.url("/").substr(0, server.url("/").size() - 1)));
      p.set_api_key(xstd::SharedString(std::string("sk-loopback-secret-key-0123")));
      cx.notify();
    });
  });
  ui.open(conversation);
  ui.with_app([&](App& app) {
    const auto& state = ui.state().read(app);
    quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_conversation_threads_message(
        app, xstd::SharedString("tell me"), {}, false, state.conversation_entity, state.message_task_manager_entity,
        state.toaster_entity, ui.launch->started.app_state);
  });
  auto reply_id = [&] {
    return ui.with_app([&](App& app) {
      auto threads = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
      auto messages = loom::app::read_entity_list(app, threads[0]->message_vec_entity);
      return messages.size() == 42 ? messages.back()->id : 0;
    });
  };
  ui.wait_for([&] { return reply_id() != 0; });
  const std::int64_t reply = reply_id();
  // The pieces the reply's entity holds.
  auto shown_pieces = [&] {
    return ui.with_app([&](App& app) {
      auto threads = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
      auto messages = loom::app::read_entity_list(app, threads[0]->message_vec_entity);
      const auto& content = messages.back()->content;
      if (!content || !content->text()) return 0;
      int n = 0;
      for (std::size_t at = 0; (at = content->text()->view().find(".5", at)) != std::string_view::npos; ++at) ++n;
      return n;
    });
  };
  auto c = *column(ui, thread);
  const float end = c.origin.y.value + c.size.height.value;
  // Each piece grows the reply by six paragraphs; the action row stays at the end.
  for (int piece = 1; piece <= 4; ++piece) {
    allowed = piece;
    ui.wait_for([&] { return written.load() == piece; });
    ui.wait_for([&] { return shown_pieces() >= piece; });
    auto stop = ui.at(message_button(reply, "stop"));
    ASSERT_TRUE(stop) << piece;
    EXPECT_NEAR(end - (stop->origin.y.value + stop->size.height.value), 3 * 16 + 8, 40.0f) << "followed at piece " << piece;
  }
  // Scrolled up: the reply's row keeps its place while it grows below.
  ui.scroll_at(c.origin.x.value + 50, c.origin.y.value + 50, 400);
  auto marker = ui.at(fmt::format("message_{}", reply));
  ASSERT_TRUE(marker);
  // The row is still drawn (it reaches into the view), its action row below the view's end.
  auto hidden_stop = ui.at(message_button(reply, "stop"));
  EXPECT_TRUE(!hidden_stop || hidden_stop->origin.y.value >= end) << "the end is out of view";
  allowed = 6;
  ui.wait_for([&] { return written.load() == 6 && shown_pieces() == 6; });
  auto after = ui.at(fmt::format("message_{}", reply));
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->origin.y.value, marker->origin.y.value, 0.5f) << "the view did not jump";
  // Stop generation, from the reply's action row, back at the end.
  ui.scroll_at(c.origin.x.value + 50, c.origin.y.value + 50, -100000);
  ASSERT_TRUE(ui.press(message_button(reply, "stop")));
  // The server writes on until the closed connection refuses a write.
  allowed = 1 << 20;
  ui.wait_for([&] { return gone.load(); });
  ui.with_app([&](App& app) {
    auto threads = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
    auto messages = loom::app::read_entity_list(app, threads[0]->message_vec_entity);
    EXPECT_NE(messages.back()->async_status.kind, quorvel_ai_chat::models::message::AsyncStatus::Kind::Awaiting);
    EXPECT_EQ(ui.state().read(app).message_task_manager_entity.read(app).key_of(reply), std::nullopt);
  });
}

}  // namespace threads_section_test
