/*
 * Serves scripted HTTP replies through httplib and keeps a record of each request. The catch-all
 * handlers lead to State::serve, which records the request, wakes waiters, looks up the route and
 * turns its Reply into a fixed body or a content provider. A streamed reply runs its script later,
 * on the connection's thread, through a SinkStream that turns failed writes into the disconnect
 * count. Routes, requests, the disconnect count and the stopping flag share one mutex and one
 * condition variable. Shutdown sets the flag before it stops the server, so paused scripts wake
 * and the join can finish.
 */
#include "testing/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "xstd/panic.h"

namespace testing_support {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower has undefined behaviour for negative values other than EOF, hence the casts
           // to unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<std::string> ServedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (iequals(key, name)) return value;
  return std::nullopt;
}

std::size_t ServedRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); }));
}

Reply Reply::text(std::string body, int status) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

Reply Reply::json(std::string body, int status) {
  Reply reply = text(std::move(body), status);
  reply.content_type = "application/json";
  return reply;
}

// The location is sent as given, with an empty text body.
Reply Reply::redirect(std::string location, int status) {
  Reply reply = text("", status);
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

Reply Reply::streamed(std::function<void(ReplyStream&)> script, std::string content_type) {
  Reply reply;
  reply.stream = std::move(script);
  reply.content_type = std::move(content_type);
  return reply;
}

// Builds on streamed(): the script owns the pieces and gives up as soon as a pause or a write
// reports false.
Reply Reply::chunks(std::vector<std::string> pieces, std::chrono::milliseconds pause, bool cut, std::string content_type) {
  return streamed(
      [pieces = std::move(pieces), pause, cut](ReplyStream& out) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
          // The pause stands between pieces, not before the first: three pieces 50 ms apart take
          // about 100 ms.
          if (i > 0 && pause.count() > 0 && !out.pause(pause)) return;
          if (!out.write(pieces[i])) return;
        }
        // Reached only when every piece went out; the abort keeps the last chunk from being sent.
        if (cut) out.abort();
      },
      std::move(content_type));
}

// The loop steps by `size`, which must be at least 1. "abcdefg" in threes gives "abc", "def" and
// "g"; an empty text gives no pieces.
std::vector<std::string> pieces_of(std::string_view text, std::size_t size) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size(); at += size) pieces.emplace_back(text.substr(at, size));
  return pieces;
}

// Callable on temporaries only, so that it chains on the factories, as in
// Reply::text("x").with_header("A", "b"). The result refers to that temporary and must be used or
// moved from within the same expression.
Reply&& Reply::with_header(std::string name, std::string value) && {
  headers.emplace_back(std::move(name), std::move(value));
  return std::move(*this);
}

struct HttpServer::State {
  httplib::Server server;
  std::thread thread;
  int port { 0 };

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::vector<ServedRequest> requests;
  std::size_t disconnects { 0 };
  bool stopping { false };

  // An exact path wins over "*". The handler is returned as a copy, so it runs without the lock
  // and stays valid if route() replaces it meanwhile.
  Handler find(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex);
    if (auto it = routes.find({method, path}); it != routes.end()) return it->second;
    if (auto it = routes.find({method, "*"}); it != routes.end()) return it->second;
    return nullptr;
  }

  // Waits for `duration` unless the server stops first.
  bool sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    // The predicate filters out wake-ups meant for new requests or disconnects; true means that
    // the full duration passed.
    return !changed.wait_for(lock, duration, [&] { return stopping; });
  }

  // Takes the mutex, which is not recursive, so it must not be called with the lock held.
  bool is_stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  void note_disconnect() {
    {
      std::lock_guard lock(mutex);
      ++disconnects;
    }
    changed.notify_all();
  }

  void serve(const httplib::Request& req, httplib::Response& res);
};

namespace {

// Lives for one run of a script. The content provider reads failed() and aborted() afterwards to
// decide whether the body ended properly.
class SinkStream final : public ReplyStream {
 public:
  SinkStream(HttpServer::State& state, httplib::DataSink& sink) : m_state(state), m_sink(sink) {}

  bool write(std::string_view bytes) override {
    if (m_failed || m_aborted) return false;
    // A stopping server counts as a failed write, so a script that checks its writes ends soon
    // after shutdown begins.
    if (m_state.is_stopping() || !m_sink.write(bytes.data(), bytes.size())) {
      mark_gone();
      return false;
    }
    m_written += bytes.size();
    return true;
  }
  bool pause(std::chrono::milliseconds duration) override { return m_state.sleep(duration); }
  // Only sets a flag: later writes are refused, and the connection is cut once the script returns
  // and the provider reports failure.
  void abort() override { m_aborted = true; }
  bool wait_for_client_gone(std::chrono::milliseconds limit, std::string_view heartbeat) override {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // After abort() the write is refused without m_failed being set, so the result is false.
      if (!write(heartbeat)) return m_failed;
      if (!pause(std::chrono::milliseconds(10))) return false;
    }
    return false;
  }

  bool failed() const { return m_failed; }
  bool aborted() const { return m_aborted; }
  std::size_t written() const { return m_written; }

 private:
  // Counts each stream at most once, and leaves out writes that fail because the server is
  // stopping.
  void mark_gone() {
    if (m_failed) return;
    m_failed = true;
    if (!m_state.is_stopping()) m_state.note_disconnect();
  }

  HttpServer::State& m_state;
  httplib::DataSink& m_sink;
  bool m_failed { false };
  bool m_aborted { false };
  std::size_t m_written { 0 };
};

