// Parsing 10 MB of chat replies: this parser (pulling events, and collecting
// them) side by side with md4c in the same run. Throughput is the source
// bytes per second.

#include <benchmark/benchmark.h>
#include <md4c.h>

#include "chat_corpus.h"
#include "markdown/parser.h"

namespace {

// The text is generated on the first call and then shared by all the benchmarks. Each of them
// calls this before its loop, so generation is not timed.
const std::string& corpus() {
  static const std::string text = markdown_bench::chat_corpus(10u << 20);
  return text;
}

void BM_MarkdownPull(benchmark::State& state) {
  const std::string& text = corpus();
  markdown::Options options = markdown::Options::rich_text();
  for (auto _ : state) {
    // A parser is used up once next returns false, so every iteration needs a new one, and its
    // construction is timed.
    markdown::Parser parser(text, options);
    markdown::Event event;
    std::size_t count = 0;
    while (parser.next(event)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MarkdownPull)->Unit(benchmark::kMillisecond);

void BM_MarkdownCollect(benchmark::State& state) {
  const std::string& text = corpus();
  markdown::Options options = markdown::Options::rich_text();
  for (auto _ : state) {
    // The collected events are destroyed within the iteration, so releasing them is timed along
    // with building them.
    markdown::Events events = markdown::parse(text, options);
    benchmark::DoNotOptimize(events.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MarkdownCollect)->Unit(benchmark::kMillisecond);

void BM_MarkdownPullGfm(benchmark::State& state) {
  const std::string& text = corpus();
  markdown::Options options = markdown::Options::gfm();
  // Math is switched on to match the MD_FLAG_LATEXMATHSPANS flag that the md4c benchmark sets.
  options.math = true;
  for (auto _ : state) {
    markdown::Parser parser(text, options);
    markdown::Event event;
    std::size_t count = 0;
    while (parser.next(event)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MarkdownPullGfm)->Unit(benchmark::kMillisecond);

// The comma expression counts the callback and then returns 0; md4c stops parsing on any other
// value.
int count_block(MD_BLOCKTYPE, void*, void* user) { return ++*static_cast<std::size_t*>(user), 0; }
int count_span(MD_SPANTYPE, void*, void* user) { return ++*static_cast<std::size_t*>(user), 0; }
int count_text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void* user) { return ++*static_cast<std::size_t*>(user), 0; }

void BM_Md4c(benchmark::State& state) {
  const std::string& text = corpus();
  MD_PARSER parser {};
  parser.abi_version = 0;
  parser.flags = MD_DIALECT_GITHUB | MD_FLAG_LATEXMATHSPANS;
  parser.enter_block = count_block;
  // Entering and leaving count separately. A document with one plain paragraph "hi" gives five
  // calls: document and paragraph entered, one text, and both left.
  parser.leave_block = count_block;
  parser.enter_span = count_span;
  parser.leave_span = count_span;
  parser.text = count_text;
  for (auto _ : state) {
    std::size_t count = 0;
    // The address of count comes back to every callback as its user pointer.
    md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &count);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Md4c)->Unit(benchmark::kMillisecond);

}  // namespace
