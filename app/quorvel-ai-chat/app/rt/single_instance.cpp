/*
 * Holds a data folder for one running program and lets a later start ask that program to show its
 * window. claim takes the folder's lock, replaces the socket in it and returns the object that
 * owns both; serve starts the thread of listen, which passes each checked connection on as a
 * ShowRequest. hand_over is the later start's side: it connects, sends the show line and waits for
 * the line that ShowRequest::shown writes. The socket's name is made and removed only while the
 * lock is held.
 */
#include "app/rt/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "xdirs/xdirs.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::app::rt {

namespace {

constexpr std::string_view kInstanceTarget = "quorvel_ai_chat::app::rt::single_instance";
constexpr std::string_view kShowLine = "show\n";
constexpr std::string_view kShownLine = "shown\n";
// How long a request may take to arrive once connected.
constexpr int kRequestMilliseconds = 1000;

// Reads errno, so it has to run before another call, such as close, can change it.
std::string os_error(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// The socket's address through the folder's descriptor: short whatever the
// folder's own path, which may pass the 108 bytes an address holds.
sockaddr_un socket_address(int folder) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  // Descriptor 7 gives /proc/self/fd/7/instance.socket, 31 characters. The path names the folder
  // only while this process keeps the descriptor open.
  std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%.*s", folder,
                static_cast<int>(kInstanceSocket.size()), kInstanceSocket.data());
  return address;
}

