// The tree under a chat thread's list at a million rows: seeking a scroll
// position by height, and the splice at the end that a streamed reply does
// every frame.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "sum-tree/sum_tree.h"

namespace {

struct Summary {
  std::size_t count { 0 };
  float height { 0 };
  Summary& operator+=(const Summary& o) {
    count += o.count;
    height += o.height;
    return *this;
  }
};

struct Row {
  float height { 0 };
  Summary summary() const { return {1, height}; }
};

using Tree = sum_tree::SumTree<Row>;

Tree million_rows() {
  std::mt19937 rng(1);
  std::vector<Row> rows(1'000'000);
  for (Row& r : rows) r.height = static_cast<float>(20 + rng() % 400);
  return Tree::from_items(std::move(rows));
}

void BM_Build(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(million_rows());
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

void BM_SeekByHeight(benchmark::State& state) {
  Tree tree = million_rows();
  float total = tree.summary().height;
  std::mt19937 rng(2);
  for (auto _ : state) {
    float target = total * static_cast<float>(rng() % 1000) / 1000.0f;
    benchmark::DoNotOptimize(tree.find_first([&](const Summary& s) { return s.height > target; }));
  }
}
BENCHMARK(BM_SeekByHeight);

void BM_SpliceLastRow(benchmark::State& state) {
  Tree tree = million_rows();
  std::size_t last = tree.size() - 1;
  float h = 20;
  for (auto _ : state) {
    tree = tree.splice(last, last + 1, {Row {h}});
    h += 1;
  }
}
BENCHMARK(BM_SpliceLastRow);

void BM_AppendRow(benchmark::State& state) {
  Tree tree = million_rows();
  for (auto _ : state) tree = tree.push_back(Row {30});
}
BENCHMARK(BM_AppendRow);

}  // namespace
