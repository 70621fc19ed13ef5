/*
 * Starts openbox as a child process and waits until it manages the display or has ended. The
 * display connection serves only that wait; the child's pid is kept so that the destructor can
 * stop it.
 */
#include "testing/window_manager.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testing_support {

namespace {

// A managing window manager names its check window on the root.
bool managed(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data);
  // A missing property also returns Success, with a count of 0, so the status alone proves
  // nothing.
  const bool found = status == Success && data && count == 1;
  if (data) XFree(data);
  return found;
}

}  // namespace

WindowManager::WindowManager() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  m_pid = ::fork();
  if (m_pid == 0) {
    ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (m_pid > 0) {
    // Up to 200 tries 25 ms apart, so about 5 seconds before giving up with ok() false.
    for (int i = 0; i < 200 && !m_ready; ++i) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;  // ended: not installed, or refused the display
        break;
      }
      m_ready = managed(display);
      if (!m_ready) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  XCloseDisplay(display);
}

// The pid is -1 if no child was started or it was already reaped. Otherwise the wait after the
// signal leaves no zombie behind.
WindowManager::~WindowManager() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
}

}  // namespace testing_support
