// The conversation sidebar: one search keystroke over 10,000 conversations
// (the copies filtered and ordered, as each edit of the field does), and
// opening a stored conversation of 1,000 messages from its row's click to
// the first frame of the conversation view, in the whole program on the
// headless platform over a real database file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/init_app.h"
#include "common/brief_run.h"
#include "db/xinit.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_window.h"
#include "loom/components/window/window_root.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/conversation_preview_section.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/xrenderer.h"

namespace {

using quorvel_ai_chat::models::ConversationPreview;
namespace chat = quorvel_ai_chat::windows::ai_chat_window;

// Names repeat their two words every 100 entries and end in the index, so each is distinct: i = 46
// gives "release Notes 46" with id 47. Ids start at 1, and every 50th entry is pinned, 200 of
// 10,000, so the ordering has both groups to deal with.
std::vector<ConversationPreview> previews(std::size_t count) {
  const char* words[] = {"Trip", "plan", "Budget", "Recipes", "Notes", "Rust", "release", "meeting", "draft", "ideas"};
  std::vector<ConversationPreview> out;
  for (std::size_t i = 0; i < count; ++i) {
    ConversationPreview p;
    p.id = static_cast<std::int64_t>(i + 1);
    p.name = xstd::SharedString(std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i));
    if (i % 50 == 0) p.is_pinned = true;
    out.push_back(std::move(p));
  }
  return out;
}

void BM_SidebarSearchKeystroke(benchmark::State& state) {
  const auto stored = previews(10000);
  const std::string typed = "release notes";
  std::optional<xstd::SharedString> search;
  // An argument of 0 leaves the search empty as an optional, which is the unfiltered list.
  // Otherwise it is the number of characters typed so far: 1 gives "r", 3 "rel", 7 "release" and
  // 13 the whole "release notes".
  if (state.range(0) > 0) search = xstd::SharedString(typed.substr(0, static_cast<std::size_t>(state.range(0))));
  std::size_t kept = 0;
  for (auto _ : state) {
    // The stored list is const, so each iteration filters the same 10,000 entries and builds a new
    // result.
    auto shown = chat::xcomponents::ai_chat_sidebar::xrenderer::filter_conversation_previews(stored, search);
    kept = shown.size();
    benchmark::DoNotOptimize(shown.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_SidebarSearchKeystroke)->Arg(0)->Arg(1)->Arg(3)->Arg(7)->Arg(13)->Unit(benchmark::kMicrosecond);

// Each round drains the work that is ready, then sleeps 2 ms so that other threads can hand over
// more. The wait is by time, not by a condition: 200 rounds take at least 400 ms.
void settle(loom_testing::TestAppContext& cx, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    cx.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The click's handler to the first frame that draws the opened conversation.
void BM_OpenConversation1000Messages(benchmark::State& state) {
  // Declared before the app context, so the folder is removed only after the context is destroyed.
  testing_support::TempDir home;
  quorvel_ai_chat::app::InitOptions options;
  options.data_dir = home / "Quorvel AI Chat";
  options.config_path = home / "app_config.json";
  options.read_github_token_from_environment = false;
  {
    // The rows are written before init_app runs on the same folder, and the inner scope drops this
    // pool before the program starts.
    auto pool = quorvel_ai_chat::db::xinit(*options.data_dir).pool;
    (void)pool.run_blocking([](xdb::sqlite::Connection& c) -> xstd::Result<void> {
      TRY(c.execute(xdb::sqlite::Statement(xdb::sqlite::Sql("INSERT INTO conversations (id, name) VALUES (1000000, 'Long')"))));
      TRY(c.execute(xdb::sqlite::Statement(xdb::sqlite::Sql("INSERT INTO threads (id, conversation_id) VALUES (1000000, 1000000)"))));
      // The recursion yields i from 0 to 999, which makes 1,000 rows: even i from the user, odd
      // from the assistant. The content carries its own double quotes, so it is stored as a JSON
      // string.
      TRY(c.execute(xdb::sqlite::Statement(xdb::sqlite::Sql(
          "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
          "INSERT INTO messages (thread_id, role, content) SELECT 1000000, CASE WHEN i % 2 = 0 THEN 'User' ELSE 'Assistant' END, "
          "'\"A message of a few words, number ' || i || '.\"' FROM n"))));
      return xstd::ok();
    });
  }
  loom_testing::TestAppContext cx;
  auto started = cx.update([&](loom::app::App& app) { return quorvel_ai_chat::app::init_app(app, options).value(); });
  settle(cx, 200);
  // Kept in an optional so that the handle can be dropped before the context is released at the
  // end.
  std::optional<loom::app::Entity<chat::AIChatWindowState>> held = cx.update([&](loom::app::App& app) {
    std::optional<loom::app::Entity<chat::AIChatWindowState>> found;
    (void)app.update_window(started.chat_window, [&](loom::window::Window& w, loom::app::App& a) {
      auto root = loom::components::window_root::root_entity(w);
      // The window root holds its content type-erased; it is cast back to the chat window to reach
      // its state entity.
      found = loom::entity::Entity<chat::AIChatWindow>::from_any(root.read(a).content.entity()).read(a).state_entity;
    });
    return found;
  });
  const auto& window_state = *held;
  auto& window = *cx.platform().window(started.chat_window);
  for (auto _ : state) {
    ConversationPreview long_one;
    long_one.id = 1000000;
    long_one.name = xstd::SharedString("Long");
    auto begin = std::chrono::steady_clock::now();
    cx.update([&](loom::app::App& app) {
      chat::xcomponents::ai_chat_sidebar::conversation_preview_section::select_conversation_preview(long_one, window_state, app);
    });
    // Opening goes on after the handler returns, so work is run until the content tab's value
    // becomes 2.
    while (cx.update([&](loom::app::App& app) { return window_state.read(app).ai_chat_content_tab_entity.read(app).value != 2; })) {
      cx.run_until_parked();
    }
    // Drawing the frame belongs to the measured time; the clock is read only after it.
    window.simulate_frame(true);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    // Closed again, so that the next click opens it anew.
    cx.update([&](loom::app::App& app) {
      const auto& s = window_state.read(app);
      s.conversation_entity.update(app, [](quorvel_ai_chat::models::conversation::Conversation& c, auto&) { c.id = 0; });
      // Without this the value would still be 2 at the next click, and the wait above could end
      // before the conversation is opened.
      s.ai_chat_content_tab_entity.update(app, [](chat::AIChatContentTab& t, auto&) { t.value = 1; });
    });
    settle(cx, 5);
  }
  settle(cx, 50);
  // Handles into the app go before the context is released. window_state refers into held, so it
  // must not be used from here on.
  held.reset();
  started = {};
  cx.release();
}
BENCHMARK(BM_OpenConversation1000Messages)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(20));

}  // namespace
