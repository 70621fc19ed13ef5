#pragma once
// Runs one (usually DISABLED_) test of the current test binary in a fresh
// process, with extra environment variables, and collects its exit status
// and its standard output and error. Database fault tests use it instead of
// fork(), which is unsafe in a process that has threads running.
//
//   auto child = testing_support::run_child_test("Child.DISABLED_Work", { "DB_PATH=/tmp/x" });
//   EXPECT_TRUE(child.exited && child.exit_code == 0) << child.output;

#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
  bool exited { false };     // ended through exit (else by a signal)
  int exit_code { -1 };
  int signal { 0 };
  std::string output;        // standard output and error, interleaved
};

ChildResult run_child_test(const std::string& test_name, const std::vector<std::string>& extra_env);

}  // namespace testing_support
