/*
 * Checks that the interner hands back the same stored id for an equal path, and for how long.
 * `next_generation` stands for the start of a new frame: a path asked for in one generation is
 * still known in the next, and is forgotten once a whole generation passes without it. Equality by
 * content and identity of storage are tested separately, since a forgotten path still yields an
 * equal id.
 */
#include "loom/element/element_id_interner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace loom::tests {

using element::ElementId;
using element::GlobalElementId;
using element::GlobalElementIdInterner;

namespace {
// Compares storage addresses, not contents, so two equal ids built separately count as different
// objects.
bool same_object(const GlobalElementId& a, const GlobalElementId& b) { return a.ids().data() == b.ids().data(); }
}  // namespace

TEST(GlobalElementIdInterner, AnEqualPathGetsTheSameIdForOneMoreGeneration) {
  GlobalElementIdInterner interner;
  const std::vector<ElementId> path {ElementId::name("list"), ElementId::integer(3)};
  const std::vector<ElementId> other {ElementId::name("list"), ElementId::integer(4)};
  auto first = interner.intern(path);
  EXPECT_EQ(first, GlobalElementId(path));
  EXPECT_EQ(first.hash(), GlobalElementId(path).hash());
  EXPECT_TRUE(same_object(interner.intern(path), first));
  EXPECT_NE(interner.intern(other), first);
  EXPECT_NE(interner.intern(std::vector<ElementId> {ElementId::name("list")}), first) << "a prefix is another path";
  interner.next_generation();
  EXPECT_TRUE(same_object(interner.intern(path), first)) << "asked again in the next frame";
  // The path was last asked for in the second generation. These two calls pass over the third
  // without asking, so in the fourth it has to be stored anew.
  interner.next_generation();
  interner.next_generation();
  auto later = interner.intern(path);
  EXPECT_FALSE(same_object(later, first)) << "a frame without it forgets it";
  EXPECT_EQ(later, first);
}

TEST(GlobalElementIdInterner, ManyPathsStayDistinctThroughGrowth) {
  GlobalElementIdInterner interner;
  std::vector<GlobalElementId> ids;
  // Enough paths to make the table grow while earlier ids are held. The next loop checks that each
  // one still leads to its first object.
  for (std::uint64_t i = 0; i < 500; ++i) ids.push_back(interner.intern(std::vector<ElementId> {ElementId::integer(i)}));
  interner.next_generation();
  for (std::uint64_t i = 0; i < 500; ++i) {
    auto again = interner.intern(std::vector<ElementId> {ElementId::integer(i)});
    ASSERT_TRUE(same_object(again, ids[i])) << i;
  }
}

TEST(GlobalElementIdInterner, PathsAskedInAnotherOrderKeepTheirIds) {
  // The second frame asks for the first frame's paths in each order below
  // (indices into `paths`; 9 is a path the first frame did not ask for).
  struct Case {
    const char* name;
    std::vector<int> second;
  };
  const std::vector<Case> cases {
      {"the same order", {0, 1, 2, 3, 4}},
      {"one left out", {0, 2, 3, 4}},
      {"one new", {0, 1, 9, 2, 3, 4}},
      {"reversed", {4, 3, 2, 1, 0}},
      {"asked twice", {0, 0, 1, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    GlobalElementIdInterner interner;
    // Builds a fresh vector on each call, so a match can only come from equal contents.
    auto path = [](int i) {
      return std::vector<ElementId> {ElementId::name("list"), ElementId::integer(static_cast<std::uint64_t>(i))};
    };
    std::vector<GlobalElementId> first;
    for (int i = 0; i < 5; ++i) first.push_back(interner.intern(path(i)));
    interner.next_generation();
    for (int i : c.second) {
      auto again = interner.intern(path(i));
      EXPECT_EQ(again, GlobalElementId(path(i))) << c.name << " " << i;
      // `first` has five entries, so path 9 is checked for equality only.
      if (i < 5) {
        EXPECT_TRUE(same_object(again, first[static_cast<std::size_t>(i)])) << c.name << " " << i;
      }
    }
    // What the second frame asked for is kept; what it left out is not.
    interner.next_generation();
    // In "one left out", path 1 was skipped by the second frame, so `asked` is false and a
    // different object is expected. In "reversed" all five were asked for and keep theirs.
    for (int i = 0; i < 5; ++i) {
      const bool asked = std::find(c.second.begin(), c.second.end(), i) != c.second.end();
      EXPECT_EQ(same_object(interner.intern(path(i)), first[static_cast<std::size_t>(i)]), asked) << c.name << " " << i;
    }
  }
}

}  // namespace loom::tests
