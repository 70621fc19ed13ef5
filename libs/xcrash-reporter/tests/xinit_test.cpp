/*
 * Checks how the choice of endpoint decides whether a scope exists, and that the guard's end
 * removes it. The client is global to the process and the variable to its environment, so each
 * test starts from what the one before left behind.
 */
#include "xcrash-reporter/xinit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(CrashReporter, WithoutAnEndpointItRunsDisabledAndDropsTagsAndBreadcrumbs) {
  ::unsetenv("QUORVEL_CRASH_REPORT_ENDPOINT");
  // A guard comes back even when disabled; only an invalid compiled-in endpoint yields none.
  auto guard = xcrash_reporter::init({"0.15.0", ""});
  ASSERT_TRUE(guard);
  EXPECT_FALSE(xcrash_reporter::is_active());
  xcrash_reporter::set_tag("machine_fingerprint", "abc");
  xcrash_reporter::add_breadcrumb({"App initialized", "lifecycle"});
  EXPECT_FALSE(xcrash_reporter::active_scope());
}

TEST(CrashReporter, AnEndpointFromTheEnvironmentActivatesTheScopeUntilTheGuardGoes) {
  ::setenv("QUORVEL_CRASH_REPORT_ENDPOINT", "https://reports.example/1", 1);
  {
    auto guard = xcrash_reporter::init({"0.15.0", ""});
    ASSERT_TRUE(guard);
    EXPECT_TRUE(xcrash_reporter::is_active());
    xcrash_reporter::set_tag("machine_fingerprint", "abc");
    xcrash_reporter::set_tag("machine_fingerprint", "def");
    xcrash_reporter::add_breadcrumb({"App initialized", "lifecycle"});
    auto scope = xcrash_reporter::active_scope();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->release, "0.15.0");
    // Setting the same key twice leaves one entry with the later value.
    EXPECT_EQ(scope->tags, (std::vector<std::pair<std::string, std::string>> {{"machine_fingerprint", "def"}}));
    ASSERT_EQ(scope->breadcrumbs.size(), 1u);
    EXPECT_EQ(scope->breadcrumbs[0].category, "lifecycle");
    // The breadcrumb was built from message and category alone, so its type is the struct's
    // default.
    EXPECT_EQ(scope->breadcrumbs[0].type, "default");
  }
  EXPECT_FALSE(xcrash_reporter::is_active());
  ::unsetenv("QUORVEL_CRASH_REPORT_ENDPOINT");
}

TEST(CrashReporter, AnUnparsableCompiledInEndpointStartsNothing) {
  EXPECT_FALSE(xcrash_reporter::init({"0.15.0", "not a url"}));
  EXPECT_FALSE(xcrash_reporter::is_active());
  EXPECT_TRUE(xcrash_reporter::is_valid_endpoint("http://h"));
  EXPECT_FALSE(xcrash_reporter::is_valid_endpoint("https://"));
}

}  // namespace
