#pragma once
// The whole program on the headless platform over a real database file and
// the real text system, one conversation of one thread of stored messages
// open in its chat window (short and long texts, code blocks, tables,
// inline and display formulas).

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/init_app.h"
#include "db/xinit.h"
#include "frame_times.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_window.h"
#include "loom/components/window/window_root.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "window_driving.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/conversation_preview_section.h"
#include "xkeychain/memory_store.h"

namespace thread_bench {

namespace chat = quorvel_ai_chat::windows::ai_chat_window;
using loom::app::App;
using loom::window::Window;

constexpr std::int64_t kConversation = 1000000;

// Message i of the stored thread, as the content column's JSON string.
inline std::string stored_message(int i) {
  std::string text;
  switch (i % 6) {
    case 0: text = "A short question number " + std::to_string(i) + "?"; break;
    case 1:
      for (int p = 0; p < 4; ++p) text += "A paragraph of a reply that runs over a few lines, with **bold** and `code` in it. ";
      break;
    case 2: text = "Here is code:\n\n```cpp\nint main() {\n  for (int i = 0; i < 10; ++i) {\n    work(i);\n  }\n}\n```\n\nDone."; break;
    case 3: text = "- one\n- two\n- three\n\n| a | b |\n|---|---|\n| 1 | 2 |"; break;
    case 4:
      // A term of its own in every formula, so the typesetting memo holds
      // each message's formulas as a new one.
      text = "The roots are $x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}$ when $a \\neq " + std::to_string(i) +
             "$, and\n\n$$\\lim_{n \\to \\infty} \\left(1 + \\frac{1}{n}\\right)^n = e + " + std::to_string(i) + "$$";
      break;
    default: text = "# Heading\n\nSome text under it, then a [link](https://example.org)."; break;
  }
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    if (c == '\n') {
      json += "\\n";
      continue;
    }
    json += c;
  }
  return json + "\"";
}

// The state of the started program's chat window.
inline loom::app::Entity<chat::AIChatWindowState> chat_window_state(loom_testing::TestAppContext& cx,
                                                                   const quorvel_ai_chat::app::Started& started) {
  return cx.update([&](App& app) {
    std::optional<loom::app::Entity<chat::AIChatWindowState>> found;
    (void)app.update_window(started.chat_window, [&](Window& w, App& a) {
      auto root = loom::components::window_root::root_entity(w);
      found = loom::entity::Entity<chat::AIChatWindow>::from_any(root.read(a).content.entity()).read(a).state_entity;
    });
    return *found;
  });
}

// Opens a stored conversation as its sidebar row does, and waits until it is read.
inline void open_conversation(loom_testing::TestAppContext& cx, const loom::app::Entity<chat::AIChatWindowState>& state,
                              std::int64_t id, const char* name) {
  quorvel_ai_chat::models::ConversationPreview preview;
  preview.id = id;
  preview.name = xstd::SharedString(std::string(name));
  cx.update([&](App& app) {
    chat::xcomponents::ai_chat_sidebar::conversation_preview_section::select_conversation_preview(preview, state, app);
  });
  while (cx.update([&](App& app) { return state.read(app).conversation_entity.read(app).id != id; })) {
    cx.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct LongConversation {
  testing_support::TempDir home;
  loom_testing::TestAppContext cx;
  quorvel_ai_chat::app::Started started;
  std::optional<loom::app::Entity<chat::AIChatWindowState>> state;
  loom::window::AnyWindowHandle view;

  explicit LongConversation(int messages) {
    quorvel_ai_chat::app::InitOptions options;
    options.data_dir = home / "Quorvel AI Chat";
    options.config_path = home / "app_config.json";
    options.credential_store = std::make_shared<xkeychain::MemoryCredentialStore>();
    options.read_github_token_from_environment = false;
    {
      auto pool = quorvel_ai_chat::db::xinit(*options.data_dir).pool;
      (void)pool.run_blocking([&](xdb::sqlite::Connection& c) -> xstd::Result<void> {
        TRY(c.execute(xdb::sqlite::Statement(xdb::sqlite::Sql("INSERT INTO conversations (id, name) VALUES (1000000, 'Long')"))));
        TRY(c.execute(xdb::sqlite::Statement(xdb::sqlite::Sql("INSERT INTO threads (id, conversation_id) VALUES (1000000, 1000000)"))));
        for (int i = 0; i < messages; ++i) {
          TRY(c.execute(xdb::sqlite::Statement(xdb::sqlite::Sql("INSERT INTO messages (thread_id, role, content) VALUES (1000000, ?, ?)"),
                                               {xdb::sqlite::Value(std::string(i % 2 ? "Assistant" : "User")),
                                                xdb::sqlite::Value(stored_message(i))})));
        }
        return xstd::ok();
      });
    }
    // The start-up adds the bundled fonts to it.
    if (auto text_system = loom_linux::text::FtTextSystem::create({})) cx.platform().set_text_system(std::move(text_system).value());
    started = cx.update([&](App& app) { return quorvel_ai_chat::app::init_app(app, options).value(); });
    settle(200);
    state = chat_window_state(cx, started);
    open_conversation(cx, *state, kConversation, "Long");
    view = started.chat_window;
    window().atlas().keep_requests(false);
    window().simulate_resize({loom::geometry::px(1300), loom::geometry::px(900)});
    frame();
    frame();
  }
  ~LongConversation() {
    settle(50);
    state.reset();
    started = {};
    cx.release();
  }
  loom_testing::TestPlatformWindow& window() { return *cx.platform().window(view); }
  void settle(int rounds) {
    for (int i = 0; i < rounds; ++i) {
      cx.run_until_parked();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // One frame drawn anew.
  frame_times::FrameTime frame() {
    return frame_times::timed([&] {
      cx.update([&](App& app) { (void)app.update_window(view, [](Window& w, App&) { w.request_redraw(); }); });
      window().simulate_frame(true);
    });
  }
  // What `work` and the display's next frame cost together, with the
  // scenes shown, after `since_last` has passed on the program's clock
  // (its animations move on, timers fire).
  template <class F>
  frame_times::FrameTime timed_draws(std::chrono::nanoseconds since_last, F&& work) {
    cx.advance_clock(since_last);
    const std::size_t before = window().scene_draws();
    auto t = frame_times::timed([&] {
      work();
      window().simulate_frame();
    });
    t.draws = window().scene_draws() - before;
    return t;
  }
  // Clicks the named element's middle, then draws.
  void click(const std::string& name) {
    if (const auto b = window_driving::named(cx, view, name)) window_driving::press_middle(window(), *b);
    cx.run_until_parked();
    frame();
  }
  void scroll(float dy) {
    loom::window::ScrollWheelEvent e;
    e.position = {loom::geometry::px(700), loom::geometry::px(300)};
    e.delta = loom::window::ScrollDelta {loom::window::ScrollDelta::Kind::Pixels, 0, dy};
    window().simulate_input(loom::window::MouseMoveEvent {e.position, std::nullopt, {}});
    window().simulate_input(e);
  }
  loom::app::Entity<quorvel_ai_chat::models::message::Message> last_message() {
    return cx.update([&](App& app) {
      auto threads = state->read(app).conversation_entity.read(app).thread_vec_entity.read(app);
      return threads[0].read(app).message_vec_entity.read(app).back();
    });
  }
};

}  // namespace thread_bench
