#include "loom/window/element_state_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using loom::AnyBox;
using loom::type_id;
using loom::element::ElementId;
using loom::element::GlobalElementId;
using loom::window::ElementStateRef;
using loom::window::ElementStateStore;

GlobalElementId path(std::uint64_t row) { return GlobalElementId({ElementId::name("list"), ElementId::integer(row)}); }

// Counts its live copies, to see when the store drops a state.
struct Tracked {
  std::shared_ptr<int> live;
  int value;
  Tracked(std::shared_ptr<int> l, int v) : live(std::move(l)), value(v) { ++*live; }
  Tracked(const Tracked&) = delete;
  ~Tracked() { --*live; }
};

int value_of(ElementStateStore& store, std::uint64_t row, std::uint64_t draw) {
  auto hit = store.touch(path(row), type_id<Tracked>(), draw);
  return hit ? hit->box->get<Tracked>()->value : -1;
}

TEST(ElementStateStore, KeepsExactlyTheStatesAFinishedDrawTouched) {
  ElementStateStore store;
  auto live = std::make_shared<int>(0);
  std::vector<ElementStateRef> refs;
  // Enough entries to grow the table several times, found by equal paths
  // that are separate objects.
  for (std::uint64_t row = 0; row < 5000; ++row) {
    refs.push_back(store.insert(path(row), type_id<Tracked>(), AnyBox::make<Tracked>(live, int(row)), 1));
  }
  store.finish_draw(1);
  EXPECT_EQ(*live, 5000);
  for (std::uint64_t row = 0; row < 5000; ++row) ASSERT_EQ(value_of(store, row, 2), int(row));
  store.finish_draw(2);
  EXPECT_EQ(store.size(), 5000u);

  // Draw 3 touches the even rows by key and row 1 by reference.
  for (std::uint64_t row = 0; row < 5000; row += 2) ASSERT_EQ(value_of(store, row, 3), int(row));
  EXPECT_TRUE(store.touch(refs[1], 3));
  store.finish_draw(3);
  EXPECT_EQ(store.size(), 2501u);
  EXPECT_EQ(*live, 2501);
  EXPECT_EQ(value_of(store, 1, 4), 1);
  EXPECT_EQ(value_of(store, 3, 4), -1);
  EXPECT_FALSE(store.touch(refs[3], 4)) << "a dropped entry's reference matches nothing";

  // A dropped key stored again is a new state; its old reference stays stale
  // even when the new entry takes the old one's place.
  auto again = store.insert(path(3), type_id<Tracked>(), AnyBox::make<Tracked>(live, 33), 4);
  EXPECT_EQ(value_of(store, 3, 4), 33);
  EXPECT_FALSE(store.touch(refs[3], 4));
  EXPECT_TRUE(store.touch(again, 4));
}

TEST(ElementStateStore, OnePathKeepsOneStatePerType) {
  ElementStateStore store;
  store.insert(path(7), type_id<int>(), AnyBox::make<int>(1), 0);
  store.insert(path(7), type_id<std::string>(), AnyBox::make<std::string>("two"), 0);
  EXPECT_EQ(*store.touch(path(7), type_id<int>(), 0)->box->get<int>(), 1);
  EXPECT_EQ(*store.touch(path(7), type_id<std::string>(), 0)->box->get<std::string>(), "two");
  EXPECT_FALSE(store.touch(path(8), type_id<int>(), 0));
  // Touched only as an int in draw 1: the string goes.
  (void)store.touch(path(7), type_id<int>(), 1);
  store.finish_draw(1);
  EXPECT_TRUE(store.touch(path(7), type_id<int>(), 2));
  EXPECT_FALSE(store.touch(path(7), type_id<std::string>(), 2));
}

TEST(ElementStateStore, ADrawThatTouchesNothingDropsEverything) {
  ElementStateStore store;
  auto live = std::make_shared<int>(0);
  for (std::uint64_t row = 0; row < 10; ++row) {
    store.insert(path(row), type_id<Tracked>(), AnyBox::make<Tracked>(live, 0), 0);
  }
  store.finish_draw(0);
  store.finish_draw(1);
  EXPECT_EQ(*live, 0);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(store.touch(path(0), type_id<Tracked>(), 2));
}

}  // namespace
