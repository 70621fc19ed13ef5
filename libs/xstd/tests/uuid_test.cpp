/*
 * Checks the shape of 64 generated identifiers and that no two are equal.
 */
#include "xstd/uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace xstd {
namespace {

TEST(RandomUuidV4, IsVersionFourOfTheRfcVariantInLowerCaseHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string uuid = random_uuid_v4();
    ASSERT_EQ(uuid.size(), 36u) << uuid;
    for (std::size_t k = 0; k < uuid.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        EXPECT_EQ(uuid[k], '-') << uuid;
      } else {
        EXPECT_TRUE((uuid[k] >= '0' && uuid[k] <= '9') || (uuid[k] >= 'a' && uuid[k] <= 'f')) << uuid;
      }
    }
    // Index 14 is the high digit of byte 6, and index 19 that of byte 8, whose top bits 10 leave
    // only 8, 9, a or b.
    EXPECT_EQ(uuid[14], '4') << uuid;
    EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace xstd
