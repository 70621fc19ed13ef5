// Converting a long reply to rich text markup: whole, and as it streams in.
// Targets: a 400 KB reply (about 100k tokens) under 15 ms; per appended
// token well within a frame (8 ms with its layout).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "chat_corpus.h"
#include "common/brief_run.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"
#include "testing/token_ends.h"

namespace {

namespace rt = headless::components::rich_text::rich_text;

const std::string& reply() {
  static const std::string text = markdown_bench::chat_corpus(brief_run::amount<std::size_t>(400u << 10, 16u << 10));
  return text;
}

void BM_ConvertWholeReply(benchmark::State& state) {
  const std::string& text = reply();
  for (auto _ : state) benchmark::DoNotOptimize(rt::markdown::markdown_to_markup(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConvertWholeReply)->Unit(benchmark::kMillisecond);

// The reply as it streams: converted again after each of 500 appended pieces.
void BM_ConvertStreamedReply(benchmark::State& state) {
  const std::string& text = reply();
  constexpr std::size_t kSteps = 500;
  for (auto _ : state) {
    for (std::size_t step = 1; step <= kSteps; ++step)
      benchmark::DoNotOptimize(rt::markdown::markdown_to_markup(std::string_view(text).substr(0, text.size() * step / kSteps)));
  }
}
BENCHMARK(BM_ConvertStreamedReply)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(1));

// Where the reply's tokens end: a word with the blanks before it, or one
// other character, as a model's tokens come (about 4 bytes each).
const std::vector<std::size_t>& token_ends() {
  static const std::vector<std::size_t> ends = testing_support::token_ends(reply());
  return ends;
}

// Seconds per token in the report.
void per_token(benchmark::State& state, std::size_t tokens) {
  state.counters["per_token"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr std::size_t kLastTokens = 500;

// The last 500 tokens of the reply, each converted whole: what every token
// costs once the reply is long.
void BM_TokenWholeConversion(benchmark::State& state) {
  const std::string_view text = reply();
  const auto& ends = token_ends();
  for (auto _ : state) {
    for (std::size_t i = ends.size() - kLastTokens; i < ends.size(); ++i)
      benchmark::DoNotOptimize(rt::markdown::markdown_to_markup(text.substr(0, ends[i])));
  }
  per_token(state, kLastTokens);
}
BENCHMARK(BM_TokenWholeConversion)->Unit(benchmark::kMillisecond);

// The same tokens through update_markup; `take_over` hands the previous
// items over instead of copying them (the rich text element copies: its
// markup is shared with the layout and the renderer).
void token_updates(benchmark::State& state, bool take_over) {
  const std::string_view text = reply();
  const auto& ends = token_ends();
  const std::size_t first = ends.size() - kLastTokens;
  for (auto _ : state) {
    state.PauseTiming();
    std::string_view previous = text.substr(0, ends[first - 1]);
    auto markup = rt::markdown::update_markup({}, {}, {}, previous);
    state.ResumeTiming();
    for (std::size_t i = first; i < ends.size(); ++i) {
      const std::string_view now = text.substr(0, ends[i]);
      markup = take_over ? rt::markdown::update_markup(previous, std::move(markup.items), std::move(markup.resume), now)
                         : rt::markdown::update_markup(previous, markup.items, markup.resume, now);
      previous = now;
    }
    benchmark::DoNotOptimize(markup);
  }
  per_token(state, kLastTokens);
}
void BM_TokenUpdateCopyingItems(benchmark::State& state) { token_updates(state, false); }
void BM_TokenUpdateTakingItemsOver(benchmark::State& state) { token_updates(state, true); }
BENCHMARK(BM_TokenUpdateCopyingItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenUpdateTakingItemsOver)->Unit(benchmark::kMillisecond);

// The same tokens as the rich text element converts them: through its
// markup history, the last markup still shared while the next is made.
void BM_TokenHistoryUpdate(benchmark::State& state) {
  const std::string& text = reply();
  const auto& ends = token_ends();
  const std::size_t first = ends.size() - kLastTokens;
  std::size_t copies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rt::markdown::MarkupHistory history;
    rt::RichTextMarkups shown = history.update(xstd::SharedString(text.substr(0, ends[first - 2])));
    shown = history.update(xstd::SharedString(text.substr(0, ends[first - 1])));
    copies = 0;
    for (std::size_t i = first; i < ends.size(); ++i) {
      // Made just before, as a reply's text is when its token arrives.
      xstd::SharedString source(text.substr(0, ends[i]));
      state.ResumeTiming();
      shown = history.update(source);
      state.PauseTiming();
      copies += history.copied();
    }
    state.ResumeTiming();
  }
  per_token(state, kLastTokens);
  state.counters["copies"] = static_cast<double>(copies);
}
BENCHMARK(BM_TokenHistoryUpdate)->Unit(benchmark::kMillisecond);

// The whole reply streamed token by token from nothing through the markup
// history. Also counts the tokens that had to be converted whole, and the
// slowest token (the last block then a long list, table or code block).
void BM_StreamWholeReplyByTokens(benchmark::State& state) {
  const std::string& text = reply();
  const auto& ends = token_ends();
  std::size_t whole = 0;
  double slowest = 0;
  for (auto _ : state) {
    rt::markdown::MarkupHistory history;
    rt::RichTextMarkups shown;
    whole = 0;
    for (std::size_t end : ends) {
      state.PauseTiming();
      xstd::SharedString source(text.substr(0, end));
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      shown = history.update(source);
      slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (history.reused_items() == 0) ++whole;
    }
  }
  per_token(state, ends.size());
  state.counters["tokens"] = static_cast<double>(ends.size());
  state.counters["converted_whole"] = static_cast<double>(whole);
  state.counters["slowest_token_us"] = slowest * 1e6;
}
BENCHMARK(BM_StreamWholeReplyByTokens)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(1));

}  // namespace
