/*
 * Checks a sequence container that keeps running sums of its items, using rows that have an id, a
 * height and a flag. The edits used here return a new tree, so the tests assign the result back or
 * keep both trees and compare them. A plain vector serves as the reference for random edits, and
 * small hand-made trees pin down seeking, walking and the range checks. The tree learns about a
 * row only through summary() and combines the results with +=, so those two define what the
 * searches can ask for.
 */
#include "sum-tree/sum_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct Summary {
  // The defaults are the neutral element: adding a default Summary changes nothing, which is what
  // an empty tree or an empty prefix has to report.
  std::size_t count { 0 };
  float height { 0 };
  bool flagged { false };
  Summary& operator+=(const Summary& o) {
    count += o.count;
    height += o.height;
    // The flag is an OR over the items, so a false value proves that no item under that sum is
    // flagged. The flag walk below depends on this.
    flagged = flagged || o.flagged;
    return *this;
  }
};

struct Row {
  int id { 0 };
  float height { 0 };
  bool flagged { false };
  // A single row counts as one item, so the count of a sum is also an item index.
  Summary summary() const { return {1, height, flagged}; }
  bool operator==(const Row&) const = default;
};

using Tree = sum_tree::SumTree<Row>;

std::vector<Row> rows(int first, int n, float height = 10) {
  std::vector<Row> out;
  for (int i = 0; i < n; ++i) out.push_back({first + i, height, false});
  return out;
}

// The tree against a plain vector under random splices, slices and joins:
// same items, same sums, and a height that stays logarithmic.
TEST(SumTreeTest, RandomEditsMatchAVector) {
  std::mt19937 rng(7);
  std::vector<Row> model = rows(0, 500);
  Tree tree = Tree::from_items(model);
  // New ids start above the initial 0 to 499 and never repeat, so a misplaced row cannot compare
  // equal to the expected one.
  int next_id = 1000;
  for (int step = 0; step < 2000; ++step) {
    std::size_t n = model.size();
    // The modulus is n + 1, so begin can equal n and the splice then appends.
    std::size_t begin = n ? rng() % (n + 1) : 0;
    // Removes at most 39 rows and never reaches past n. With n = 500 and begin = 495 the modulus
    // is 6, so end lies between 495 and 500.
    std::size_t end = begin + (n > begin ? rng() % std::min<std::size_t>(n - begin + 1, 40) : 0);
    std::vector<Row> inserted;
    int count = static_cast<int>(rng() % 30);
    // Heights are whole numbers below 50, so float sums of this size are exact and do not depend
    // on the order in which the tree adds them.
    for (int i = 0; i < count; ++i) inserted.push_back({next_id++, static_cast<float>(rng() % 50), rng() % 17 == 0});
    model.erase(model.begin() + begin, model.begin() + end);
    model.insert(model.begin() + begin, inserted.begin(), inserted.end());
    tree = tree.splice(begin, end, inserted);
    ASSERT_EQ(tree.size(), model.size()) << "step " << step;
  }
  EXPECT_EQ(tree.items(), model);
  float total = 0;
  for (const Row& r : model) total += r.height;
  EXPECT_FLOAT_EQ(tree.summary().height, total);
  EXPECT_EQ(tree.summary().count, model.size());
  // 16-way nodes: a few thousand items need no more than a handful of levels.
  EXPECT_LE(tree.height(), 2 * static_cast<int>(std::ceil(std::log(model.size()) / std::log(16.0))) + 2);

  for (std::size_t i = 0; i < model.size(); i += 37) {
    EXPECT_EQ(tree.at(i), model[i]);
    float before = 0;
    for (std::size_t j = 0; j < i; ++j) before += model[j].height;
    EXPECT_FLOAT_EQ(tree.summary_before(i).height, before);
  }
}

