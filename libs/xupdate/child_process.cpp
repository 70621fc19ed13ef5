/*
 * Starts child processes with posix_spawn and reports their end through a oneshot channel.
 * SpawnSetup holds the spawn settings; a detached thread per child does the blocking work, so the
 * awaiting coroutine does not block on it. For a captured run that thread first drains both pipes,
 * then reaps the child, then sends the result. For an inherited run the child keeps this program's
 * standard streams and the thread only waits and sends the exit code.
 */
#include "xupdate/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "xstd/unique_fd.h"

extern char** environ;

namespace xupdate {

namespace {

// posix_spawn's attributes and file actions, released when done.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawnattr_init(&m_attr);
    ::posix_spawn_file_actions_init(&m_actions);
    // NOTE: the child starts with default signal handling and no blocked
    // signals, whatever this program set up for its own threads.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, while a handler does not, so SIGPIPE has to be
    // reset by name.
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&m_attr, &none);
    ::posix_spawnattr_setsigdefault(&m_attr, &defaults);
    ::posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&m_actions);
    ::posix_spawnattr_destroy(&m_attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &m_actions; }

  xstd::Result<pid_t> spawn(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return xstd::error("no program to start");
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv and are needed only during the spawn call; the list must end
    // in a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error code instead of setting errno, and it does not search PATH, so
    // the first argument must be a path to the program.
    if (int code = ::posix_spawn(&pid, argv.front().c_str(), &m_actions, &m_attr, args.data(), environ); code != 0)
      return xstd::Error::from_errno("unable to start " + argv.front(), code);
    return pid;
  }

 private:
  posix_spawnattr_t m_attr {};
  posix_spawn_file_actions_t m_actions {};
};

int wait_for_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Reads both pipes until each has ended.
void drain_pipes(xstd::UniqueFd out_fd, xstd::UniqueFd err_fd, CapturedRun& run) {
  char buffer[8192];
  // Both pipes are polled together, because a child blocked on a full pipe nobody reads would
  // never end the other.
  pollfd fds[2] = {{out_fd.get(), POLLIN, 0}, {err_fd.get(), POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // poll skips a negative descriptor, so the ended pipe no longer wakes the loop; the
        // descriptor itself is closed by its UniqueFd.
        fds[i].fd = -1;
        --open;
        continue;
      }
      sinks[i]->append(buffer, static_cast<std::size_t>(n));
    }
  }
}

template <class F>
xstd::Result<void> on_waiting_thread(const std::string& program, F f) {
  try {
    std::thread(std::move(f)).detach();
  } catch (const std::system_error& e) {
    return xstd::error("unable to wait for " + program + ": " + e.what());
  }
  return {};
}

xstd::Result<scheduler::Receiver<xstd::Result<CapturedRun>>> start_captured(const std::vector<std::string>& argv) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps these ends out of the child; the copies made by dup2 below do not carry
  // the flag.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return xstd::Error::from_errno("unable to make a pipe", errno);
  xstd::UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return xstd::Error::from_errno("unable to make a pipe", errno);
  xstd::UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(setup.actions(), out_write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(setup.actions(), err_write.get(), STDERR_FILENO);
  pid_t pid = TRY(setup.spawn(argv));
  // The child holds the writing ends now; the reads end when it closes them.
  out_write.reset();
  err_write.reset();

  auto [sender, receiver] = scheduler::oneshot<xstd::Result<CapturedRun>>();
  TRY(on_waiting_thread(argv.front(), [pid, program = argv.front(), out = std::move(out_read), err = std::move(err_read),
                                       sender = std::move(sender)]() mutable {
    CapturedRun run;
    drain_pipes(std::move(out), std::move(err), run);
    // Waiting comes after draining: a child stuck on a full pipe would never exit.
    run.exit_code = wait_for_exit(pid);
    if (run.exit_code < 0) {
      sender.send(xstd::Error::from_errno("unable to wait for " + program, errno));
      return;
    }
    sender.send(std::move(run));
  }));
  return std::move(receiver);
}

}  // namespace

scheduler::Task<xstd::Result<CapturedRun>> run_captured(std::vector<std::string> argv) {
  // A failure to spawn is known here, before the coroutine first waits.
  auto started = start_captured(argv);
  if (started.is_error()) co_return std::move(started).error();
  auto receiver = std::move(started).value();
  std::optional<xstd::Result<CapturedRun>> ran = co_await receiver;
  if (!ran) co_return xstd::error("unable to wait for " + argv.front());
  co_return std::move(*ran);
}

xstd::Result<scheduler::Receiver<int>> start_inherited(std::vector<std::string> argv) {
  SpawnSetup setup;
  pid_t pid = TRY(setup.spawn(argv));
  auto [sender, receiver] = scheduler::oneshot<int>();
  // If the wait itself fails, the receiver gets -1 as the exit code.
  TRY(on_waiting_thread(argv.front(), [pid, sender = std::move(sender)]() mutable { sender.send(wait_for_exit(pid)); }));
  return std::move(receiver);
}

}  // namespace xupdate
