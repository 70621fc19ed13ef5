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
  EXPECT_EQ(v.pre, (std::vector<std::string> {"beta", "1"}));
  EXPECT_EQ(v.build, (std::vector<std::string> {"build", "7"}));
  EXPECT_EQ(v.to_string(), "0.16.0-beta.1+build.7");
  EXPECT_EQ(SemanticVersion::parse("0.15.0").value().to_string(), "0.15.0");
}

TEST(SemanticVersion, RefusesMalformedTexts) {
  for (const char* text : {"", "0.15", "0.15.0.1", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-01", "1.2.3+",
                           "1.2.3 ", " 1.2.3", "1.2.3-a_b", "99999999999999999999.0.0"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(SemanticVersion::parse(text).is_error());
  }
  // Build metadata may have leading zeros.
  EXPECT_TRUE(SemanticVersion::parse("1.2.3+001").ok());
}

TEST(UpdateManager, CheckIntervalFollowsTheChannel) {
  EXPECT_EQ(xupdate::check_interval(xapp::AppReleaseChannel::STABLE), std::chrono::seconds(3600));
  EXPECT_EQ(xupdate::check_interval(xapp::AppReleaseChannel::BETA), std::chrono::seconds(60));
}

}  // namespace
