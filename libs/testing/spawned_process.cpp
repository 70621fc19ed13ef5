#include "testing/spawned_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace testing_support {

ProcessEnd process_end(int status) {
  ProcessEnd end;
  end.exited = WIFEXITED(status);
  if (end.exited) end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

SpawnedProcess::SpawnedProcess(std::vector<std::string> argv, std::vector<std::string> env, std::filesystem::path log,
                               std::optional<std::string> input)
    : m_log(std::move(log)) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int in[2] = {-1, -1};
  if (input && ::pipe2(in, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = -1;
  // The path is the first argument as given: a test names programs fully.
  const int rc = ::posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (input) {
    ::close(in[0]);
    if (rc == 0) {
      const std::string& text = *input;
      std::size_t written = 0;
      while (written < text.size()) {
        const ssize_t n = ::write(in[1], text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
      }
    }
    ::close(in[1]);
  }
  if (rc == 0) m_pid = child;
}

SpawnedProcess::~SpawnedProcess() {
  if (m_pid <= 0 || m_end) return;
  ::kill(m_pid, SIGCONT);
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
}

void SpawnedProcess::signal(int number) const {
  if (m_pid > 0 && !m_end) ::kill(m_pid, number);
}

std::optional<ProcessEnd> SpawnedProcess::wait(std::chrono::milliseconds guard) {
  if (m_end || m_pid <= 0) return m_end;
  const auto until = std::chrono::steady_clock::now() + guard;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
      m_end = process_end(status);
      return m_end;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool SpawnedProcess::running() { return started() && !wait(std::chrono::milliseconds(0)); }

std::string SpawnedProcess::output() const {
  std::ifstream in(m_log);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> environment_without(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const auto& n : names) dropped = dropped || n == name;
    if (!dropped) out.push_back(entry);
  }
  return out;
}

std::vector<std::string> home_environment(const std::filesystem::path& home, const std::filesystem::path& runtime,
                                          std::vector<std::string> also_without) {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "XDG_RUNTIME_DIR", "ASAN_OPTIONS"})
    also_without.emplace_back(name);
  auto env = environment_without(also_without);
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_DATA_HOME=" + (home / ".local" / "share").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
  return env;
}

}  // namespace testing_support
