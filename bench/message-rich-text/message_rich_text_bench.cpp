// A chat message shown by the application's rich text in either kit, on
// the bundled fonts through the real shaper, with the Theme and the syntax
// manager in place: the first frame of a new window (every block built,
// measured and laid out once) of a message of 1,000 blocks, and of a
// 50 KB reply.
// Argument: 0 "Radicle", 1 "Shadow UI".

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench_window.h"
#include "chat_corpus.h"
#include "common/brief_run.h"
#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"
#include "reply_globals.h"

namespace {

// 1,000 top-level blocks of the kinds a reply holds, in turn: headings,
// paragraphs with inline styles and a link, quotes, lists, code blocks and
// tables.
const std::string& thousand_blocks() {
  static const std::string text = [] {
    std::string out;
    for (int i = 0; i < 1000; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 6) {
        case 0: out += "## Section " + n + "\n\n"; break;
        case 1: out += "Paragraph " + n + " with **strong**, *emphasis*, `code` and a [link](https://example.org/" + n + ").\n\n"; break;
        case 2: out += "> Quoted line " + n + " of a reply.\n\n"; break;
        case 3: out += "- item " + n + "\n- another item\n\n"; break;
        case 4: out += "```rust\nfn f" + n + "() -> u32 { " + n + " }\n```\n\n"; break;
        default: out += "| a | b |\n|---|---|\n| " + n + " | x |\n\n"; break;
      }
    }
    return out;
  }();
  return text;
}

const std::string& fifty_kilobytes() {
  static const std::string text = markdown_bench::chat_corpus(50u << 10);
  return text;
}

// The milliseconds of the first frame of `text` in a new window of the kit.
double first_frame(const std::string& text, std::uint8_t variant) {
  rich_text_bench::BenchWindow window(900, 700);
  window.cx.update([&](loom::app::App& app) {
    rich_text_bench::set_reply_globals(app, variant);
  });
  const xstd::SharedString shown {text};
  const auto started = std::chrono::steady_clock::now();
  window.draw([shown](loom::window::Window&, loom::app::App&) {
    return rich_text_bench::column(
        quorvel_ui::components::rich_text::rich_text::RichText::from_text("RichText", shown).into_element());
  });
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void run(benchmark::State& state, const std::string& text) {
  const auto variant = static_cast<std::uint8_t>(state.range(0));
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double ms = first_frame(text, variant);
    total += ms;
    state.SetIterationTime(ms / 1000.0);
    state.ResumeTiming();
  }
  state.counters["frame_ms"] = total / static_cast<double>(state.iterations());
  state.SetLabel(variant == 1 ? "Shadow UI" : "Radicle");
}

void BM_ThousandBlockMessageLaidOutOnce(benchmark::State& state) { run(state, thousand_blocks()); }
BENCHMARK(BM_ThousandBlockMessageLaidOutOnce)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

void BM_FiftyKilobyteReplyLayout(benchmark::State& state) { run(state, fifty_kilobytes()); }
BENCHMARK(BM_FiftyKilobyteReplyLayout)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(5));

}  // namespace
