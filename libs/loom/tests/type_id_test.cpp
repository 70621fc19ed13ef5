// Type names and ids: one type has one name and one id, however it is
// spelled, and every template argument is in the name.

#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loom/util/type_id.h"

namespace loom::tests::type_id_test {

// Probe lives in a named namespace, so its full name can be written out in the expected strings.
struct Probe {};
template <class T>
struct Holder {};
// The alias names the vector alone and leaves the allocator to its default, which still has to
// appear in the type's name.
template <class T>
using List = std::vector<T>;

TEST(TypeId, ASpecialisationIsNamedWithEveryArgumentHoweverItIsSpelled) {
  constexpr std::string_view expected = "std::vector<loom::tests::type_id_test::Probe, std::allocator<loom::tests::type_id_test::Probe>>";
  // The static_asserts also show that names and ids can be computed at compile time.
  static_assert(type_name<List<Probe>>() == expected);
  static_assert(type_name<std::vector<Probe>>() == expected);
  static_assert(type_id<List<Probe>>() == type_id<std::vector<Probe>>());
  // The argument is itself a specialisation, and its full name appears twice: as the element and
  // inside the allocator.
  EXPECT_EQ(type_name<List<Holder<Probe>>>(),
            "std::vector<loom::tests::type_id_test::Holder<loom::tests::type_id_test::Probe>, std::allocator<loom::tests::type_id_test::Holder<loom::tests::type_id_test::Probe>>>");
  // The comparator and the allocator come from the map's defaults, and the allocator's pair has a
  // const key.
  EXPECT_EQ((type_name<std::map<int, Probe>>()),
            "std::map<int, loom::tests::type_id_test::Probe, std::less<int>, std::allocator<std::pair<const int, loom::tests::type_id_test::Probe>>>");
}

TEST(TypeId, PlainTypesAndNonTypeArgumentsKeepTheCompilersName) {
  EXPECT_EQ(type_name<Probe>(), "loom::tests::type_id_test::Probe");
  // The 3 is a value and not a type, and it is printed as it stands.
  EXPECT_EQ((type_name<std::array<int, 3>>()), "std::array<int, 3>");
}

TEST(TypeId, DifferentTypesGetDifferentIds) {
  // Holder<Probe> and the vectors share Probe as an argument, so an id that ignored the template
  // or its arguments would repeat here.
  constexpr TypeId ids[] = {type_id<Probe>(), type_id<Holder<Probe>>(), type_id<std::vector<Probe>>(),
                            type_id<std::vector<int>>(), type_id<std::vector<Holder<Probe>>>()};
  // j starts after i, so the five ids are compared as ten distinct pairs and none with itself.
  for (std::size_t i = 0; i < std::size(ids); ++i)
    for (std::size_t j = i + 1; j < std::size(ids); ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
}

}  // namespace loom::tests::type_id_test
