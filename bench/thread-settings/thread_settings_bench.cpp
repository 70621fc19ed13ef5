// The thread controls in the whole program on the headless platform over a
// real database file and the real text system: a temperature slider of the
// settings drawer dragged across its range and back, a frame drawn after
// every move (the frame's time, and the row writes the drag issued), and
// the quick prompt menu over 10,000 saved prompts: opened to its first
// frame, its rows rebuilt for each keystroke of a query, and each
// keystroke of a typed query to the frame that shows its rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/init_app.h"
#include "common/brief_run.h"
#include "db/xinit.h"
#include "frame_times.h"
#include "headless/components/text_field/text_field.h"
#include "long_conversation.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_window.h"
#include "loom/components/empty.h"
#include "loom/components/window/window_root.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/search_menu/search_menu_content.h"
#include "quorvel-ui/components/window/window_root.h"
#include "testing/temp_dir.h"
#include "window_driving.h"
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
    // Text takes its room in the drawer and the menu; the start-up adds the bundled fonts.
    if (auto text_system = loom_linux::text::FtTextSystem::create({})) cx.platform().set_text_system(std::move(text_system).value());
    started = cx.update([&](App& app) { return quorvel_ai_chat::app::init_app(app, options).value(); });
    settle(cx, 200);
    state = thread_bench::chat_window_state(cx, started);
    thread_bench::open_conversation(cx, *state, 1000000, "Settings");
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
    return window_driving::named(cx, handle, name);
  }
  void press(const std::string& name) { window_driving::press_middle(window(), *named(name)); }
  // Lets a popover or drawer enter or leave.
  void animate() {
    for (int i = 0; i < 20; ++i) {
      cx.platform().advance_clock(std::chrono::milliseconds(16));
      frame();
    }
  }
  void click(const std::string& name) {
    press(name);
    animate();
  }
  std::size_t overlays() {
    return cx.update([&](App& app) {
      std::size_t n = 0;
      (void)app.update_window(handle, [&](Window& w, App& a) { n = loom::components::window_root::root_entity(w).read(a).overlays.size(); });
      return n;
    });
  }
  // The quick prompt button, its menu over the stored prompts filling `input`.
  void show_quick_prompt_menu(const qp::TextRenderer& input) {
    show([this, input](Window&, App& app) {
      auto root = quorvel_ui::components::popover::popover_root_new_select<quorvel_ui::components::search_menu::SearchMenuContent>(
          std::source_location::current(), loom::geometry::Corner::BottomLeft);
      return qp::quick_prompt_menu(std::move(root), started.app_state.read(app).prompts, input);
    });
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
  std::vector<frame_times::FrameTime> frames;
  std::uint64_t writes = 0;
  for (auto _ : state) {
    const auto before = p.writes();
    float at = 0.995f;
    p.window().simulate_input(loom::window::MouseMoveEvent {{px(x_at(at)), px(y)}, std::nullopt, {}});
    p.window().simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x_at(at)), px(y)}, {}, 1});
    double slowest = 0;
    for (int i = 1; i <= 200; ++i) {
      at = i <= 100 ? 1.0f - static_cast<float>(i) / 100.0f : static_cast<float>(i - 100) / 100.0f;
      const auto t = frame_times::timed([&] {
        p.window().simulate_input(loom::window::MouseMoveEvent {{px(x_at(at)), px(y)}, loom::window::MouseButton::Left, {}});
        p.window().simulate_frame(true);
      });
      frames.push_back(t);
      slowest = std::max(slowest, t.wall_ms);
      p.cx.run_until_parked();
    }
    p.window().simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x_at(at)), px(y)}, {}, 1});
    while (p.cx.update([&](App& app) { return chat::xhelper::row_write_queue::row_write_counts(app).pending != 0; })) settle(p.cx, 1);
    writes = p.writes() - before;
    state.SetIterationTime(slowest / 1000.0);
  }
  frame_times::report(state, frames);
  state.counters["writes_per_drag"] = static_cast<double>(writes);
}
BENCHMARK(BM_SliderDragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5));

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

// The button clicked to the first frame of the open menu, its 10,000 rows
// built; the menu closed again between clicks.
void BM_QuickPromptOpenFrame(benchmark::State& state) {
  Program p(10000);
  auto input = p.cx.update([&](App& app) { return headless::components::text_field::new_text_input_renderer(app); });
  p.show_quick_prompt_menu(input);
  std::vector<frame_times::FrameTime> times;
  std::size_t opened = 0;
  for (auto _ : state) {
    const auto t = frame_times::timed([&] {
      p.press(qp::kQuickPromptBounds);
      p.frame();
    });
    times.push_back(t);
    state.SetIterationTime(t.wall_ms / 1000.0);
    if (p.overlays() == 1) ++opened;
    p.window().simulate_key_press("escape");
    p.animate();
  }
  state.counters["opened"] = static_cast<double>(opened);
  frame_times::report(state, times);
}
BENCHMARK(BM_QuickPromptOpenFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(20));

// Each keystroke of "release notes" typed into the open menu's field, then
// each backspace taking it back, to the frame that shows its rows.
void BM_QuickPromptKeystrokeFrame(benchmark::State& state) {
  Program p(10000);
  auto input = p.cx.update([&](App& app) { return headless::components::text_field::new_text_input_renderer(app); });
  p.show_quick_prompt_menu(input);
  p.click(qp::kQuickPromptBounds);
  const std::string typed = "release notes";
  std::vector<frame_times::FrameTime> times;
  std::size_t stroke = 0;
  for (auto _ : state) {
    const std::size_t at = stroke++ % (2 * typed.size());
    const auto t = frame_times::timed([&] {
      if (at < typed.size()) {
        p.window().simulate_typing(std::string_view(&typed[at], 1));
      } else {
        p.window().simulate_key_press("backspace");
      }
      p.frame();
    });
    times.push_back(t);
    state.SetIterationTime(t.wall_ms / 1000.0);
  }
  state.counters["open"] = static_cast<double>(p.overlays());
  frame_times::report(state, times);
}
BENCHMARK(BM_QuickPromptKeystrokeFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(78));

}  // namespace
