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

// The same test started without waiting for it, its output written to a
// file, for a test that kills it at an instant of its choosing:
//
//   auto child = testing_support::start_child_test("Child.DISABLED_Work", env, dir / "child.log");
//   child.kill();                  // SIGKILL
//   ChildResult ended = child.wait();
class ChildProcess {
 public:
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills and reaps a child still running.
  ~ChildProcess();

  bool started() const { return m_pid > 0; }
  void kill();
  // Waits for the end; the output is the log file's text.
  ChildResult wait();

 private:
  friend ChildProcess start_child_test(const std::string&, const std::vector<std::string>&, const std::string&);
  ChildProcess(int pid, std::string output_path) : m_pid(pid), m_output_path(std::move(output_path)) {}
  int m_pid { -1 };
  std::string m_output_path;
};

ChildProcess start_child_test(const std::string& test_name, const std::vector<std::string>& extra_env,
                              const std::string& output_path);

}  // namespace testing_support
