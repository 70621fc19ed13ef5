/*
 * Tests reading, writing and ordering version texts, and the interval between update checks.
 * Parsing is strict, so a text that is accepted can be written back unchanged. The ordering test
 * walks a single ascending list and compares neighbours in both directions, which makes a new rule
 * testable by adding one entry in its place.
 */
#include "xupdate/semantic_version.h"

#include <gtest/gtest.h>

#include "xupdate/update_manager.h"

namespace {

using xupdate::SemanticVersion;

TEST(SemanticVersion, ReadsTheFullForm) {
  auto v = SemanticVersion::parse("0.16.0-beta.1+build.7").value();
  EXPECT_EQ(v.major, 0u);
  EXPECT_EQ(v.minor, 16u);
  EXPECT_EQ(v.patch, 0u);
  // Identifiers are split at the dots and kept as text, also numeric ones, so their length is not
  // limited by an integer type.
  EXPECT_EQ(v.pre, (std::vector<std::string> {"beta", "1"}));
  EXPECT_EQ(v.build, (std::vector<std::string> {"build", "7"}));
  EXPECT_EQ(v.to_string(), "0.16.0-beta.1+build.7");
  EXPECT_EQ(SemanticVersion::parse("0.15.0").value().to_string(), "0.15.0");
}

TEST(SemanticVersion, RefusesMalformedTexts) {
  // The number rules differ by part: 01 is refused as major and as pre-release identifier. The
  // last text is above 18446744073709551615, the largest 64-bit value, and must be an error and
  // not wrap around.
  for (const char* text : {"", "0.15", "0.15.0.1", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-01", "1.2.3+",
                           "1.2.3 ", " 1.2.3", "1.2.3-a_b", "99999999999999999999.0.0"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(SemanticVersion::parse(text).is_error());
  }
  // Build metadata may have leading zeros.
  EXPECT_TRUE(SemanticVersion::parse("1.2.3+001").ok());
}

TEST(SemanticVersion, OrdersByPrecedenceThenBuildMetadata) {
  // Each is lower than the next.
  const std::vector<const char*> ascending = {
      "0.15.0-rc.1", "0.15.0",         "0.15.1",          "0.16.0-alpha", "0.16.0-alpha.1", "0.16.0-alpha.beta",
      "0.16.0-beta", "0.16.0-beta.2",  "0.16.0-beta.11",  "0.16.0-rc.1",  "0.16.0",         "0.16.0+0",
      "0.16.0+00",   "0.16.0+1",       "0.16.0+01",       "0.16.0+2",     "0.16.0+10",      "0.16.0+build",
      "0.16.0+build.7", "0.16.0+build.8", "0.99.99", "1.0.0", "18446744073709551615.0.0"};
  // Among pre-releases, a shorter list comes before a longer one with the same start, and numbers
  // come before words: alpha < alpha.1 < alpha.beta. Build numbers go by value first and then by
  // leading zeros, so 0 < 00 < 1 < 01 < 2. Were 0 and 00 equal in order, <=> would contradict ==,
  // which compares the texts.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
    auto lower = SemanticVersion::parse(ascending[i]).value();
    auto higher = SemanticVersion::parse(ascending[i + 1]).value();
    EXPECT_LT(lower, higher);
    EXPECT_GT(higher, lower);
    EXPECT_NE(lower, higher);
  }
  // Numbers compare by value, however long; equal texts are equal.
  EXPECT_LT(SemanticVersion::parse("1.0.0-9").value(), SemanticVersion::parse("1.0.0-10").value());
  // Twenty nines do not fit in 64 bits, yet the identifier still counts as a number and stays
  // below a word.
  EXPECT_LT(SemanticVersion::parse("1.0.0-99999999999999999999").value(), SemanticVersion::parse("1.0.0-a").value());
  // Twenty digits against twenty-one: comparing character by character would put 9 above 1 and get
  // this wrong.
  EXPECT_LT(SemanticVersion::parse("1.0.0+99999999999999999999").value(), SemanticVersion::parse("1.0.0+100000000000000000000").value());
  EXPECT_EQ(SemanticVersion::parse("0.15.0+build.7").value() <=> SemanticVersion::parse("0.15.0+build.7").value(),
            std::strong_ordering::equal);
}

TEST(UpdateManager, CheckIntervalFollowsTheChannel) {
  EXPECT_EQ(xupdate::check_interval(xapp::AppReleaseChannel::STABLE), std::chrono::seconds(3600));
  EXPECT_EQ(xupdate::check_interval(xapp::AppReleaseChannel::BETA), std::chrono::seconds(60));
}

}  // namespace
