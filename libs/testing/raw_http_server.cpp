/*
 * Answers TCP connections on loopback with a script the test supplies, so the test decides each
 * byte sent and how the connection ends. An acceptor thread starts one worker per connection; the
 * worker wraps the socket in a Connection, reads a request first if asked to, and runs the script.
 * All threads share State, whose mutex guards the stopping flag and the worker list. The
 * destructor raises that flag, wakes the acceptor and joins every thread; pauses end at once, and
 * reads look at the flag at least every 20 ms or so.
 */
#include "testing/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "xstd/panic.h"

namespace testing_support {
namespace {

// Port 0 lets the kernel choose a free port, which is read back into `port`. The caller owns the
// returned descriptor; a failure to create, bind or listen panics.
int listen_loopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) xstd::panic("raw test server cannot make a socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0)
    xstd::panic("raw test server cannot listen on loopback");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

// The threads hold plain pointers or references to this, which stay valid because the server's
// destructor joins them before letting go of it.
struct RawHttpServer::State {
  Script script;
  bool read_first { true };
  int listen_fd { -1 };
  int port { 0 };
  int wake_pipe[2] { -1, -1 };
  std::thread acceptor;
  std::atomic<int> accepted { 0 };

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping { false };
  // Finished workers stay here too, until the destructor joins them.
  std::vector<std::thread> workers;

  // True when the full time passed, false when the server is stopping. The predicate covers a stop
  // raised before the wait begins as well as spurious wake-ups.
  bool sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, duration, [&] { return stopping; });
  }
  bool is_stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }
};

namespace {

class Connection final : public RawConnection {
 public:
  Connection(RawHttpServer::State& state, int fd) : m_state(state), m_fd(fd) {}
  ~Connection() override {
    if (m_fd >= 0) ::close(m_fd);
  }

  const ServedRequest& request() const override { return m_request; }

  bool read_request(std::chrono::milliseconds limit) override {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t head_end;
    // A request may arrive in pieces of any size, so the buffer is searched again after each read.
    // One deadline covers head and body together.
    while ((head_end = m_buffer.find("\r\n\r\n")) == std::string::npos)
      if (!fill(deadline)) return false;
    ServedRequest request;
    std::string head = m_buffer.substr(0, head_end);
    // What stays in the buffer is the start of the body or of a following request, where the next
    // read goes on.
    m_buffer.erase(0, head_end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which gives the target "/a?b=1" and
    // the path "/a".
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = line.find(' ', sp1 + 1);
    request.method = line.substr(0, sp1);
    request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      std::size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      std::string header = head.substr(pos, end - pos);
      pos = end + 2;
      std::size_t colon = header.find(':');
      if (colon == std::string::npos) continue;
      std::size_t value_begin = header.find_first_not_of(" \t", colon + 1);
      request.headers.emplace_back(header.substr(0, colon),
                                   value_begin == std::string::npos ? "" : header.substr(value_begin));
    }
    std::size_t length = 0;
    // Without Content-Length the body counts as empty; a chunked one stays in the buffer for
    // read_chunked_body.
    if (auto cl = request.header("content-length")) length = std::stoul(*cl);
    while (m_buffer.size() < length)
      if (!fill(deadline)) return false;
    request.body = m_buffer.substr(0, length);
    m_buffer.erase(0, length);
    // Replaced only once the whole request is in, so after a failed read request() still gives the
    // one before.
    m_request = std::move(request);
    return true;
  }

  // Goes on from where read_request left the buffer, so the head must have been read first. Each
  // element is one chunk as the client framed it, and the limit covers the whole body.
  std::optional<std::vector<std::string>> read_chunked_body(std::chrono::milliseconds limit) override {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> chunks;
    for (;;) {
      std::size_t line_end;
      while ((line_end = m_buffer.find("\r\n")) == std::string::npos)
        if (!fill(deadline)) return std::nullopt;
      std::size_t size = 0;
      try {
        // The size is hexadecimal, so "1a" means 26 bytes; parsing stops at the first other
        // character, which skips a chunk extension.
        size = std::stoul(m_buffer.substr(0, line_end), nullptr, 16);
      } catch (...) {
        return std::nullopt;
      }
      m_buffer.erase(0, line_end + 2);
      // The 2 is the line end that follows the chunk's data and is not part of it.
      while (m_buffer.size() < size + 2)
        if (!fill(deadline)) return std::nullopt;
      if (size == 0) {
        // No trailers expected: the last chunk ends with an empty line.
        m_buffer.erase(0, 2);
        return chunks;
      }
      chunks.push_back(m_buffer.substr(0, size));
      m_buffer.erase(0, size + 2);
    }
  }

