// The message column of a thread in the chat window of the whole program on
// the headless platform over a real database file and the real text
// system: a thread of
// 1,000 stored messages (short and long, some with code blocks) scrolled
// from its end to its top, and a reply streaming into it (one event per
// frame, as 100 events a second give at 60 frames a second). Each frame is
// built, laid out and painted; the counters give the frame times' 50th and
// 99th percentiles in milliseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/init_app.h"
#include "db/xinit.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_window.h"
#include "loom/components/window/window_root.h"
#include "models/message/apply_response.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/conversation_preview_section.h"
#include "xkeychain/memory_store.h"

namespace {

namespace chat = quorvel_ai_chat::windows::ai_chat_window;
using loom::app::App;
using loom::window::Window;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kConversation = 1000000;

std::string stored_message(int i) {
  std::string text;
  switch (i % 5) {
    case 0: text = "A short question number " + std::to_string(i) + "?"; break;
    case 1:
      for (int p = 0; p < 4; ++p) text += "A paragraph of a reply that runs over a few lines, with **bold** and `code` in it. ";
      break;
    case 2: text = "Here is code:\n\n```cpp\nint main() {\n  for (int i = 0; i < 10; ++i) {\n    work(i);\n  }\n}\n```\n\nDone."; break;
    case 3: text = "- one\n- two\n- three\n\n| a | b |\n|---|---|\n| 1 | 2 |"; break;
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

struct Program {
  testing_support::TempDir home;
  loom_testing::TestAppContext cx;
  quorvel_ai_chat::app::Started started;
  std::optional<loom::app::Entity<chat::AIChatWindowState>> state;
  loom::window::AnyWindowHandle view;

  explicit Program(int messages) {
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
    started = cx.update([&](App& app) { return quorvel_ai_chat::app::init_app(app, options); });
    settle(200);
    state = cx.update([&](App& app) {
      std::optional<loom::app::Entity<chat::AIChatWindowState>> found;
      (void)app.update_window(started.chat_window, [&](Window& w, App& a) {
        auto root = loom::components::window_root::root_entity(w);
        found = loom::entity::Entity<chat::AIChatWindow>::from_any(root.read(a).content.entity()).read(a).state_entity;
      });
      return found;
    });
    quorvel_ai_chat::models::ConversationPreview long_one;
    long_one.id = kConversation;
    long_one.name = xstd::SharedString("Long");
    cx.update([&](App& app) {
      chat::xcomponents::ai_chat_sidebar::conversation_preview_section::select_conversation_preview(long_one, *state, app);
    });
    while (cx.update([&](App& app) { return state->read(app).conversation_entity.read(app).id != kConversation; })) {
      cx.run_until_parked();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    view = started.chat_window;
    window().simulate_resize({loom::geometry::px(1300), loom::geometry::px(900)});
    frame();
    frame();
  }
  ~Program() {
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
  // One frame drawn anew: its time in milliseconds.
  double frame() {
    const auto begin = Clock::now();
    cx.update([&](App& app) { (void)app.update_window(view, [](Window& w, App&) { w.request_redraw(); }); });
    window().simulate_frame(true);
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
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

void report(benchmark::State& state, std::vector<double> times) {
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * static_cast<double>(times.size())))]; };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = times.back();
  state.counters["frames"] = static_cast<double>(times.size());
}

// From the end to the top and back, 200 px a frame.
void BM_ScrollThousandMessages(benchmark::State& state) {
  Program p(1000);
  std::vector<double> times;
  float direction = 200;
  int frames_this_way = 0;
  for (auto _ : state) {
    p.scroll(direction);
    const double ms = p.frame();
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    // About 150 px a message: the whole thread in some 800 frames.
    if (++frames_this_way == 800) {
      direction = -direction;
      frames_this_way = 0;
    }
  }
  report(state, std::move(times));
}
BENCHMARK(BM_ScrollThousandMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1600);

// One streamed event (a few words, now and then a code block's lines) into
// the last reply, then the frame; the reply reaches some 80 KB.
void BM_StreamReplyIntoThousandMessages(benchmark::State& state) {
  Program p(1000);
  auto reply = p.last_message();
  xstd::GrowingText growth;
  std::vector<double> times;
  int event = 0;
  for (auto _ : state) {
    std::string piece = " word" + std::to_string(event) + " more words";
    if (event % 40 == 10) piece = "\n\n```python\nfor i in range(10):\n";
    if (event % 40 > 10 && event % 40 < 20) piece = "    print(i, " + std::to_string(event) + ")\n";
    if (event % 40 == 20) piece = "```\n\n";
    ++event;
    p.cx.update([&](App& app) {
      reply.update(app, [&](quorvel_ai_chat::models::message::Message& m, auto& cx) {
        quorvel_ai_chat::models::message::append_message_text(m, xstd::SharedString(piece), growth);
        cx.notify();
      });
    });
    const double ms = p.frame();
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  report(state, std::move(times));
}
BENCHMARK(BM_StreamReplyIntoThousandMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4000);

}  // namespace
