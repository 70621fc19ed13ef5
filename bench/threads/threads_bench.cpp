// The message column of a thread in the chat window: a thread of 1,000
// stored messages (short and long, code blocks, tables, formulas) scrolled
// from its end to its top and back, and a reply streaming into it at 100
// events a second.
// A frame is what the program draws for one wheel step or one streamed
// event (it draws a window as soon as something in it changed), built,
// laid out and painted; the counters give the frame times' 50th and 99th
// percentiles in milliseconds, wall and main-thread CPU, and the draws
// each timed step made.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/brief_run.h"
#include "long_conversation.h"
#include "models/message/apply_response.h"

namespace {

using frame_times::FrameTime;
using thread_bench::LongConversation;
using loom::app::App;

// From the end to the top and back, 200 px a frame.
void BM_ScrollThousandMessages(benchmark::State& state) {
  LongConversation p(1000);
  std::vector<FrameTime> times;
  float direction = 200;
  int frames_this_way = 0;
  for (auto _ : state) {
    const FrameTime t = p.timed_draws(std::chrono::microseconds(16667), [&] { p.scroll(direction); });
    times.push_back(t);
    state.SetIterationTime(t.wall_ms / 1000.0);
    // About 150 px a message: the whole thread in some 800 frames.
    if (++frames_this_way == 800) {
      direction = -direction;
      frames_this_way = 0;
    }
  }
  frame_times::report(state, times);
}
BENCHMARK(BM_ScrollThousandMessages)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(1600));

// Streamed event n: a few words, now and then a code block's lines or an
// inline formula; the reply reaches some 100 KB.
std::string streamed_piece(int n) {
  if (n % 40 == 10) return "\n\n```python\nfor i in range(10):\n";
  if (n % 40 > 10 && n % 40 < 20) return "    print(i, " + std::to_string(n) + ")\n";
  if (n % 40 == 20) return "```\n\n";
  if (n % 40 == 30) return " so $\\sum_{k=1}^{" + std::to_string(n) + "} k^2$ grows";
  return " word" + std::to_string(n) + " more words";
}

// One event every 10 ms, each drawn as it arrives.
void BM_StreamReplyIntoThousandMessages(benchmark::State& state) {
  LongConversation p(1000);
  auto reply = p.last_message();
  xstd::GrowingText growth;
  std::vector<FrameTime> times;
  int event = 0;
  for (auto _ : state) {
    const xstd::SharedString piece(streamed_piece(event++));
    const FrameTime t = p.timed_draws(std::chrono::milliseconds(10), [&] {
      p.cx.update([&](App& app) {
        reply.update(app, [&](quorvel_ai_chat::models::message::Message& m, auto& cx) {
          quorvel_ai_chat::models::message::append_message_text(m, piece, growth);
          cx.notify();
        });
      });
    });
    times.push_back(t);
    state.SetIterationTime(t.wall_ms / 1000.0);
  }
  state.counters["events"] = static_cast<double>(event);
  frame_times::report(state, times);
}
BENCHMARK(BM_StreamReplyIntoThousandMessages)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(4000));

}  // namespace
