#pragma once
// SpawnedProcess: a program run by a test as a user would run it: its own
// argument vector and environment, text on its standard input, its
// standard output and error into one log file. Ended with the value (a
// signal, then reaped) unless the test waited for it.
//
//   testing_support::SpawnedProcess p({"/usr/bin/env"}, {"HOME=/tmp/x"}, dir / "env.log");
//   auto ended = p.wait(std::chrono::seconds(30));   // none: still running then
//   EXPECT_EQ(ended->exit_code, 0) << p.output();

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessEnd {
  bool exited { false };  // through exit (else by a signal)
  int exit_code { -1 };
  int signal { 0 };
};

// What waitpid's status says.
ProcessEnd process_end(int status);

class SpawnedProcess {
 public:
  SpawnedProcess(std::vector<std::string> argv, std::vector<std::string> env, std::filesystem::path log,
                 std::optional<std::string> input = std::nullopt);
  ~SpawnedProcess();
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  bool started() const { return m_pid > 0; }
  pid_t pid() const { return m_pid; }
  void signal(int number) const;
  // Waits at most `guard` (a bound against a hang, not a measure); none
  // while it still runs then.
  std::optional<ProcessEnd> wait(std::chrono::milliseconds guard);
  bool running();
  // What it wrote so far.
  std::string output() const;

 private:
  pid_t m_pid { -1 };
  std::optional<ProcessEnd> m_end;
  std::filesystem::path m_log;
};

// The variables of this process's environment, as "NAME=value", without
// the named ones.
std::vector<std::string> environment_without(const std::vector<std::string>& names);

// This process's environment for a program started as a user of `home`
// starts it: HOME and the XDG folders under it, XDG_RUNTIME_DIR `runtime`,
// the leak checker's report off (it would change the exit status); none of
// `also_without`.
std::vector<std::string> home_environment(const std::filesystem::path& home, const std::filesystem::path& runtime,
                                          std::vector<std::string> also_without = {});

}  // namespace testing_support
