// A 400 KB reply (about 100k tokens) shown by the "Radicle" rich text on
// the bundled fonts through the real shaper, with the Theme, the syntax
// manager and the math typesetting in place: the first frame of a new window, and the frame after
// one more token is appended to a reply already shown.
// Target: the redraw after one appended token under 8 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "chat_corpus.h"
#include "common/brief_run.h"
#include "radicle/components/rich_text/rich_text.h"
#include "bench_window.h"
#include "reply_globals.h"

namespace {

const std::string& reply() {
  static const std::string text = markdown_bench::chat_corpus(400u << 10);
  return text;
}

// The bench window with what the program sets up for a reply.
struct KitBenchWindow {
  rich_text_bench::BenchWindow window;
  KitBenchWindow() {
    window.cx.update([](loom::app::App& app) { rich_text_bench::set_reply_globals(app, 0); });
  }
  // Draws the reply `text`; the milliseconds the frame took.
  double draw(xstd::SharedString text) {
    const auto started = std::chrono::steady_clock::now();
    window.draw([text](loom::window::Window&, loom::app::App&) {
      return rich_text_bench::column(
          radicle::components::rich_text::RichText(loom::element::ElementId::name("reply"), text).into_element());
    });
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }
};

void BM_RadicleReplyFirstFrame(benchmark::State& state) {
  const xstd::SharedString text {reply()};
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<KitBenchWindow>();
    state.ResumeTiming();
    const double ms = window->draw(text);
    state.PauseTiming();
    total += ms;
    window.reset();
    state.ResumeTiming();
  }
  state.counters["frame_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RadicleReplyFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5));

// Each iteration appends one token (a word and its space) and draws.
void BM_RadicleReplyRedrawAfterOneToken(benchmark::State& state) {
  KitBenchWindow window;
  std::string text = reply();
  window.draw(xstd::SharedString {text});
  double slowest = 0;
  for (auto _ : state) {
    text += " token";
    const double ms = window.draw(xstd::SharedString {text});
    slowest = std::max(slowest, ms);
  }
  state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_RadicleReplyRedrawAfterOneToken)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(50));

// The same frame with nothing changed.
void BM_RadicleReplyRedrawUnchanged(benchmark::State& state) {
  KitBenchWindow window;
  const xstd::SharedString text {reply()};
  window.draw(text);
  for (auto _ : state) window.draw(text);
}
BENCHMARK(BM_RadicleReplyRedrawUnchanged)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(20));

}  // namespace
