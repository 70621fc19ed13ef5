// The settings window: one search keystroke of the Prompts tab over a
// library of 10,000 prompts (the grid's rows rebuilt from the list, as
// each edit of the field does), and opening the window from the title
// bar's click to its first frame, in the whole program on the headless
// platform with the real text system.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/init_app.h"
#include "common/brief_run.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_window.h"
#include "testing/pinned_fonts.h"
#include "testing/temp_dir.h"
#include "windows/settings_window/settings_window.h"
#include "windows/settings_window/xcomponents/prompts_section/prompt_store.h"

namespace {

using quorvel_ai_chat::models::prompt::Prompt;
namespace prompts_section = quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section;

void settle(loom_testing::TestAppContext& cx, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    cx.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void BM_PromptSearchKeystroke(benchmark::State& state) {
  const char* words[] = {"English", "teacher", "Travel", "guide", "Linux", "terminal", "Poet", "Chef", "Lawyer", "Tutor"};
  loom_testing::TestAppContext cx;
  auto list = cx.update([&](loom::app::App& app) {
    loom::app::EntityList<Prompt> prompts;
    for (std::size_t i = 0; i < 10000; ++i) {
      std::string name = std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i);
      prompts.push_back(app.new_entity<Prompt>([&](auto&) {
        return Prompt {static_cast<std::int64_t>(i + 1), xstd::SharedString(name),
                       xstd::SharedString("Act as " + name + ".\nAnswer every question in that role.")};
      }));
    }
    return app.new_entity<loom::app::EntityList<Prompt>>([&](auto&) { return std::move(prompts); });
  });
  const std::string typed = "english teacher";
  std::optional<xstd::SharedString> search;
  if (state.range(0) > 0) search = xstd::SharedString(typed.substr(0, static_cast<std::size_t>(state.range(0))));
  std::size_t kept = 0;
  for (auto _ : state) {
    cx.update([&](loom::app::App& app) {
      auto rows = prompts_section::prompt_rows(app, list, search);
      kept = rows.size();
      benchmark::DoNotOptimize(rows.data());
    });
  }
  state.counters["kept"] = static_cast<double>(kept);
  // Every handle goes before the application, which checks for leaks.
  list = {};
  cx.release();
}
BENCHMARK(BM_PromptSearchKeystroke)->Arg(0)->Arg(1)->Arg(3)->Arg(7)->Arg(15)->Unit(benchmark::kMillisecond);

// SettingsWindow::open to the first frame the new window draws.
void BM_OpenSettingsWindowToFirstFrame(benchmark::State& state) {
  testing_support::TempDir home;
  testing_support::PinnedFonts fonts {QUORVEL_SOURCE_DIR};
  quorvel_ai_chat::app::InitOptions options;
  options.data_dir = home / "Quorvel AI Chat";
  options.config_path = home / "app_config.json";
  options.read_github_token_from_environment = false;
  loom_testing::TestAppContext cx;
  auto text = loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});
  if (text) cx.platform().set_text_system(std::move(text).value());
  auto started = cx.update([&](loom::app::App& app) { return quorvel_ai_chat::app::init_app(app, options).value(); });
  settle(cx, 200);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    cx.update([&](loom::app::App& app) { quorvel_ai_chat::windows::settings_window::SettingsWindow::open(started.app_state, app); });
    auto handle = cx.update([&](loom::app::App& app) { return started.app_state.read(app).settings_window; });
    cx.platform().window(*handle)->simulate_frame(true);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    cx.platform().window(*handle)->simulate_close();
    settle(cx, 5);
  }
  settle(cx, 50);
  started = {};
  cx.release();
}
BENCHMARK(BM_OpenSettingsWindowToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(20));

}  // namespace
