#include "loom/window/element_state_store.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using loom::element::ElementId;
using loom::element::GlobalElementId;
using loom::window::ElementStateRef;
using loom::window::ElementStateStore;

GlobalElementId path(std::uint64_t row) { return GlobalElementId({ElementId::name("list"), ElementId::integer(row)}); }

// Counts the live states it is part of, to see when the store drops one.
// `Size` makes it small enough to sit inside an entry or too big to.
template <std::size_t Size>
struct Tracked {
  std::shared_ptr<int> live;
  int value;
  std::array<char, Size> padding {};
  Tracked(std::shared_ptr<int> l, int v) : live(std::move(l)), value(v) { ++*live; }
  Tracked(Tracked&& other) noexcept : live(other.live), value(other.value) { ++*live; }
  Tracked& operator=(Tracked&&) = delete;
  ~Tracked() { --*live; }
};

template <class T>
int value_of(ElementStateStore& store, std::uint64_t row, std::uint64_t draw) {
  auto hit = store.touch<T>(path(row), draw);
  return hit ? hit->state->value : -1;
}

template <class T>
class ElementStateStoreTest : public testing::Test {};
using StateKinds = testing::Types<Tracked<4>, Tracked<200>>;
TYPED_TEST_SUITE(ElementStateStoreTest, StateKinds);

TYPED_TEST(ElementStateStoreTest, KeepsExactlyTheStatesAFinishedDrawTouched) {
  using T = TypeParam;
  auto live = std::make_shared<int>(0);
  {
    ElementStateStore store;
    std::vector<ElementStateRef> refs;
    std::vector<const T*> addresses;
    // Enough entries to grow the table several times, found by equal paths
    // that are separate objects.
    for (std::uint64_t row = 0; row < 5000; ++row) {
      auto added = store.insert<T>(path(row), T(live, int(row)), 1);
      refs.push_back(added.ref);
      addresses.push_back(added.state);
    }
    store.finish_draw(1);
    EXPECT_EQ(*live, 5000);
    for (std::uint64_t row = 0; row < 5000; ++row) {
      auto hit = store.touch<T>(path(row), 2);
      ASSERT_TRUE(hit);
      ASSERT_EQ(hit->state->value, int(row));
      ASSERT_EQ(hit->state, addresses[row]) << "a state keeps its address";
    }
    store.finish_draw(2);
    EXPECT_EQ(store.size(), 5000u);

    // Draw 3 touches the even rows by key and row 1 by reference.
    for (std::uint64_t row = 0; row < 5000; row += 2) ASSERT_EQ(value_of<T>(store, row, 3), int(row));
    EXPECT_TRUE(store.touch(refs[1], 3));
    store.finish_draw(3);
    EXPECT_EQ(store.size(), 2501u);
    EXPECT_EQ(*live, 2501);
    EXPECT_EQ(value_of<T>(store, 1, 4), 1);
    EXPECT_EQ(value_of<T>(store, 3, 4), -1);
    EXPECT_FALSE(store.touch(refs[3], 4)) << "a dropped entry's reference matches nothing";

    // A dropped key stored again is a new state; its old reference stays
    // stale even when the new entry takes the old one's place.
    auto again = store.insert<T>(path(3), T(live, 33), 4);
    EXPECT_EQ(value_of<T>(store, 3, 4), 33);
    EXPECT_FALSE(store.touch(refs[3], 4));
    EXPECT_TRUE(store.touch(again.ref, 4));
  }
  EXPECT_EQ(*live, 0) << "the store's end drops what it holds";
}

TEST(ElementStateStore, DroppingAFewLeavesEveryOtherStateFindable) {
  ElementStateStore store;
  for (std::uint64_t row = 0; row < 5000; ++row) store.insert<int>(path(row), int(row), 0);
  store.finish_draw(0);
  // Each draw drops a different few.
  for (std::uint64_t draw = 1; draw <= 3; ++draw) {
    for (std::uint64_t row = 0; row < 5000; ++row) {
      if (row % 97 == draw) continue;
      (void)store.touch<int>(path(row), draw);
    }
    store.finish_draw(draw);
  }
  for (std::uint64_t row = 0; row < 5000; ++row) {
    auto hit = store.touch<int>(path(row), 4);
    const bool dropped = row % 97 >= 1 && row % 97 <= 3;
    ASSERT_EQ(bool(hit), !dropped) << row;
    if (hit) {
      ASSERT_EQ(*hit->state, int(row));
    }
  }
}

TEST(ElementStateStore, OnePathKeepsOneStatePerType) {
  ElementStateStore store;
  store.insert<int>(path(7), 1, 0);
  store.insert<std::string>(path(7), std::string(100, 'x'), 0);
  EXPECT_EQ(*store.touch<int>(path(7), 0)->state, 1);
  EXPECT_EQ(store.touch<std::string>(path(7), 0)->state->size(), 100u);
  EXPECT_FALSE(store.touch<int>(path(8), 0));
  // Touched only as an int in draw 1: the string goes.
  (void)store.touch<int>(path(7), 1);
  store.finish_draw(1);
  EXPECT_TRUE(store.touch<int>(path(7), 2));
  EXPECT_FALSE(store.touch<std::string>(path(7), 2));
}

TEST(ElementStateStore, ADrawThatTouchesNothingDropsEverything) {
  ElementStateStore store;
  auto live = std::make_shared<int>(0);
  for (std::uint64_t row = 0; row < 10; ++row) store.insert<Tracked<4>>(path(row), Tracked<4>(live, 0), 0);
  store.finish_draw(0);
  store.finish_draw(1);
  EXPECT_EQ(*live, 0);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(store.touch<Tracked<4>>(path(0), 2));
}

}  // namespace