// The other end runs as this user.
bool same_user(int connection) {
  ucred peer {};
  socklen_t length = sizeof peer;
  // Credentials that cannot be read count as another user's.
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

// Reads up to `expected`'s length; true when exactly it came before the deadline.
bool read_line(int connection, std::string_view expected, std::chrono::steady_clock::time_point deadline) {
  std::string got;
  while (got.size() < expected.size()) {
    // Rounded up, so that 0.4 ms left still waits 1 ms; rounded down it would be 0, and the read
    // would give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd {connection, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;  // the top of the loop sees the deadline
    if (ready < 0) return false;
    char buffer[16];
    // Asks for no more than is still missing: with 3 of 5 bytes read, at most 2. What follows the
    // line stays unread.
    const ssize_t n = ::read(connection, buffer, std::min(sizeof buffer, expected.size() - got.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got == expected;
}

bool write_all(int connection, std::string_view text) {
  while (!text.empty()) {
    // Without MSG_NOSIGNAL, sending to an end that has closed would raise SIGPIPE, which by
    // default ends the program.
    const ssize_t n = ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// Closes the connection held so far, unanswered, and leaves the other request with -1, so that
// each descriptor is closed once.
ShowRequest& ShowRequest::operator=(ShowRequest&& other) noexcept {
  if (this != &other) {
    if (m_connection >= 0) ::close(m_connection);
    m_connection = std::exchange(other.m_connection, -1);
  }
  return *this;
}

ShowRequest::~ShowRequest() {
  if (m_connection >= 0) ::close(m_connection);
}

// Answers once: the descriptor is -1 afterwards, so a second call, or one on a moved-from request,
// does nothing.
void ShowRequest::shown() {
  if (m_connection < 0) return;
  if (!write_all(m_connection, kShownLine)) XLOG_DEBUG(kInstanceTarget, "the later start left before the answer");
  ::close(std::exchange(m_connection, -1));
}

xstd::Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::filesystem::path& folder) {
  std::error_code ec;
  xdirs::make_private_dir(folder, ec);
  if (ec) return xstd::error("unable to make the data folder " + folder.string() + ": " + ec.message());
  // The lock lasts as long as this open folder does; O_CLOEXEC keeps a program started from this
  // one from inheriting it and holding the lock on.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return xstd::error(os_error("unable to open the data folder " + folder.string()));
  if (::flock(dir, LOCK_EX | LOCK_NB) != 0) {
    // Kept aside because close may change errno, and put back below for os_error.
    const int error = errno;
    ::close(dir);
    if (error == EWOULDBLOCK) return std::unique_ptr<SingleInstance>();
    errno = error;
    return xstd::error(os_error("unable to lock the data folder " + folder.string()));
  }
  // The lock is ours: a socket left by a program that was killed goes.
  const sockaddr_un address = socket_address(dir);
  ::unlink(address.sun_path);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int stop = ::eventfd(0, EFD_CLOEXEC);
  // The text is made before the closes, which could overwrite errno.
  const auto fail = [&](std::string_view what) {
    auto error = xstd::error(os_error(what));
    if (listener >= 0) ::close(listener);
    if (stop >= 0) ::close(stop);
    ::close(dir);
    return error;
  };
  if (listener < 0 || stop < 0) return fail("unable to make the instance socket");
  // The private folder keeps other users from the socket; the peer checks
  // say the same where the folder is shared.
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0)
    return fail("unable to listen in the data folder");
  auto instance = std::unique_ptr<SingleInstance>(new SingleInstance(dir, listener, stop));
  return instance;
}

SingleInstance::SingleInstance(int folder, int listener, int stop)
    : m_folder(folder), m_listener(listener), m_stop(stop) {}

// Wakes the thread and joins it before closing what it polls; a request in hand is finished first,
// so this can block as long as m_show runs. The folder is closed last, as that gives up the lock.
SingleInstance::~SingleInstance() {
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_stop, &one, sizeof one);
    m_thread.join();
  }
  // While the lock is held: no later start has made a socket of its own yet.
  const sockaddr_un address = socket_address(m_folder);
  ::unlink(address.sun_path);
  ::close(m_listener);
  ::close(m_stop);
  ::close(m_folder);
}

// Does nothing once a thread was started, even if listen has returned since. m_show is set before
// the thread starts, because the thread reads it without a mutex.
void SingleInstance::serve(xstd::UniqueFunction<void(ShowRequest)> show) {
  if (m_thread.joinable()) return;
  m_show = std::move(show);
  m_thread = std::thread([this] { listen(); });
}

void SingleInstance::listen() {
  for (;;) {
    pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_stop, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      XLOG_ERROR(kInstanceTarget, "{}", os_error("later starts are not heard any more"));
      return;
    }
    // Looked at before accepting, so a stop goes ahead of waiting requests.
    if (fds[1].revents & POLLIN) return;
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Owns the connection from here, so each continue below closes it.
    ShowRequest request(connection);
    if (!same_user(connection)) {
      XLOG_ERROR(kInstanceTarget, "a request from another user was refused");
      continue;
    }
    // Connections are taken in turn, so a silent one holds up the next for about a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestMilliseconds);
    if (!read_line(connection, kShowLine, deadline)) {
      XLOG_DEBUG(kInstanceTarget, "a request that was not one was dropped");
      continue;
    }
    // Runs on this thread: the next request waits until the function returns.
    m_show(std::move(request));
  }
}

HandOver hand_over(const std::filesystem::path& folder, std::chrono::milliseconds bound) {
  // One deadline for all the tries and the wait for the answer.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return {HandOver::Outcome::Failed, os_error("unable to open the data folder " + folder.string())};
  // Closes the folder on each way out, which also drops a lock taken below: FolderFree does not
  // leave the caller holding it.
  struct CloseFolder {
    int fd;
    ~CloseFolder() { ::close(fd); }
  } close_folder {dir};
  const sockaddr_un address = socket_address(dir);
  const std::string within = " within " + std::to_string(bound.count()) + " ms";
  for (;;) {
    // Each try needs a new socket, as the state of one whose connect failed is unspecified.
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return {HandOver::Outcome::Failed, os_error("unable to make a socket")};
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      HandOver answer {HandOver::Outcome::Shown, {}};
      if (!same_user(connection)) {
        answer = {HandOver::Outcome::Failed, "the running program is another user's"};
      } else if (!write_all(connection, kShowLine) || !read_line(connection, kShownLine, deadline)) {
        answer = {HandOver::Outcome::Failed, "it did not show its window" + within};
      }
      ::close(connection);
      return answer;
    }
    // Read before close and flock can change errno.
    const std::string reason = std::strerror(errno);
    ::close(connection);
    // Not listening: still starting, or ended since the lock was seen.
    if (::flock(dir, LOCK_EX | LOCK_NB) == 0) return {HandOver::Outcome::FolderFree, {}};
    // Gives up when the next try would not come before the deadline: with a bound of 2000 ms, from
    // about 1950 ms on.
    if (std::chrono::steady_clock::now() + std::chrono::milliseconds(50) >= deadline) {
      return {HandOver::Outcome::Failed, "it could not be reached" + within + ": " + reason};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace quorvel_ai_chat::app::rt
