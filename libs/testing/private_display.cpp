#include "testing/private_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

PrivateDisplay::PrivateDisplay(DisplayOptions options) {
  if (const char* display = std::getenv("DISPLAY")) m_previous = display;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return;
  const pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child == 0) {
    // A test that aborts runs no destructor: the server goes with it rather
    // than living on, and it holds none of the test's output, which the
    // test runner reads to its end.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    if (int null = ::open("/dev/null", O_RDWR); null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      if (null > STDERR_FILENO) ::close(null);
    }
    ::close(pipe_fds[0]);
    const std::string fd = std::to_string(pipe_fds[1]);
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    const std::string dpi = options.dpi ? std::to_string(*options.dpi) : std::string();
    // No reset when the last client leaves: a client connecting meanwhile
    // (a test's window right after its setxkbmap) is turned away.
    std::vector<const char*> argv {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                                   "tcp", "-noreset"};
    if (options.dpi) argv.insert(argv.end(), {"-dpi", dpi.c_str()});
    argv.push_back(nullptr);
    ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (child < 0) {
    ::close(pipe_fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  char c = 0;
  while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipe_fds[0]);
  if (number.empty()) {
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return;
  }
  m_server = child;
  m_name = ":" + number;
  ::setenv("DISPLAY", m_name.c_str(), 1);
}

void PrivateDisplay::kill_server() {
  if (m_server <= 0) return;
  ::kill(m_server, SIGKILL);
  ::waitpid(m_server, nullptr, 0);
  m_killed = true;
}

PrivateDisplay::~PrivateDisplay() {
  if (m_server <= 0) return;
  if (!m_killed) {
    ::kill(m_server, SIGTERM);
    ::waitpid(m_server, nullptr, 0);
  }
  if (m_previous) ::setenv("DISPLAY", m_previous->c_str(), 1);
  else ::unsetenv("DISPLAY");
}

}  // namespace testing_support
