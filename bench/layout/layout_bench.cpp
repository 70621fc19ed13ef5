// A chat-like tree of 10,001 nodes: a column of 1,000 message rows, each an
// avatar beside a column of a header row (name, time), the message text and
// a row of two reaction chips. Text leaves wrap words of equal width.
//
// FirstLayout: a freshly built tree (empty caches), as the window does
// every frame. Relayout: the same tree and space again. Resized: a new
// width every time. OneMessageChanged: one text leaf marked dirty.

#include <benchmark/benchmark.h>

#include <unordered_map>

#include "layout/tree.h"
#include "text_measure.h"

namespace {

using namespace layout;

using layout_bench::measure_text;
using layout_bench::Text;

// The tree together with what its measuring needs. texts is keyed by the node's index alone, so it
// is valid only for the current tree; build therefore clears both together, along with messages.
struct Chat {
  LayoutTree tree;
  NodeId root;
  std::unordered_map<uint32_t, Text> texts;
  std::vector<NodeId> messages;
};

// Adds a leaf and records its text under the same index, where compute looks it up. Only the word
// count differs between leaves.
NodeId text(Chat& c, int words) {
  NodeId id = c.tree.new_measured_leaf(Style {}).value();
  c.texts[id.index] = { words, 7.0f, 18.0f };
  return id;
}

Style flex(FlexDirection d) {
  Style s;
  s.display = Display::Flex;
  s.flex_direction = d;
  return s;
}

// Each message makes ten nodes: five texts, the avatar, and the header, chips, body and row
// containers. With the scrolling column as root that gives 10 * 1000 + 1 = 10,001.
void build(Chat& c) {
  c.tree.clear();
  c.texts.clear();
  c.messages.clear();
  std::vector<NodeId> rows;
  for (int i = 0; i < 1000; ++i) {
    Style header = flex(FlexDirection::Row);
    header.gap.width = LengthPercentage::length(6);
    header.align_items = AlignItems::Baseline;
    NodeId name = text(c, 2);
    NodeId time = text(c, 1);
    NodeId head = c.tree.new_with_children(header, std::vector<NodeId> { name, time }).value();
    // Lengths run from 5 to 124 words: 5 for i = 0, 42 for i = 1, and 33 for i = 4, where 148 %
    // 120 is 28. As 37 and 120 share no factor, all 120 lengths occur before one repeats.
    NodeId msg = text(c, 5 + (i * 37) % 120);
    c.messages.push_back(msg);
    Style chips = flex(FlexDirection::Row);
    chips.gap.width = LengthPercentage::length(4);
    NodeId chip_a = text(c, 1);
    NodeId chip_b = text(c, 2);
    NodeId foot = c.tree.new_with_children(chips, std::vector<NodeId> { chip_a, chip_b }).value();
    Style body = flex(FlexDirection::Column);
    body.flex_grow = 1;
    body.flex_shrink = 1;
    // A zero basis with grow 1 gives the body whatever the avatar leaves. By flexbox rules, a row
    // 790 wide leaves 790 - 16 - 32 - 10 = 732.
    body.flex_basis = Dimension::percent(0);
    body.gap.height = LengthPercentage::length(2);
    NodeId b = c.tree.new_with_children(body, std::vector<NodeId> { head, msg, foot }).value();
    Style avatar;
    avatar.size = { Dimension::length(32), Dimension::length(32) };
    avatar.flex_shrink = 0;
    NodeId av = c.tree.new_leaf(avatar).value();
    Style row = flex(FlexDirection::Row);
    row.padding = Rect<LengthPercentage>::all(LengthPercentage::length(8));
    row.gap.width = LengthPercentage::length(10);
    rows.push_back(c.tree.new_with_children(row, std::vector<NodeId> { av, b }).value());
  }
  Style column = flex(FlexDirection::Column);
  column.overflow.y = Overflow::Scroll;
  column.scrollbar_width = 10;
  c.root = c.tree.new_with_children(column, rows).value();
}

// Every measured leaf must have an entry in texts, since at() throws for an unknown index. The
// avatar has none and is made with new_leaf, without measuring.
void compute(Chat& c, float width) {
  c.tree
      .compute_layout(c.root, { AvailableSpace::definite(width), AvailableSpace::definite(900) },
                      [&](NodeId id, const MeasureInput& in) { return measure_text(c.texts.at(id.index), in); })
      .value();
}

void BM_FirstLayout(benchmark::State& state) {
  Chat c;
  for (auto _ : state) {
    state.PauseTiming();
    build(c);
    // Taken after building, so the difference counts only the measuring done by compute. The
    // counter keeps the last iteration's value.
    uint64_t calls = c.tree.measure_calls();
    state.ResumeTiming();
    compute(c, 800);
    state.counters["measure_calls"] = static_cast<double>(c.tree.measure_calls() - calls);
  }
  state.counters["nodes"] = static_cast<double>(c.tree.node_count());
}

void BM_BuildAndFirstLayout(benchmark::State& state) {
  Chat c;
  for (auto _ : state) {
    build(c);
    compute(c, 800);
  }
}

void BM_Relayout(benchmark::State& state) {
  Chat c;
  build(c);
  // Fills the caches before timing, so the loop sees only repeated layouts.
  compute(c, 800);
  for (auto _ : state) compute(c, 800);
}

void BM_RelayoutResized(benchmark::State& state) {
  Chat c;
  build(c);
  float width = 600;
  for (auto _ : state) {
    // Steps through 601 to 1000 and then returns to 600, so a width comes back only after 401
    // iterations.
    width = width >= 1000 ? 600 : width + 1;
    compute(c, width);
  }
}

void BM_RelayoutOneMessageChanged(benchmark::State& state) {
  Chat c;
  build(c);
  compute(c, 800);
  size_t i = 0;
  for (auto _ : state) {
    // Goes round the messages, one each iteration. Only the mark is set and the words stay the
    // same, so the work is redone for an equal result.
    c.tree.mark_dirty(c.messages[i++ % c.messages.size()]).value();
    compute(c, 800);
  }
}

BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndFirstLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutResized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutOneMessageChanged)->Unit(benchmark::kMillisecond);

}  // namespace
