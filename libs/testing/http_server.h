#pragma once
// HttpServer: a real HTTP/1.1 server on 127.0.0.1 (a free port) for tests,
// serving on its own threads. Routes are scripted per method and path; a
// reply is either fixed or streamed piece by piece by a script, which can
// pause, end the body early (a truncated body) and see the client leave.
//
//   HttpServer server;
//   server.route("GET", "/hello", Reply::text("hi"));
//   server.route("GET", "/events", [](const ServedRequest&) {
//     return Reply::streamed([](ReplyStream& out) {
//       out.write("data: 1\n\n");
//       out.pause(std::chrono::milliseconds(50));
//       out.write("data: 2\n\n");
//     });
//   });
//   fetch(server.url("/events"));
//   server.requests();  // everything received, in order
//
// A path of "*" matches every path of that method, including the absolute
// form a proxy receives ("http://host/path").

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart/form-data request, as the server parsed it.
struct ServedFormPart {
  std::string name;
  std::string file_name;
  std::string content_type;
  std::string content;
};

// A request as the server received it.
struct ServedRequest {
  std::string method;
  std::string target;  // as sent on the request line
  std::string path;    // without the query
  HeaderList headers;
  std::string body;
  std::vector<ServedFormPart> form;

  // The first value of that header (any case), if present.
  std::optional<std::string> header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

// The writing end of a streamed reply.
class ReplyStream {
 public:
  virtual ~ReplyStream() = default;
  // Sends one piece (one chunk of a chunked reply) at once; false when the
  // client is gone or the server is stopping.
  virtual bool write(std::string_view bytes) = 0;
  // Waits; returns early (false) when the server is stopping.
  virtual bool pause(std::chrono::milliseconds duration) = 0;
  // Ends the reply without finishing the body: the connection closes with
  // the body cut short (no last chunk, or fewer bytes than declared).
  virtual void abort() = 0;
  // Keeps writing small pieces until a write fails; true when the client
  // left within `limit`.
  virtual bool wait_for_client_gone(std::chrono::milliseconds limit, std::string_view heartbeat = " ") = 0;
};

struct Reply {
  int status { 200 };
  HeaderList headers;
  std::string content_type { "text/plain" };
  std::string body;
  // When set, the body is written by this script instead of `body`: chunked,
  // or with `content_length` declared when that is set.
  std::function<void(ReplyStream&)> stream;
  std::optional<std::size_t> content_length;

  static Reply text(std::string body, int status = 200);
  static Reply json(std::string body, int status = 200);
  static Reply redirect(std::string location, int status = 302);
  static Reply streamed(std::function<void(ReplyStream&)> script, std::string content_type = "text/event-stream");
  // A chunked reply of these pieces, one chunk each, `pause` apart; when
  // `cut` is set the body ends without its last chunk (a truncated stream).
  static Reply chunks(std::vector<std::string> pieces, std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                      bool cut = false, std::string content_type = "text/event-stream");
  Reply&& with_header(std::string name, std::string value) &&;
};

// `text` cut into pieces of `size` bytes (the last may be shorter), for a
// body that arrives in small reads.
std::vector<std::string> pieces_of(std::string_view text, std::size_t size);

struct HttpServerOptions {
  // Keep connections open between requests (for up to a second idle).
  // Off by default: each reply then closes its connection, and stopping the
  // server never waits for idle connections.
  bool keep_alive { false };
};

class HttpServer {
 public:
  using Handler = std::function<Reply(const ServedRequest&)>;

  explicit HttpServer(HttpServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = "/") const;

  // Later routes of the same method and path replace earlier ones. Unrouted
  // requests get a 404.
  void route(std::string method, std::string path, Handler handler);
  void route(std::string method, std::string path, Reply reply);

  std::vector<ServedRequest> requests() const;
  std::size_t request_count() const;
  // Waits until `count` requests have arrived; false after `limit`.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const;
  // Streamed replies whose client left before the script ended.
  std::size_t disconnects() const;
  // Waits until some streamed reply has seen its client leave; false after `limit`.
  bool wait_for_disconnect(std::chrono::milliseconds limit) const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace testing_support
