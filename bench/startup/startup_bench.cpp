// init_app to the open chat window on the headless platform, with a new
// data folder (the database created and migrated) and with an existing one
// (the migrations find everything applied). The runtime work the opening
// starts (onboarding, readers) is let finish outside the timed part.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/init_app.h"
#include "common/brief_run.h"
#include "headless/components/code_block/highlight.h"
#include "loom-testing/test_app_context.h"
#include "rope/rope.h"
#include "syntax/syntax_manager.h"
#include "syntax/xinit.h"
#include "testing/temp_dir.h"

namespace {

quorvel_ai_chat::app::InitOptions options_in(const std::filesystem::path& home) {
  quorvel_ai_chat::app::InitOptions options;
  options.data_dir = home / "Quorvel AI Chat";
  options.config_path = home / "app_config.json";
  options.read_github_token_from_environment = false;
  return options;
}

// One start; the clock runs from init_app's call to its return (the window open).
void one_start(benchmark::State* state, const std::filesystem::path& home) {
  loom_testing::TestAppContext cx;
  auto begin = std::chrono::steady_clock::now();
  auto started = cx.update([&](loom::app::App& app) { return quorvel_ai_chat::app::init_app(app, options_in(home)).value(); });
  auto elapsed = std::chrono::steady_clock::now() - begin;
  if (state) state->SetIterationTime(std::chrono::duration<double>(elapsed).count());
  // NOTE: the opening's runtime work ends before the platform goes.
  for (int i = 0; i < 150; ++i) {
    cx.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  started = {};
  cx.release();
}

void BM_InitAppNewDatabase(benchmark::State& state) {
  for (auto _ : state) {
    testing_support::TempDir home;
    one_start(&state, home.path());
  }
}
BENCHMARK(BM_InitAppNewDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5));

void BM_InitAppExistingDatabase(benchmark::State& state) {
  testing_support::TempDir home;
  one_start(nullptr, home.path());
  for (auto _ : state) one_start(&state, home.path());
}
BENCHMARK(BM_InitAppExistingDatabase)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

// The code-highlighting set-up alone (init step 10): the fonts registered
// and the manager installed; no query is compiled yet.
void BM_SyntaxSetUp(benchmark::State& state) {
  for (auto _ : state) {
    loom_testing::TestAppContext cx;
    auto begin = std::chrono::steady_clock::now();
    auto done = cx.update([&](loom::app::App& app) { return syntax::init(app, syntax::default_light_syntax_theme()); });
    auto elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    if (!done) state.SkipWithError("syntax set-up failed");
    cx.release();
  }
}
BENCHMARK(BM_SyntaxSetUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5));

// The first highlight of one kind on a fresh manager: its configuration is
// built on this call (injection queries included), then a short snippet is
// parsed and its spans collected.
struct Snippet {
  syntax::SyntaxKind kind;
  std::string_view text;
};
constexpr std::array<Snippet, 4> kSnippets {{
    {syntax::SyntaxKind::Rust, "fn main() {\n    let x = vec![1, 2, 3];\n    println!(\"{:?}\", x);\n}\n"},
    {syntax::SyntaxKind::Python, "def f(x):\n    return [i * 2 for i in range(x)]\n"},
    {syntax::SyntaxKind::JavaScript, "/** @param {number} a */\nconst f = (a) => `v=${a}`;\n"},
    {syntax::SyntaxKind::Markdown, "# Title\n\nSome *text* and `code`.\n"},
}};

void BM_FirstHighlight(benchmark::State& state) {
  const Snippet& snippet = kSnippets[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(syntax::variant_name(snippet.kind)));
  std::size_t spans = 0;
  for (auto _ : state) {
    const auto manager = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
    auto begin = std::chrono::steady_clock::now();
    const syntax::HighlightConfiguration* config = manager.configuration(snippet.kind);
    if (!config) {
      state.SkipWithError("kind did not build");
      break;
    }
    const rope::Rope code(snippet.text);
    const syntax::RopeSlice slice {&code, 0, code.size()};
    auto tree = headless::components::code_block::parse_host(config->grammar, slice, nullptr);
    spans += headless::components::code_block::collect_highlight_spans(manager, *config, slice, *tree, {0, code.size()})
                 .size();
    auto elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
  }
  benchmark::DoNotOptimize(spans);
}
BENCHMARK(BM_FirstHighlight)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

}  // namespace
