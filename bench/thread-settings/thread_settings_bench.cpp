// The thread controls in the whole program on the headless platform over a
// real database file: a temperature slider of the settings drawer dragged
// across its range and back, a frame drawn after every move (the frame's
// time, and the row writes the drag issued), and the quick prompt menu
// over 10,000 saved prompts, its rows rebuilt for each keystroke of a
// query and the open menu drawn after one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/init_app.h"
#include "db/xinit.h"
#include "headless/components/text_field/text_field.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_window.h"
#include "loom/components/empty.h"
#include "loom/components/window/window_root.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/search_menu/search_menu_content.h"
#include "quorvel-ui/components/window/window_root.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/conversation_preview_section.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/quick_prompt_menu.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_button.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_form.h"
#include "windows/ai_chat_window/xhelper/row_write_queue.h"

namespace {

using loom::app::App;
using loom::window::Window;
using loom::geometry::px;
namespace chat = quorvel_ai_chat::windows::ai_chat_window;
namespace et = chat::xcomponents::xthread::edit_thread;
namespace qp = chat::xcomponents::conversation_input_section::xcomponents::quick_prompt_menu;

using Build = std::function<loom::element::AnyElement(Window&, App&)>;
struct Content {
  std::shared_ptr<Build> build;
  loom::element::AnyElement render(Window& w, App& app) { return *build ? (*build)(w, app) : loom::components::empty(); }
};

void settle(loom_testing::TestAppContext& cx, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    cx.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The program started over a database holding one conversation of one
// DeepSeek thread and `prompts` saved prompts, the conversation open, and
// a second window whose content the benchmark builds.
struct Program {
  testing_support::TempDir home;
  quorvel_ai_chat::app::InitOptions options;
  loom_testing::TestAppContext cx;
  quorvel_ai_chat::app::Started started;
  std::optional<loom::app::Entity<chat::AIChatWindowState>> state;
  std::shared_ptr<Build> build = std::make_shared<Build>();
  loom::entity::Entity<Content> content;
  loom::window::AnyWindowHandle handle;

  explicit Program(int prompts) {
    options.data_dir = home / "Quorvel AI Chat";
    options.config_path = home / "app_config.json";
    options.read_github_token_from_environment = false;
    {
      auto pool = quorvel_ai_chat::db::xinit(*options.data_dir).pool;
      (void)pool.run_blocking([&](xdb::sqlite::Connection& c) -> xstd::Result<void> {
        using xdb::sqlite::Sql;
        using xdb::sqlite::Statement;
        TRY(c.execute(Statement(Sql("INSERT INTO conversations (id, name) VALUES (1000000, 'Settings')"))));
        TRY(c.execute(Statement(Sql("INSERT INTO threads (id, conversation_id, provider_id, model_id) "
                                    "VALUES (1000000, 1000000, 'deep-seek', 'deepseek-reasoner')"))));
        TRY(c.execute(Statement(Sql("DELETE FROM prompts"))));
        TRY(c.execute(Statement(Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO prompts (name, content) SELECT "
                                    "'Prompt ' || i || CASE i % 4 WHEN 0 THEN ' translate' WHEN 1 THEN ' summary' "
                                    "WHEN 2 THEN ' release notes' ELSE ' review' END, 'Content ' || i FROM n"),
                                {xdb::sqlite::Value(prompts)})));
        return xstd::ok();
      });
    }
    started = cx.update([&](App& app) { return quorvel_ai_chat::app::init_app(app, options); });
    settle(cx, 200);
    state = cx.update([&](App& app) {
      std::optional<loom::app::Entity<chat::AIChatWindowState>> found;
      (void)app.update_window(started.chat_window, [&](Window& w, App& a) {
        auto root = loom::components::window_root::root_entity(w);
        found = loom::entity::Entity<chat::AIChatWindow>::from_any(root.read(a).content.entity()).read(a).state_entity;
      });
      return found;
    });
    quorvel_ai_chat::models::ConversationPreview opened;
    opened.id = 1000000;
    opened.name = xstd::SharedString("Settings");
    cx.update([&](App& app) {
      chat::xcomponents::ai_chat_sidebar::conversation_preview_section::select_conversation_preview(opened, *state, app);
    });
    while (cx.update([&](App& app) { return state->read(app).conversation_entity.read(app).id != 1000000; })) cx.run_until_parked();
    loom::window::WindowBuilder builder;
    builder.build_root_view = [this](Window& w, App& app) -> Window::Renderer {
      content = app.new_entity<Content>([&](auto&) { return Content {build}; });
      quorvel_ui::components::window::window_root::new_entity(loom::components::AnyView::from(content), w, app);
      return {};
    };
    handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
    window().simulate_resize({px(900), px(1000)});
  }
  ~Program() {
    settle(cx, 50);
    *build = nullptr;
    content = {};
    state.reset();
    started = {};
    cx.release();
  }
  loom_testing::TestPlatformWindow& window() { return *cx.platform().window(handle); }
  void show(Build b) {
    *build = std::move(b);
    cx.update([&](App& app) { app.notify(content.entity_id()); });
    frame();
  }
  void frame() {
    cx.run_until_parked();
    window().simulate_frame(true);
  }
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> named(const std::string& name) {
    std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> out;
    cx.update([&](App& app) {
      (void)app.update_window(handle, [&](Window& w, App&) {
        const auto& m = w.rendered_frame().named_bounds;
        if (auto it = m.find(name); it != m.end()) out = it->second;
      });
    });
    return out;
  }
  void click(const std::string& name) {
    auto b = *named(name);
    const float x = b.origin.x.value + b.size.width.value / 2;
    const float y = b.origin.y.value + b.size.height.value / 2;
    window().simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
    window().simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    window().simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    for (int i = 0; i < 20; ++i) {
      cx.platform().advance_clock(std::chrono::milliseconds(16));
      frame();
    }
  }
  std::uint64_t writes() {
    return cx.update([&](App& app) { return chat::xhelper::row_write_queue::row_write_counts(app).executed; });
  }
};

// One drag: the thumb pressed at the far end, 200 moves to the near end and
// back, a frame after each; the time is the slowest frame's.
void BM_SliderDragFrame(benchmark::State& state) {
  Program p(10);
  p.show([&p](Window&, App&) {
    return et::thread_settings_button(*p.state, p.started.app_state, 1000000, et::thread_settings_icon_button());
  });
  p.click(et::kThreadSettingsButtonBounds);
  const auto track = *p.named(std::string(et::kSliderBoundsPrefix) + "temperature");
  const float y = track.origin.y.value + track.size.height.value / 2;
  auto x_at = [&](float f) { return track.origin.x.value + track.size.width.value * f; };
  std::vector<double> frames;
  std::uint64_t writes = 0;
  for (auto _ : state) {
    const auto before = p.writes();
    float at = 0.995f;
    p.window().simulate_input(loom::window::MouseMoveEvent {{px(x_at(at)), px(y)}, std::nullopt, {}});
    p.window().simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x_at(at)), px(y)}, {}, 1});
    double slowest = 0;
    for (int i = 1; i <= 200; ++i) {
      at = i <= 100 ? 1.0f - static_cast<float>(i) / 100.0f : static_cast<float>(i - 100) / 100.0f;
      const auto begin = std::chrono::steady_clock::now();
      p.window().simulate_input(loom::window::MouseMoveEvent {{px(x_at(at)), px(y)}, loom::window::MouseButton::Left, {}});
      p.window().simulate_frame(true);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      frames.push_back(ms);
      slowest = std::max(slowest, ms);
      p.cx.run_until_parked();
    }
    p.window().simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x_at(at)), px(y)}, {}, 1});
    while (p.cx.update([&](App& app) { return chat::xhelper::row_write_queue::row_write_counts(app).pending != 0; })) settle(p.cx, 1);
    writes = p.writes() - before;
    state.SetIterationTime(slowest / 1000.0);
  }
  std::sort(frames.begin(), frames.end());
  state.counters["frame_ms_median"] = frames[frames.size() / 2];
  state.counters["frame_ms_p99"] = frames[frames.size() * 99 / 100];
  state.counters["writes_per_drag"] = static_cast<double>(writes);
}
BENCHMARK(BM_SliderDragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The rows of the menu for a query of the given length over 10,000 prompts.
void BM_QuickPromptRows(benchmark::State& state) {
  Program p(10000);
  const std::string typed = "release notes";
  std::optional<xstd::SharedString> query;
  if (state.range(0) > 0) query = xstd::SharedString(typed.substr(0, static_cast<std::size_t>(state.range(0))));
  auto input = p.cx.update([&](App& app) { return headless::components::text_field::new_text_input_renderer(app); });
  auto menu = p.cx.update([&](App& app) { return quorvel_ui::components::search_menu::SearchMenuContent::new_entity(app); });
  std::size_t rows = 0;
  for (auto _ : state) {
    p.cx.update([&](App& app) {
      menu.update(app, [&](quorvel_ui::components::search_menu::SearchMenuContent& s, auto&) {
        qp::fill_quick_prompt_rows(s, query, p.started.app_state.read(app).prompts, input, app);
        rows = s.menu.read(app).list->get().entries.size();
      });
    });
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_QuickPromptRows)->Arg(0)->Arg(1)->Arg(3)->Arg(7)->Arg(13)->Unit(benchmark::kMillisecond);

// A keystroke in the open menu's field to the frame that shows its rows.
void BM_QuickPromptKeystrokeFrame(benchmark::State& state) {
  Program p(10000);
  auto input = p.cx.update([&](App& app) { return headless::components::text_field::new_text_input_renderer(app); });
  p.show([&p, input](Window&, App& app) {
    auto root = quorvel_ui::components::popover::popover_root_new_select<quorvel_ui::components::search_menu::SearchMenuContent>(
        std::source_location::current(), loom::geometry::Corner::BottomLeft);
    return qp::quick_prompt_menu(std::move(root), p.started.app_state.read(app).prompts, input);
  });
  p.click(qp::kQuickPromptBounds);
  int typed = 0;
  for (auto _ : state) {
    const char c = typed % 2 == 0 ? 'e' : 0;
    const auto begin = std::chrono::steady_clock::now();
    auto& w = p.window();
    if (c) {
      w.simulate_input(loom::window::KeyDownEvent {{"e", "e", {}}, false, false});
      auto handler = w.take_input_handler();
      if (handler) {
        handler->replace_text_in_range(std::nullopt, "e");
        w.set_input_handler(std::move(handler));
      }
    } else {
      auto k = loom::keyboard::Keystroke::parse("backspace").value();
      w.simulate_input(loom::window::KeyDownEvent {k, false, false});
      w.simulate_input(loom::window::KeyUpEvent {k});
    }
    p.frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    ++typed;
  }
}
BENCHMARK(BM_QuickPromptKeystrokeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
