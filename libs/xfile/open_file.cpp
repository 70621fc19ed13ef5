/*
 * Starts the opener as a child process and turns the way it ends into a result. open_path hands
 * the text to run_opener as given and, if that fails, may run it a second time with the path
 * normalised. run_opener blocks its thread, polling the child until it ends or the wait limit
 * passes, so this work belongs on a background thread. OpenWork carries its own path and options
 * to such a thread and logs a failure, as it has no caller to return one to.
 */
#include "xfile/open_file.h"

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xlog/xlog.h"
#include "xstd/shared_string.h"

extern char** environ;

namespace xfile::open_file {

namespace {

// What xdg-open's exit statuses mean.
std::string_view exit_meaning(int code) {
  switch (code) {
    case 1: return "error in the command line";
    case 2: return "the file or link does not exist";
    case 3: return "a required tool could not be found";
    case 4: return "the action failed";
    default: return "it failed";
  }
}

// Ties the spawn actions to a scope, so each return from run_opener destroys them. Copying is
// deleted because two owners would destroy the same object twice.
class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&m_actions); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions {};
};

xstd::Result<void> run_opener(const OpenOptions& options, const std::string& argument) {
  FileActions actions;
  // The opener and what it starts get no terminal input, write nothing into
  // the program's own output and inherit none of its other descriptors.
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

  // posix_spawnp wants non-const pointers. They borrow the strings of options and argument, which
  // outlive the call, and the null ends the list.
  std::vector<char*> argv { const_cast<char*>(options.program.c_str()), const_cast<char*>(argument.c_str()), nullptr };
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, options.program.c_str(), actions.get(), nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself, so rc is reported and not errno.
  if (rc != 0) return xstd::Error::from_errno("failed to start " + options.program, rc);

  auto deadline = std::chrono::steady_clock::now() + options.wait_limit;
  auto pause = std::chrono::milliseconds(1);
  while (true) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == -1 && errno == EINTR) continue;
    if (done == -1) return xstd::Error::from_errno("failed to wait for " + options.program, errno);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return xstd::ok();
      if (WIFEXITED(status))
        return xstd::error(fmt::format("{} failed: {} (exit status {})", options.program, exit_meaning(WEXITSTATUS(status)),
                                       WEXITSTATUS(status)));
      // Without WUNTRACED, waitpid reports only children that have ended, so one that did not exit
      // was killed by a signal.
      return xstd::error(fmt::format("{} was stopped by signal {}", options.program, WTERMSIG(status)));
    }
    // Tested after waitpid, so even a wait limit of zero looks at the child once.
    if (std::chrono::steady_clock::now() >= deadline) {
      // Still running: it is showing the file. Reap it whenever it ends.
      std::thread([pid] {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) == -1 && errno == EINTR) {
        }
      }).detach();
      return xstd::ok();
    }
    std::this_thread::sleep_for(pause);
    // The pause runs 1, 2, 4, 8, 16 and then stays at 20 ms: a quick answer is seen early and a
    // slow one costs few wakeups.
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

// The absolute form of an existing path, or nothing.
std::optional<std::string> normalised(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || ec) return std::nullopt;
  auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  return absolute.lexically_normal().string();
}

}  // namespace

xstd::Result<void> open_path(std::string_view path, const OpenOptions& options) {
  // The argument travels as a C string, which a NUL would cut short: "a\0b" would open "a".
  if (path.find('\0') != std::string_view::npos) return xstd::error("path contains NUL byte(s)");
  std::string argument(path);
  auto first = run_opener(options, argument);
  if (first.ok()) return first;
  if (auto retry = normalised(argument)) {
    if (run_opener(options, *retry).ok()) return xstd::ok();
  }
  return std::move(first).context(fmt::format("failed to open {}", xstd::debug_quote(path)));
}

void OpenWork::operator()() const {
  auto result = open_path(path, options);
  if (result.ok() || !xlog::enabled(xlog::Level::Error)) return;
  // The target is the file name up to its last slash: "libs/app/view.cpp" gives "libs/app", and a
  // name without a slash is used whole.
  std::string_view file = where.file_name();
  auto slash = file.rfind('/');
  std::string_view target = slash == std::string_view::npos ? file : file.substr(0, slash);
  xlog::detail::emit(xlog::Level::Error, target, where.file_name(), where.line(), result.error().debug());
}

}  // namespace xfile::open_file
