/*
 * Tests the set that keeps callbacks by key and walks them with retain. The add helper inserts and
 * activates a callback, and walk calls those of one key, dropping the ones that return false. Each
 * callback lives as long as its Subscription, so the tests hold on to the returned handles. Most
 * of the cases change the set from inside a walk: dropping a subscription, adding one, or walking
 * again.
 */
#include "loom/subscription/subscriber_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using loom::subscription::SubscriberSet;
using loom::subscription::Subscription;

using Set = SubscriberSet<int, xstd::UniqueFunction<bool()>>;

struct Registered {
  Subscription subscription;
};

// Inserts and activates at once.
Subscription add(Set& set, int key, xstd::UniqueFunction<bool()> callback) {
  auto [subscription, activate] = set.insert(key, std::move(callback));
  activate();
  // The move must be spelled out: returning a structured binding by name does not move it
  // implicitly.
  return std::move(subscription);
}

// The callback's own result goes back to retain as the verdict: true keeps the entry, false
// removes it.
void walk(Set& set, int key) {
  set.retain(key, [](xstd::UniqueFunction<bool()>& callback) { return callback(); });
}

TEST(SubscriberSet, FalseRemovesAndTrueKeeps) {
  Set set;
  int kept = 0, dropped = 0;
  // The comma operator counts the call and then yields the verdict.
  auto a = add(set, 1, [&] { return ++kept, true; });
  auto b = add(set, 1, [&] { return ++dropped, false; });
  walk(set, 1);
  walk(set, 1);
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(dropped, 1);
}

TEST(SubscriberSet, InactiveSubscribersAreNotCalledAndRemoveDropsThem) {
  Set set;
  int calls = 0;
  auto [subscription, activate] = set.insert(1, [&] { return ++calls, true; });
  walk(set, 1);
  EXPECT_EQ(calls, 0);
  // Removal discards the entry that was never activated and does not return it. Activating it
  // afterwards does not bring it back, as the second walk shows.
  EXPECT_TRUE(set.remove(1).empty());
  activate();
  walk(set, 1);
  EXPECT_EQ(calls, 0);
}

TEST(SubscriberSet, DroppingOwnSubscriptionDuringTheCallRemovesIt) {
  Set set;
  int calls = 0;
  // The callback shares ownership of the slot that holds its own subscription, so it can drop it
  // while running. It still returns true, which shows that the drop alone removes the entry, and
  // the emptied key goes too.
  auto holder = std::make_shared<std::optional<Subscription>>();
  *holder = add(set, 1, [&, holder] {
    ++calls;
    holder->reset();
    return true;
  });
  walk(set, 1);
  walk(set, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(set.is_empty(1));
  EXPECT_EQ(set.key_count(), 0u);
}

TEST(SubscriberSet, DroppingALaterSubscriberPreventsItsCall) {
  Set set;
  int later_calls = 0;
  // Declared before the first callback, which refers to it, and filled only afterwards. By the
  // time of the walk it holds the second subscriber.
  std::optional<Subscription> later;
  auto first = add(set, 1, [&] {
    later.reset();
    return true;
  });
  later = add(set, 1, [&] { return ++later_calls, true; });
  walk(set, 1);
  EXPECT_EQ(later_calls, 0);
}

TEST(SubscriberSet, DroppingAnEarlierSubscriberLeavesItMarkedUntilTheNextWalk) {
  Set set;
  int earlier_calls = 0;
  std::optional<Subscription> earlier = add(set, 1, [&] { return ++earlier_calls, true; });
  auto second = add(set, 1, [&] {
    // The earlier subscriber has already had its turn in this walk, hence its count of one.
    earlier.reset();
    return true;
  });
  walk(set, 1);
  EXPECT_EQ(earlier_calls, 1);
  // Still in the map, marked: remove() still returns it (it is active).
  EXPECT_EQ(set.remove(1).size(), 2u);
}

TEST(SubscriberSet, NewcomersDuringAWalkWaitForTheNextOne) {
  Set set;
  int newcomer_calls = 0;
  std::vector<Subscription> made;
  auto first = add(set, 1, [&] {
    // The check on made lets only the first walk add a newcomer, and made keeps its subscription
    // alive for the second walk.
    if (made.empty()) made.push_back(add(set, 1, [&] { return ++newcomer_calls, true; }));
    return true;
  });
  walk(set, 1);
  EXPECT_EQ(newcomer_calls, 0);
  walk(set, 1);
  EXPECT_EQ(newcomer_calls, 1);
}

TEST(SubscriberSet, NestedWalksOfTheSameKeyDoNothingAndOtherKeysNest) {
  Set set;
  int inner = 0, other = 0;
  // While key 1 is walked its entries are out of the set, so the inner walk and remove find
  // nothing and the callback does not recurse. Key 2 is not being walked and runs as usual.
  auto a = add(set, 1, [&] {
    walk(set, 1);  // finds the key being walked
    walk(set, 2);
    EXPECT_TRUE(set.remove(1).empty());
    return ++inner, true;
  });
  auto b = add(set, 2, [&] { return ++other, true; });
  walk(set, 1);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(other, 1);
  walk(set, 1);  // the walked map was stored back
  EXPECT_EQ(inner, 2);
}

TEST(SubscriberSet, SubscriptionDroppedAfterItsKeyWasRemovedOnlySetsItsFlag) {
  Set set;
  auto a = add(set, 1, [] { return true; });
  auto callbacks = set.remove(1);
  EXPECT_EQ(callbacks.size(), 1u);
  // Assigning an empty Subscription destroys the old one when its key is already gone; that must
  // not bring the key back.
  a = Subscription();
  EXPECT_EQ(set.key_count(), 0u);
}

TEST(SubscriberSet, CallbacksRunInRegistrationOrder) {
  Set set;
  std::vector<int> order;
  std::vector<Subscription> subs;
  // The handles go into subs, since a dropped handle would take its callback out before the walk.
  // Each callback captures its own copy of i.
  for (int i = 0; i < 5; ++i) subs.push_back(add(set, 7, [&order, i] { return order.push_back(i), true; }));
  walk(set, 7);
  EXPECT_EQ(order, (std::vector<int> {0, 1, 2, 3, 4}));
}

}  // namespace
