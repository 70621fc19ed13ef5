// Four tree shapes of 10,001 nodes with random styles, laid out in
// max-content space: flex trees of fan-out 10 (Fanout10), one flex row of
// 10,000 items (Wide), a binary flex tree 13 levels deep (Deep), and a grid
// of 100 columns and 100 rows (Grid). Leaves are boxes of random size or
// text of random length.
//
// Build: a fresh tree is made and filled (the first touch of its memory
// included). Compute: the first layout of a tree cleared and built again
// (empty caches), as a window does every frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "layout/tree.h"
#include "text_measure.h"

namespace {

using namespace layout;

// Draws a random plan for a tree, then times two steps apart: making the nodes and laying them
// out. make_plan fixes styles, child lists and texts before the timed loops start; build replays
// them into a LayoutTree, and compute lays that out, finding the words of a text by the slot index
// of its NodeId. A plan numbers a parent below its children, so walking the indices downwards
// meets the children first.
constexpr uint32_t kNodes = 10001;

enum class Shape { Fanout10, Wide, Deep, Grid };

using Words = layout_bench::Text;

class Random {
 public:
  explicit Random(uint32_t seed) : m_engine(seed) {}
  // Both ends of the distribution are inclusive, hence n - 1; n must be at least 1 or the range is
  // invalid.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
  bool chance(int percent) { return below(100) < percent; }
  // Whole numbers with both ends included: length(0, 8) gives one of nine values.
  float length(int lo, int hi) { return static_cast<float>(lo + below(hi - lo + 1)); }

