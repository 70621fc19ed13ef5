// The open conversation's input band while typing, with the thread of
// 1,000 stored messages of the threads benchmark shown above it: one
// keystroke (a character typed, then the next one taken back, so the text
// keeps its length) to the frame that shows it, as the program draws it,
// with one line of text in the message box and with five. The counters give the frames' 50th and
// 99th percentiles in milliseconds, wall and main-thread CPU.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/brief_run.h"
#include "long_conversation.h"

namespace {

using frame_times::FrameTime;
using thread_bench::LongConversation;
using loom::app::App;

std::uint32_t rows(LongConversation& p) {
  return p.cx.update([&](App& app) { return p.state->read(app).message_text_area_rows; });
}

// range(0): the lines of text in the box before the keystrokes.
void BM_KeystrokeFrameInBand(benchmark::State& state) {
  LongConversation p(1000);
  // Past the band's entrance.
  for (int i = 0; i < 60; ++i) {
    p.cx.advance_clock(std::chrono::milliseconds(16));
    (void)p.frame();
  }
  p.click("message_text_area");
  for (int line = 0; line < state.range(0); ++line) {
    if (line > 0) p.window().simulate_key_press("shift-enter");
    p.window().simulate_typing("a line of the message being written");
  }
  p.cx.run_until_parked();
  (void)p.frame();
  (void)p.frame();
  std::vector<FrameTime> times;
  int stroke = 0;
  for (auto _ : state) {
    const FrameTime t = p.timed_draws(std::chrono::milliseconds(16), [&] {
      if (stroke++ % 2 == 0) {
        p.window().simulate_typing("x");
      } else {
        p.window().simulate_key_press("backspace");
      }
      p.cx.run_until_parked();
    });
    times.push_back(t);
    state.SetIterationTime(t.wall_ms / 1000.0);
  }
  state.counters["rows"] = static_cast<double>(rows(p));
  frame_times::report(state, times);
}
BENCHMARK(BM_KeystrokeFrameInBand)
    ->Arg(1)
    ->Arg(5)
    ->ArgName("lines")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(400));

}  // namespace
