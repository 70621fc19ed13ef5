/*
 * Checks a set of entity ids for membership, insertion order and equality, then compares it with
 * std::set over a long random run. Both containers get the same operations, and their return
 * values and sizes are compared after each step, so a mismatch shows up close to the operation
 * that caused it.
 */
#include "loom/entity/entity_id_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace loom::tests {

using entity::EntityId;
using entity::EntityIdSet;

TEST(EntityIdSet, InsertsOnceFindsAndKeepsInsertionOrder) {
  EntityIdSet set;
  EXPECT_FALSE(set.contains({1, 0}));
  EXPECT_TRUE(set.insert({1, 0}));
  EXPECT_TRUE(set.insert({1, 7}));
  EXPECT_FALSE(set.insert({1, 0}));
  EXPECT_TRUE(set.insert({3, 0}));  // same index, other version
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains({3, 0}));
  EXPECT_FALSE(set.contains({5, 0}));
  EXPECT_EQ(std::vector<EntityId>(set.begin(), set.end()), (std::vector<EntityId> {{1, 0}, {1, 7}, {3, 0}}));
  // Equality looks at the members and not at their order: these are the same three ids, listed the
  // other way round.
  EXPECT_EQ(set, (EntityIdSet {{3, 0}, {1, 7}, {1, 0}}));
  EXPECT_NE(set, (EntityIdSet {{3, 0}, {1, 7}}));
}

// Random inserts and erases across growth, checked against std::set; the
// erases exercise the backward shift on long probe runs.
TEST(EntityIdSet, MatchesAnOrderedSetThroughInsertsErasesAndClears) {
  // The fixed seed makes the sequence the same on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Only 301 different ids for 4000 steps a round, so repeated inserts and erases of absent ids
  // come up often.
  std::uniform_int_distribution<std::uint32_t> index(0, 300);
  EntityIdSet set;
  std::set<EntityId> model;
  for (int round = 0; round < 3; ++round) {
    for (int step = 0; step < 4000; ++step) {
      const EntityId id {1, index(rng)};
      // About one step in three erases, so the set fills up while still losing members.
      if (rng() % 3 == 0) {
        EXPECT_EQ(set.erase(id), model.erase(id) == 1);
      } else {
        EXPECT_EQ(set.insert(id), model.insert(id).second);
      }
      ASSERT_EQ(set.size(), model.size());
    }
    for (std::uint32_t i = 0; i <= 300; ++i) ASSERT_EQ(set.contains({1, i}), model.contains({1, i})) << i;
    std::vector<EntityId> members(set.begin(), set.end());
    // The model iterates in sorted order and the set does not, so the members are sorted before
    // the two are compared.
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, std::vector<EntityId>(model.begin(), model.end()));
    // The next round starts from this cleared set, which also tests inserting again after a clear.
    set.clear();
    model.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains({1, 5}));
  }
}

}  // namespace loom::tests