  bool write(std::string_view bytes) override {
    while (!bytes.empty() && m_fd >= 0) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end the
      // test process. send may take only part of the bytes, hence the loop.
      ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return bytes.empty();
  }

  bool pause(std::chrono::milliseconds duration) override { return m_state.sleep(duration); }

  void close() override {
    if (m_fd < 0) return;
    ::shutdown(m_fd, SHUT_WR);
    ::close(m_fd);
    // Marks the connection as closed, so later calls and the destructor leave alone a descriptor
    // number that may be in use again.
    m_fd = -1;
  }

  void reset() override {
    if (m_fd < 0) return;
    // Lingering switched on with a time of zero makes close drop unsent data and send a reset
    // instead of an orderly end.
    linger lin { 1, 0 };
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &lin, sizeof lin);
    ::close(m_fd);
    m_fd = -1;
  }

  // Bytes the client still sends are read and thrown away, since the end of the stream only shows
  // after them.
  bool wait_for_client_close(std::chrono::milliseconds limit) override {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      char scratch[4096];
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || m_state.is_stopping() || m_fd < 0) return false;
      pollfd p { m_fd, POLLIN, 0 };
      int ready = ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 20)));
      if (ready <= 0) continue;
      ssize_t n = ::recv(m_fd, scratch, sizeof scratch, 0);
      if (n == 0) return true;
      if (n < 0 && errno != EINTR && errno != EAGAIN) return true;  // reset by the client
    }
  }

 private:
  // Adds at least one byte to the buffer or returns false: deadline passed, server stopping,
  // socket closed here, peer finished or read failed. Polling in slices of at most 20 ms lets a
  // stop be noticed long before the deadline.
  bool fill(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || m_state.is_stopping() || m_fd < 0) return false;
      pollfd p { m_fd, POLLIN, 0 };
      int ready = ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 20)));
      if (ready <= 0) continue;
      char chunk[8192];
      ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
  }

  RawHttpServer::State& m_state;
  int m_fd;
  std::string m_buffer;
  ServedRequest m_request;
};

}  // namespace

RawHttpServer::RawHttpServer(Script script, bool read_request) : m_state(std::make_shared<State>()) {
  State* state = m_state.get();
  state->script = std::move(script);
  state->read_first = read_request;
  state->listen_fd = listen_loopback(state->port);
  // The acceptor polls without a time limit, so a byte in this pipe is what gets it out.
  if (::pipe2(state->wake_pipe, O_CLOEXEC) != 0) xstd::panic("raw test server cannot make a pipe");
  state->acceptor = std::thread([state] {
    for (;;) {
      pollfd fds[2] = {{state->listen_fd, POLLIN, 0}, {state->wake_pipe[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      int fd = ::accept4(state->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Counted before anything is read, so connections that never send a request are included.
      state->accepted.fetch_add(1);
      // The flag check and the new worker share one lock, so no worker is started once stopping is
      // set.
      std::lock_guard lock(state->mutex);
      if (state->stopping) {
        ::close(fd);
        return;
      }
      state->workers.emplace_back([state, fd] {
        Connection connection(*state, fd);
        // On a failed read the script does not run, and the Connection's destructor closes the
        // socket.
        if (state->read_first && !connection.read_request(std::chrono::seconds(10))) return;
        state->script(connection);
      });
    }
  });
}

RawHttpServer::~RawHttpServer() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
  }
  m_state->changed.notify_all();
  char byte = 0;
  (void)::write(m_state->wake_pipe[1], &byte, 1);
  // Joined before the list is taken, so no worker can be added afterwards.
  m_state->acceptor.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(m_state->mutex);
    // The threads are joined without the lock, because a worker needs that mutex in sleep and
    // is_stopping and would otherwise never finish.
    workers.swap(m_state->workers);
  }
  for (auto& worker : workers) worker.join();
  ::close(m_state->listen_fd);
  ::close(m_state->wake_pipe[0]);
  ::close(m_state->wake_pipe[1]);
}

int RawHttpServer::port() const { return m_state->port; }

std::string RawHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_state->port) + std::string(path);
}

int RawHttpServer::connections() const { return m_state->accepted.load(); }

// The port was free a moment ago and nothing holds it now, so a connection is refused unless
// another socket takes it meanwhile.
int unused_loopback_port() {
  int port = 0;
  int fd = listen_loopback(port);
  ::close(fd);
  return port;
}

}  // namespace testing_support
