#include "loom/element/element_id_interner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loom::tests {

using element::ElementId;
using element::GlobalElementId;
using element::GlobalElementIdInterner;

namespace {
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
  interner.next_generation();
  interner.next_generation();
  auto later = interner.intern(path);
  EXPECT_FALSE(same_object(later, first)) << "a frame without it forgets it";
  EXPECT_EQ(later, first);
}

TEST(GlobalElementIdInterner, ManyPathsStayDistinctThroughGrowth) {
  GlobalElementIdInterner interner;
  std::vector<GlobalElementId> ids;
  for (std::uint64_t i = 0; i < 500; ++i) ids.push_back(interner.intern(std::vector<ElementId> {ElementId::integer(i)}));
  interner.next_generation();
  for (std::uint64_t i = 0; i < 500; ++i) {
    auto again = interner.intern(std::vector<ElementId> {ElementId::integer(i)});
    ASSERT_TRUE(same_object(again, ids[i])) << i;
  }
}

}  // namespace loom::tests