TEST(SumTreeTest, SlicesShareAndLeaveTheOriginalAlone) {
  Tree tree = Tree::from_items(rows(0, 1000));
  // Ranges are half-open: 100 to 900 gives 800 rows with ids 100 to 899.
  Tree middle = tree.slice(100, 900);
  EXPECT_EQ(middle.size(), 800u);
  EXPECT_EQ(middle.at(0).id, 100);
  EXPECT_EQ(middle.at(799).id, 899);
  EXPECT_EQ(tree.size(), 1000u);
  EXPECT_EQ(tree.at(999).id, 999);
  EXPECT_TRUE(tree.slice(5, 5).empty());
  Tree joined = tree.slice(0, 10).concat(tree.slice(990, 1000));
  ASSERT_EQ(joined.size(), 20u);
  // Index 10 is the first row after the seam, so it must be the first row of the second slice.
  EXPECT_EQ(joined.at(10).id, 990);
}

TEST(SumTreeTest, PushBackFillsAndStaysBalanced) {
  Tree tree;
  for (int i = 0; i < 5000; ++i) tree = tree.push_back({i, 1, false});
  ASSERT_EQ(tree.size(), 5000u);
  EXPECT_EQ(tree.at(4321).id, 4321);
  EXPECT_LE(tree.height(), 4);
}

// Seeking by accumulated height, as the list does to turn a scroll position
// into an item and an offset inside it.
TEST(SumTreeTest, FindFirstByHeight) {
  Tree tree = Tree::from_items({{0, 10, false}, {1, 20, false}, {2, 0, false}, {3, 30, false}});
  struct Case {
    float target;
    std::size_t index;
    float before;
  };
  // The sums after each row are 10, 30, 30 and 60, and the first sum above the target wins. Target
  // 10 therefore gives row 1, and target 30 passes over the row of height zero to row 3. From 60
  // on no sum is large enough, and the result is the size together with the full total.
  for (Case c : {Case {0, 0, 0}, Case {9.5f, 0, 0}, Case {10, 1, 10}, Case {29, 1, 10}, Case {30, 3, 30},
                 Case {59.9f, 3, 30}, Case {60, 4, 60}, Case {1000, 4, 60}}) {
    auto [index, before] = tree.find_first([&](const Summary& s) { return s.height > c.target; });
    EXPECT_EQ(index, c.index) << c.target;
    EXPECT_FLOAT_EQ(before.height, c.before) << c.target;
  }
  // In an empty tree even a predicate that accepts everything finds nothing: index 0 and a zero
  // sum.
  auto [index, before] = Tree().find_first([](const Summary&) { return true; });
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(before.count, 0u);
}

TEST(SumTreeTest, WalksForwardBackwardAndByFlag) {
  std::vector<Row> model = rows(0, 300);
  model[5].flagged = model[170].flagged = model[299].flagged = true;
  Tree tree = Tree::from_items(model);

  std::vector<std::size_t> seen;
  tree.for_each_from(290, [&](std::size_t i, const Row& r) {
    EXPECT_EQ(r.id, static_cast<int>(i));
    seen.push_back(i);
    return true;
  });
  EXPECT_EQ(seen.size(), 10u);

  seen.clear();
  // The start index is exclusive, so the walk begins at 19. Returning false ends it after the
  // current row, which is why 15 is still recorded.
  tree.for_each_backward_before(20, [&](std::size_t i, const Row& r) {
    EXPECT_EQ(r.id, static_cast<int>(i));
    seen.push_back(i);
    return seen.size() < 5;
  });
  EXPECT_EQ(seen, (std::vector<std::size_t> {19, 18, 17, 16, 15}));

  seen.clear();
  tree.for_each_where([](const Summary& s) { return s.flagged; },
                      [&](std::size_t i, const Row&) {
                        seen.push_back(i);
                        return true;
                      });
  EXPECT_EQ(seen, (std::vector<std::size_t> {5, 170, 299}));
}

// One case for each way to break a range: an end past the size, a begin after the end, and an
// index equal to the size.
TEST(SumTreeDeathTest, RangesPastTheEndStop) {
  Tree tree = Tree::from_items(rows(0, 3));
  EXPECT_DEATH((void)tree.slice(2, 4), "sum tree range out of bounds");
  EXPECT_DEATH((void)tree.splice(3, 2, {}), "sum tree range out of bounds");
  EXPECT_DEATH((void)tree.at(3), "sum tree index out of range");
}

}  // namespace
