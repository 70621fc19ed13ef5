/*
 * Runs this same test program again as a child limited by a filter to the named test, and reports
 * how it ended and what it printed. start_child_test sends the output to a file and returns a
 * ChildProcess to kill or wait on; run_child_test reads the output through a pipe and returns once
 * the child is done. Both build the child's arguments and environment with ChildArgs.
 */
#include "testing/db_child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "testing/spawned_process.h"
#include "xstd/panic.h"

extern char** environ;

namespace testing_support {

namespace {

// argv and envp point into the strings held beside them, so the object must outlive the spawn
// call, and a copy's pointers would still lead into the original.
struct ChildArgs {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter;
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv;
  std::vector<std::string> env_strings;
  std::vector<char*> envp;

  ChildArgs(const std::string& test_name, const std::vector<std::string>& extra_env)
      : filter("--gtest_filter=" + test_name), env_strings(extra_env) {
    argv = { self.data(), filter.data(), disabled.data(), nullptr };
    // The extra variables stand ahead of the inherited ones, so a lookup that takes the first
    // match, as glibc's getenv does, finds the extra value of a repeated name.
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    // Pointers are taken only once env_strings has stopped growing; a reallocation would leave
    // earlier ones dangling.
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

ChildResult ended(int status) {
  const ProcessEnd end = process_end(status);
  ChildResult result;
  result.exited = end.exited;
  result.exit_code = end.exit_code;
  result.signal = end.signal;
  return result;
}

}  // namespace

ChildProcess start_child_test(const std::string& test_name, const std::vector<std::string>& extra_env,
                              const std::string& output_path) {
  ChildArgs args(test_name, extra_env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in order, so stdout is already the file when stderr is made to follow it.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = -1;
  int rc = posix_spawn(&child, args.self.c_str(), &actions, nullptr, args.argv.data(), args.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn is stored as pid -1, on which kill() does nothing and wait() returns a default
  // result.
  return ChildProcess(rc == 0 ? child : -1, output_path);
}

// The source is left with pid -1, so just one object kills and reaps the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_output_path(std::move(other.m_output_path)) {}

ChildProcess::~ChildProcess() {
  if (m_pid <= 0) return;
  // Killing comes first, or the wait would last as long as the child kept running.
  kill();
  (void)wait();
}

void ChildProcess::kill() {
  if (m_pid > 0) ::kill(m_pid, SIGKILL);
}

ChildResult ChildProcess::wait() {
  ChildResult result;
  if (m_pid <= 0) return result;
  int status = 0;
  if (waitpid(m_pid, &status, 0) == m_pid) result = ended(status);
  // A reaped pid may be given to another process, so it is forgotten: a later kill() cannot hit a
  // stranger.
  m_pid = -1;
  std::ifstream in(m_output_path, std::ios::binary);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

ChildResult run_child_test(const std::string& test_name, const std::vector<std::string>& extra_env) {
  ChildArgs args(test_name, extra_env);
  int fds[2];
  if (pipe(fds) != 0) xstd::panic("cannot create a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t child = -1;
  int rc = posix_spawn(&child, args.self.c_str(), &actions, nullptr, args.argv.data(), args.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds its own write end open, the pipe never reports end of file and the read
  // loop below would not finish.
  close(fds[1]);
  ChildResult result;
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  std::string output;
  char buffer[4096];
  // The pipe is drained before waitpid, since a child that filled it would block on its write and
  // never exit.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    result.output = std::move(output);
    return result;
  }
  result = ended(status);
  result.output = std::move(output);
  return result;
}

}  // namespace testing_support