// Copies everything out of httplib's request, so the record outlives the connection.
ServedRequest record(const httplib::Request& req) {
  ServedRequest out;
  out.method = req.method;
  out.target = req.target;
  out.path = req.path;
  for (const auto& [key, value] : req.headers) {
    // The server adds these itself.
    if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
    out.headers.emplace_back(key, value);
  }
  out.body = req.body;
  for (const auto& [name, part] : req.files) out.form.push_back({part.name, part.filename, part.content_type, part.content});
  return out;
}

}  // namespace

void HttpServer::State::serve(const httplib::Request& req, httplib::Response& res) {
  ServedRequest served = record(req);
  Handler handler = find(served.method, served.path);
  {
    std::lock_guard lock(mutex);
    // Recorded before the handler runs, and also when no route matches. A test woken by
    // wait_for_requests may thus see the request before its reply exists.
    requests.push_back(served);
  }
  changed.notify_all();
  if (!handler) {
    res.status = 404;
    res.set_content("no route", "text/plain");
    return;
  }
  // Runs without the lock, so a handler may itself call route() or requests() on the server.
  Reply reply = handler(served);
  res.status = reply.status;
  for (auto& [name, value] : reply.headers) res.headers.emplace(name, value);
  if (!reply.stream) {
    res.set_content(reply.body, reply.content_type.c_str());
    return;
  }
  // The script runs after this function has returned, and httplib keeps the provider in a copyable
  // std::function; shared ownership keeps the one script alive for it.
  auto script = std::make_shared<std::function<void(ReplyStream&)>>(std::move(reply.stream));
  // httplib calls the provider again until the declared length is written. With 10 bytes declared
  // and 4 written, the second call finds this flag set and fails, which closes the connection with
  // the body short.
  auto ran = std::make_shared<bool>(false);
  if (reply.content_length) {
    res.set_content_provider(*reply.content_length, reply.content_type.c_str(),
                             [this, script, ran](std::size_t, std::size_t, httplib::DataSink& sink) {
                               // The script writes the whole body in one call; a later call
                               // means it wrote less than declared.
                               if (*ran) return false;
                               *ran = true;
                               SinkStream out(*this, sink);
                               (*script)(out);
                               return !out.failed() && !out.aborted();
                             });
    return;
  }
  // One call runs the whole script. done() then sends the last chunk, while returning false leaves
  // it out, so the client sees a truncated body.
  res.set_chunked_content_provider(reply.content_type.c_str(), [this, script](std::size_t, httplib::DataSink& sink) {
    SinkStream out(*this, sink);
    (*script)(out);
    if (out.failed() || out.aborted()) return false;
    sink.done();
    return true;
  });
}

HttpServer::HttpServer(HttpServerOptions options) : m_state(std::make_shared<State>()) {
  // The handlers hold a plain pointer: they are stored inside State's own server, so a shared_ptr
  // there would keep State alive for ever.
  State* state = m_state.get();
  auto handler = [state](const httplib::Request& req, httplib::Response& res) { state->serve(req, res); };
  // httplib matches every path here; the real routing is done in State::find, so routes can change
  // while the server runs.
  state->server.Get(".*", handler);
  state->server.Post(".*", handler);
  state->server.Put(".*", handler);
  state->server.Patch(".*", handler);
  state->server.Delete(".*", handler);
  state->server.Options(".*", handler);
  state->server.set_keep_alive_timeout(1);
  if (!options.keep_alive) state->server.set_keep_alive_max_count(1);
  // Binding happens before the thread starts, so the port is known, and url() valid, when the
  // constructor returns.
  state->port = state->server.bind_to_any_port("127.0.0.1");
  if (state->port <= 0) xstd::panic("test HTTP server cannot bind a loopback port");
  state->thread = std::thread([state] { state->server.listen_after_bind(); });
  // NOTE: stop() before the listener runs is lost and the join would hang;
  // so the server is only handed out once it listens.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!state->server.is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpServer::~HttpServer() {
  {
    std::lock_guard lock(m_state->mutex);
    // Set under the mutex so that a script about to sleep cannot miss it. The notify must come
    // before stop() and join(), because httplib waits for its running handlers and a paused script
    // would hold it up.
    m_state->stopping = true;
  }
  m_state->changed.notify_all();
  m_state->server.stop();
  if (m_state->thread.joinable()) m_state->thread.join();
}

int HttpServer::port() const { return m_state->port; }

std::string HttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_state->port) + std::string(path);
}

void HttpServer::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(m_state->mutex);
  m_state->routes.insert_or_assign({std::move(method), std::move(path)}, std::move(handler));
}

void HttpServer::route(std::string method, std::string path, Reply reply) {
  // Each request gets its own copy, because serve() moves the stream script out of the reply it is
  // given.
  auto shared = std::make_shared<Reply>(std::move(reply));
  route(std::move(method), std::move(path), [shared](const ServedRequest&) {
    Reply copy = *shared;
    return copy;
  });
}

std::vector<ServedRequest> HttpServer::requests() const {
  std::lock_guard lock(m_state->mutex);
  // Returns a copy, which later requests do not change.
  return m_state->requests;
}

std::size_t HttpServer::request_count() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->requests.size();
}

bool HttpServer::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_state->mutex);
  // `count` is the total since the server started, not the number of new requests.
  return m_state->changed.wait_for(lock, limit, [&] { return m_state->requests.size() >= count; });
}

std::size_t HttpServer::disconnects() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->disconnects;
}

bool HttpServer::wait_for_disconnect(std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_state->mutex);
  // A disconnect seen before the call satisfies this at once.
  return m_state->changed.wait_for(lock, limit, [&] { return m_state->disconnects > 0; });
}

}  // namespace testing_support
