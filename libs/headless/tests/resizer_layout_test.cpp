/*
 * Checks the size arithmetic of a resizer on plain PaneSize values, with no window involved. Each
 * test builds panes with pane(), hands them over through pointers(), and lets the layout pass, a
 * drag or a distribution rewrite them in place. sizes() then flattens the result for comparison
 * with the expected list. The comparisons are exact, so a result that is off by a fraction of a
 * pixel fails.
 */
#include "headless/components/resizer/resizer_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace headless::components::resizer {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The pointers refer to the caller's elements, so the vector must outlive them and must not grow
// while they are in use.
std::vector<PaneSize*> pointers(std::vector<PaneSize>& panes) {
  std::vector<PaneSize*> out;
  for (auto& p : panes) out.push_back(&p);
  return out;
}

// A pane without a size reads as -1, which keeps it apart from a pane whose size is 0.
std::vector<float> sizes(const std::vector<PaneSize>& panes) {
  std::vector<float> out;
  for (const auto& p : panes) out.push_back(p.size ? *p.size : -1.0f);
  return out;
}

// Passing {} as the size gives an unsized pane, and {} as the minimum removes the default of 100.
// The parameter order differs from the field order in the returned aggregate.
PaneSize pane(std::optional<float> size, bool flexible = false, std::optional<float> min = 100.0f,
              std::optional<float> max = std::nullopt) {
  return {size, min, max, flexible};
}

TEST(ResizerLayout, InitialSharesAndTheFlexibleDistribution) {
  struct Case {
    const char* name;
    std::vector<PaneSize> panes;
    float resizer;
    std::vector<float> expected;  // -1: no size
  };
  // Worked numbers: 1001 / 2 = 500.5 rounds to 501 twice, 1 px too many, which the flexible pane
  // gives back (500). Shrinking 1200 to 700 takes 250 from each of the two flexible panes, so 400
  // becomes 150.
  const std::vector<Case> cases = {
      {"two unsized in 1000", {pane({}), pane({}, true)}, 1000, {500, 500}},
      {"three unsized: 333 each, the flexible last takes the missing pixel",
       {pane({}), pane({}), pane({}, true)}, 1000, {333, 333, 334}},
      {"a share of .5 rounds away from zero", {pane({}), pane({}, true)}, 1001, {501, 500}},
      {"sized panes leave the rest to the unsized", {pane(200.0f), pane({}), pane({}, true)}, 1000, {200, 400, 400}},
      {"no room left: unsized get 0, then the flexible grows back",
       {pane(1000.0f), pane({}, true)}, 1000, {1000, 0}},
      {"a resizer of size 0 leaves every pane alone", {pane({}), pane(300.0f, true)}, 0, {-1, 300}},
      {"a NaN resizer size too", {pane({}), pane(300.0f, true)}, kNaN, {-1, 300}},
      {"shrinking takes equal shares from the flexible panes above their minimum, even below it",
       {pane(400.0f, true), pane(400.0f, true), pane(400.0f)}, 700, {150, 150, 400}},
      {"with no flexible pane every pane shares the change",
       {pane(300.0f), pane(300.0f)}, 700, {350, 350}},
      {"a flexible pane at its maximum takes no surplus",
       {pane(300.0f), pane(300.0f, true, 100.0f, 300.0f)}, 1000, {300, 300}},
      {"a flexible pane without a maximum grows at any size",
       {pane(300.0f), pane(90000.0f, true)}, 100000, {300, 99700}},
      {"a pane with a NaN size is sized again", {pane(kNaN), pane(500.0f, true)}, 1000, {500, 500}},
  };
  // Taken by copy: the table is const, and the pass writes into the panes.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    auto ptrs = pointers(c.panes);
    resizer_layout_pass(ptrs, c.resizer);
    EXPECT_EQ(sizes(c.panes), c.expected);
  }
}

TEST(ResizerLayout, DragsToPaneSizes) {
  struct Case {
    const char* name;
    std::vector<PaneSize> panes;
    std::size_t dragged;
    float pointer;
    std::vector<float> expected;
  };
  // The minimum of 100 limits what a neighbour can give here; free3 drops it so that a pane can
  // reach 0.
  auto three = [] { return std::vector<PaneSize> {pane(300.0f), pane(300.0f), pane(400.0f, true)}; };
  auto free3 = [] {
    return std::vector<PaneSize> {pane(300.0f, false, {}), pane(300.0f, false, {}), pane(400.0f, true, {})};
  };
  // The pointer is measured from the resizer's start, so the dragged pane aims for the pointer
  // less the panes before it. For pointer 300 on boundary 1, pane 1 would be 300 - 300 = 0 but
  // stops at 100; pane 0 gives the other 100, and the last pane gains 300. Every expected row
  // still adds up to 1000.
  const std::vector<Case> cases = {
      {"forward 100: the next pane gives it up", three(), 0, 400, {400, 200, 400}},
      {"forward 350: the next pane stops at its minimum, the third gives the rest", three(), 0, 650, {650, 100, 250}},
      {"forward to 900: all at their minimum, the first grows by what they gave", three(), 0, 900, {800, 100, 100}},
      {"back 100 on the second boundary", three(), 1, 500, {300, 200, 500}},
      {"back past the first pane's minimum: the pane before gives the rest", three(), 1, 300, {200, 100, 700}},
      {"the last pane's handle moves nothing", three(), 2, 100, {300, 300, 400}},
      {"no move", three(), 0, 300, {300, 300, 400}},
      {"before the resizer's start with no minimum: the pane stops at 0, never below",
       free3(), 0, -50, {0, 600, 400}},
      {"a maximum stops the growth", {pane(300.0f, false, 100.0f, 350.0f), pane(300.0f), pane(400.0f, true)}, 0, 500,
       {350, 250, 400}},
      {"a NaN pointer moves nothing", three(), 0, kNaN, {300, 300, 400}},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    auto ptrs = pointers(c.panes);
    resizer_drag(ptrs, c.dragged, c.pointer, 1000);
    EXPECT_EQ(sizes(c.panes), c.expected);
  }
}

TEST(ResizerLayout, DistributionGoesNearestFirst) {
  std::vector<PaneSize> panes = {pane(200.0f), pane(200.0f), pane(200.0f)};
  auto ptrs = pointers(panes);
  // Going from 600 to 350 takes 250: the first two panes give 100 each down to their minimum, the
  // third the last 50. The return value is the total reached.
  EXPECT_EQ(distribute_size(ptrs, 350), 350);
  EXPECT_EQ(sizes(panes), (std::vector<float> {100, 100, 150}));
  // Continues from the sizes left above: the 150 px of growth all go to the first pane, which has
  // no maximum.
  EXPECT_EQ(distribute_size(ptrs, 500), 500);
  EXPECT_EQ(sizes(panes), (std::vector<float> {250, 100, 150}));
  // Nothing can shrink further than the minimums.
  EXPECT_EQ(distribute_size(ptrs, 0), 300);
}

}  // namespace
}  // namespace headless::components::resizer
