#pragma once
// RawHttpServer: a TCP server on 127.0.0.1 (a free port) whose replies are
// raw bytes written by a script, for what a well-behaved server never does:
// stalling, resetting the connection, malformed or oversize heads, cut
// bodies. Each connection runs the script on its own thread, after the
// request head (and a Content-Length body) has been read.
//
//   RawHttpServer server([](RawConnection& c) {
//     c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n");
//     c.reset();  // RST instead of the last chunk
//   });

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "testing/http_server.h"

namespace testing_support {

class RawConnection {
 public:
  virtual ~RawConnection() = default;
  // The request that was read before the script started (empty when the
  // server was told not to read).
  virtual const ServedRequest& request() const = 0;
  // Reads one more request head and body on this connection; false when
  // the client closed or `limit` passed.
  virtual bool read_request(std::chrono::milliseconds limit) = 0;
  // Reads a chunked request body that follows the head, chunk by chunk as
  // the client framed it; nullopt when it is malformed, cut or late.
  virtual std::optional<std::vector<std::string>> read_chunked_body(std::chrono::milliseconds limit) = 0;
  virtual bool write(std::string_view bytes) = 0;
  // Waits; returns early (false) when the server is stopping.
  virtual bool pause(std::chrono::milliseconds duration) = 0;
  // Closes orderly (FIN).
  virtual void close() = 0;
  // Closes with a reset (RST).
  virtual void reset() = 0;
  // True when the client closed its side within `limit`.
  virtual bool wait_for_client_close(std::chrono::milliseconds limit) = 0;
};

class RawHttpServer {
 public:
  using Script = std::function<void(RawConnection&)>;

  explicit RawHttpServer(Script script, bool read_request = true);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const;
  std::string url(std::string_view path = "/") const;
  // Connections accepted so far.
  int connections() const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

// A port on 127.0.0.1 where nothing listens (bound, then released).
int unused_loopback_port();

}  // namespace testing_support
