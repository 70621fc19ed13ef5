// Converting a long reply to rich text markup: whole, and as it streams in.
// Targets: a 400 KB reply (about 100k tokens) under 15 ms.

#include <benchmark/benchmark.h>

#include <string>

#include "chat_corpus.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"

namespace {

namespace rt = headless::components::rich_text::rich_text;

const std::string& reply() {
  static const std::string text = markdown_bench::chat_corpus(400u << 10);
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
BENCHMARK(BM_ConvertStreamedReply)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