 private:
  std::mt19937 m_engine;
};

template <class T>
T pick(Random& r, std::initializer_list<T> values) {
  return values.begin()[r.below(static_cast<int>(values.size()))];
}

Style container_style(Random& r) {
  Style s;
  s.display = Display::Flex;
  // The repeated entries are weights: Row and Column come up two times in five each, RowReverse
  // once.
  s.flex_direction = pick(r, { FlexDirection::Row, FlexDirection::Column, FlexDirection::Row,
                               FlexDirection::Column, FlexDirection::RowReverse });
  if (r.chance(15)) s.flex_wrap = FlexWrap::Wrap;
  if (r.chance(40)) s.padding = Rect<LengthPercentage>::all(LengthPercentage::length(r.length(0, 8)));
  if (r.chance(40)) s.gap = { LengthPercentage::length(r.length(0, 6)), LengthPercentage::length(r.length(0, 6)) };
  if (r.chance(40)) {
    s.align_items = pick(r, { AlignItems::FlexStart, AlignItems::Center, AlignItems::Stretch, AlignItems::Baseline });
  }
  if (r.chance(30)) {
    s.justify_content = pick(r, { AlignContent::FlexStart, AlignContent::Center, AlignContent::SpaceBetween });
  }
  if (r.chance(30)) s.flex_grow = 1;
  if (r.chance(10)) s.size.width = Dimension::length(r.length(100, 400));
  return s;
}

Style leaf_style(Random& r) {
  Style s;
  if (r.chance(50)) {
    s.size = { Dimension::length(r.length(4, 80)), Dimension::length(r.length(4, 40)) };
  } else if (r.chance(20)) {
    // Reached by the half without a fixed size, so about 10% of leaves get a percentage width and
    // 40% keep the default size.
    s.size.width = Dimension::percent(0.5f);
  }
  if (r.chance(30)) s.flex_grow = r.length(0, 2);
  if (r.chance(20)) s.flex_shrink = 0;
  if (r.chance(20)) s.flex_basis = Dimension::length(r.length(0, 60));
  if (r.chance(30)) s.margin = Rect<Dimension>::all(Dimension::length(r.length(0, 4)));
  if (r.chance(15)) s.min_size.width = Dimension::length(r.length(0, 30));
  // The ranges meet at 30, so a maximum never falls below the minimum drawn above.
  if (r.chance(10)) s.max_size.width = Dimension::length(r.length(30, 120));
  return s;
}

// Children of node i in the shape, by index; node 0 is the root.
std::vector<std::vector<uint32_t>> children_of(Shape shape) {
  std::vector<std::vector<uint32_t>> kids(kNodes);
  // Wide and Grid keep parent 0. In Fanout10 node 2 gets children 21 to 30, as (21 - 1) / 10 and
  // (30 - 1) / 10 are both 2; in Deep it gets 5 and 6.
  for (uint32_t i = 1; i < kNodes; ++i) {
    uint32_t parent = 0;
    if (shape == Shape::Fanout10) parent = (i - 1) / 10;
    if (shape == Shape::Deep) parent = (i - 1) / 2;
    kids[parent].push_back(i);
  }
  return kids;
}

Style grid_style(Random& r) {
  Style s;
  s.display = Display::Grid;
  s.gap = { LengthPercentage::length(2), LengthPercentage::length(2) };
  for (int c = 0; c < 100; ++c) {
    // The whole list is evaluated before pick chooses, so a column uses up two random lengths
    // whichever track it ends up with.
    TrackSizing t = pick(r, { TrackSizing {}, TrackSizing { MinTrackSizing::length(LengthPercentage::length(0)),
                                                            MaxTrackSizing::fr(1) },
                              TrackSizing { MinTrackSizing::length(LengthPercentage::length(r.length(10, 60))),
                                            MaxTrackSizing::length(LengthPercentage::length(r.length(60, 90))) },
                              TrackSizing { MinTrackSizing::min_content(), MaxTrackSizing::max_content() } });
    s.grid_template_columns.push_back({ 1, t });
  }
  return s;
}

// What to build, made once per shape so that building times the tree only.
struct Plan {
  struct Node {
    Style style;
    std::vector<uint32_t> children;
    std::optional<Words> words;
  };
  std::vector<Node> nodes;
};

Plan make_plan(Shape shape) {
  // The seed depends on the shape alone, so BM_Build and BM_Compute work on the same plan. Adding,
  // removing or reordering draws changes what is measured and breaks comparison with earlier
  // results.
  Random r(20261215u + static_cast<uint32_t>(shape));
  Plan plan;
  plan.nodes.resize(kNodes);
  std::vector<std::vector<uint32_t>> kids = children_of(shape);
  // The test comes before the decrement, so the unsigned index runs from 10,000 down to 0 and
  // stops without wrapping into the body.
  for (uint32_t i = kNodes; i-- > 0;) {
    Plan::Node& n = plan.nodes[i];
    n.children = std::move(kids[i]);
    if (!n.children.empty()) {
      n.style = shape == Shape::Grid ? grid_style(r) : container_style(r);
    } else if (r.chance(40)) {
      n.style = leaf_style(r);
      // Drops any size leaf_style drew, so that the text is what gives the leaf its content size;
      // the other drawn limits stay.
      n.style.size = {};
      // From 1 to 30 words. measure_text clamps to the range 1 to words and divides by the word
      // width, so neither may be zero.
      n.words = Words { 1 + r.below(30), 7.0f, 16.0f };
    } else {
      n.style = leaf_style(r);
    }
  }
  return plan;
}

struct ShapeTree {
  // Optional so that BM_Build can destroy the old tree and make the new one at separate moments.
  std::optional<LayoutTree> tree;
  NodeId root;
  // By slot index.
  std::vector<Words> words;
};

// Builds the plan bottom-up into the tree, which must be empty.
void build(ShapeTree& t, const Plan& plan) {
  LayoutTree& tree = *t.tree;
  // Resets entries left by the previous build. Slot indices must stay below kNodes, which is why
  // the tree has to start empty.
  t.words.assign(kNodes, Words { 1, 0.0f, 0.0f });
  std::vector<NodeId> ids(kNodes);
  std::vector<NodeId> list;
  for (uint32_t i = kNodes; i-- > 0;) {
    const Plan::Node& n = plan.nodes[i];
    if (!n.children.empty()) {
      list.clear();
      // The ids are already set, because children have higher indices than their parent and were
      // made earlier in this loop.
      for (uint32_t k : n.children) list.push_back(ids[k]);
      ids[i] = tree.new_with_children(n.style, list).value();
    } else if (n.words) {
      ids[i] = tree.new_measured_leaf(n.style).value();
      // Keyed by the tree's slot, not by the plan's index i, since the measure callback receives
      // only a NodeId.
      t.words[ids[i].index] = *n.words;
    } else {
      ids[i] = tree.new_leaf(n.style).value();
    }
  }
  t.root = ids[0];
}

void compute(ShapeTree& t) {
  t.tree
      ->compute_layout(t.root, { AvailableSpace::max_content(), AvailableSpace::max_content() },
                       [&](NodeId id, const MeasureInput& in) { return layout_bench::measure_text(t.words[id.index], in); })
      .value();
}

void BM_Build(benchmark::State& state, Shape shape) {
  const Plan plan = make_plan(shape);
  ShapeTree t;
  for (auto _ : state) {
    state.PauseTiming();
    // Frees the last iteration's tree while the clock is stopped; otherwise emplace would destroy
    // it inside the timed part.
    t.tree.reset();
    state.ResumeTiming();
    t.tree.emplace();
    build(t, plan);
  }
  state.counters["nodes"] = static_cast<double>(t.tree->node_count());
}

void BM_Compute(benchmark::State& state, Shape shape) {
  const Plan plan = make_plan(shape);
  ShapeTree t;
  t.tree.emplace();
  for (auto _ : state) {
    state.PauseTiming();
    t.tree->clear();
    build(t, plan);
    // Taken after the rebuild, so that the differences below count this one layout.
    uint64_t calls = t.tree->measure_calls();
    uint64_t computations = t.tree->node_computations();
    state.ResumeTiming();
    compute(t);
    // Assigned rather than summed: the report shows the last iteration's count, not a total.
    state.counters["measure_calls"] = static_cast<double>(t.tree->measure_calls() - calls);
    state.counters["computations"] = static_cast<double>(t.tree->node_computations() - computations);
  }
}

BENCHMARK_CAPTURE(BM_Build, Fanout10, Shape::Fanout10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, Wide, Shape::Wide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, Deep, Shape::Deep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, Grid, Shape::Grid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compute, Fanout10, Shape::Fanout10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compute, Wide, Shape::Wide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compute, Deep, Shape::Deep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compute, Grid, Shape::Grid)->Unit(benchmark::kMillisecond);

}  // namespace
