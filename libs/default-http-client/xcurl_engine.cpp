/*
 * Runs HTTP transfers on curl's multi interface, with asio supplying socket readiness and timers.
 * Other threads enter through EngineLink, whose calls are posted to one strand, where curl is
 * driven and its callbacks feed head and body into the Transfer or take upload bytes from it.
 * Every socket action is followed by a drain of curl's completion messages, and a finished, failed
 * or cancelled transfer leaves through the same removal step. At shutdown the link loses its
 * engine pointer first, under its mutex, and only then are the remaining transfers failed and the
 * curl handles freed.
 */
#include "default-http-client/xcurl_engine.h"

#include <curl/curl.h>
#include <poll.h>

#include <asio/bind_executor.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "io-runtime/runtime.h"
#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace default_http_client {
namespace {

// Tokens are compared exactly, and whatever is not listed, HTTP/1.1 included, comes out as Http11.
http_client::Version parse_version(std::string_view token) {
  if (token == "HTTP/1.0") return http_client::Version::Http10;
  if (token == "HTTP/2" || token == "HTTP/2.0") return http_client::Version::Http2;
  if (token == "HTTP/3" || token == "HTTP/3.0") return http_client::Version::Http3;
  if (token == "HTTP/0.9") return http_client::Version::Http09;
  return http_client::Version::Http11;
}

// The text curl gives for a failed transfer: its detailed message when it
// wrote one, else the code's description.
std::string curl_detail(CURLcode code, const Transfer& transfer) {
  // When one of our callbacks aborts, curl knows only that a callback refused, so the reason
  // recorded there takes precedence.
  if (!transfer.abort_reason.empty()) return transfer.abort_reason;
  std::string_view detail = xstd::string_utf::trim_ascii_white_space(transfer.error_buffer);
  if (!detail.empty()) return std::string(detail);
  return curl_easy_strerror(code);
}

// The error of a transfer that failed for `detail`: a request error before
// the head, a body error after it.
std::string failure_text(const Transfer& transfer, const std::string& detail) {
  return transfer.head_delivered()
             ? "error reading response body: " + detail + " for url (" + transfer.spec().display_url + ")"
             : "Request error, " + detail + " for url (" + transfer.spec().display_url + ")";
}

// Whole seconds are written as such: 1000 gives "1 second", 30000 gives "30 seconds", while 1500
// stays "1500 ms".
std::string duration_text(long ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
  return std::to_string(ms) + " ms";
}

}  // namespace

// One socket curl asked us to watch.
struct SocketWatch {
  // Shared ownership lets wait handlers hold weak pointers, so a late handler can tell that the
  // socket is gone.
  SocketWatch(asio::io_context& io, curl_socket_t fd) : descriptor(io, fd), fd(fd) {}
  asio::posix::stream_descriptor descriptor;
  curl_socket_t fd;
  int wanted { 0 };  // CURL_POLL_IN / CURL_POLL_OUT bits
  // True while a wait in that direction is queued, which keeps arm from queuing a second one;
  // on_ready clears it.
  bool reading { false };
  bool writing { false };
  bool closed { false };
  // Readiness found by polling rather than by an event, in a row; bounded
  // so that a socket curl does not drain cannot spin the strand.
  int polled_in_a_row { 0 };
};

// An asio service, so an io_context has at most one. The curl handles and the maps belong to the
// strand, except in cleanup; only the active count has a mutex of its own, for callers on other
// threads.
class CurlEngine : public asio::execution_context::service {
 public:
  static asio::execution_context::id id;

  explicit CurlEngine(asio::execution_context& context)
      : asio::execution_context::service(context),
        m_io(static_cast<asio::io_context&>(context)),
        m_strand(asio::make_strand(m_io)),
        m_timer(m_io),
        m_link(std::make_shared<EngineLink>()) {
    // curl's global setup has to come before any other curl call in the process.
    ensure_curl();
    m_multi = curl_multi_init();
    if (!m_multi) xstd::panic("HTTP client should be initialized");
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlEngine::on_socket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlEngine::on_timer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_link->m_engine = this;
  }

  // A second cleanup after shutdown finds empty maps and a null multi handle, so it does no harm.
  ~CurlEngine() override { cleanup(); }

  std::shared_ptr<EngineLink> link() const { return m_link; }

  // Reads a copy of the map's size, since m_transfers itself may be changing on the strand.
  std::size_t active() {
    std::lock_guard lock(m_count_mutex);
    return m_active_count;
  }

  // -- from any thread, through the link (its mutex held) --

  void post_start(std::shared_ptr<Transfer> transfer) {
    // A start that never runs (the runtime stopped first) fails its transfer.
    struct StartOp {
      CurlEngine* engine;
      std::shared_ptr<Transfer> transfer;
      StartOp(CurlEngine* e, std::shared_ptr<Transfer> t) : engine(e), transfer(std::move(t)) {}
      // The move leaves the source's transfer null, so destroying a moved-from operation does not
      // fail the transfer.
      StartOp(StartOp&& other) noexcept : engine(other.engine), transfer(std::move(other.transfer)) {}
      ~StartOp() {
        if (transfer) transfer->finish(xstd::error("Request error, the runtime is shutting down"));
      }
      // Moving the transfer out also disarms the destructor: once the start has run, the outcome
      // is up to the engine.
      void operator()() { engine->start(std::move(transfer)); }
    };
    asio::post(m_strand, StartOp(this, std::move(transfer)));
  }

  void post_cancel(std::shared_ptr<Transfer> transfer) {
    asio::post(m_strand, [this, transfer = std::move(transfer)]() mutable {
      // Does nothing if the transfer has no curl handle, as when it finished before this ran.
      remove(*transfer, xstd::error("the request was cancelled"));
    });
  }

  void post_resume(std::shared_ptr<Transfer> transfer) {
    asio::post(m_strand, [this, transfer = std::move(transfer)] {
      // The transfer may have been removed between the post and this call, which leaves its handle
      // null.
      if (!transfer->easy) return;
      // The pause bits are read here on the strand, so the state at this moment counts, not the
      // one at the time of the post. Unpausing can make curl call the callbacks at once, hence the
      // check for finished transfers afterwards.
      curl_easy_pause(static_cast<CURL*>(transfer->easy), transfer->wanted_pause_bits());
      check_done();
    });
  }

 private:
  void shutdown() override {
    {
      // Link calls hold this mutex while they post, so once the pointer is null no further start,
      // cancel or resume can reach the engine.
      std::lock_guard lock(m_link->m_mutex);
      m_link->m_engine = nullptr;
    }
    cleanup();
  }

  void cleanup() {
    // Runs with no worker left, so nothing else touches curl.
    auto transfers = std::move(m_transfers);
    // A moved-from map has unspecified contents, so it is cleared explicitly before set_count
    // reads its size.
    m_transfers.clear();
    m_silence.clear();
    for (auto& [easy, transfer] : transfers) {
      // Easy handles must leave the multi handle before that is cleaned up below.
      detach(*transfer);
      transfer->finish(xstd::error(transfer->head_delivered() ? "error reading response body: the runtime is shutting down"
                                                              : "Request error, the runtime is shutting down"));
    }
    for (auto& [fd, watch] : m_sockets) {
      watch->closed = true;
      asio::error_code ignored;
      // The descriptor gives up the socket without closing it, since curl closes its own sockets;
      // otherwise it could be closed twice.
      watch->descriptor.release();
    }
    // Emptied before curl_multi_cleanup, so removal callbacks made from there find no entry and
    // return.
    m_sockets.clear();
    if (m_multi) {
      curl_multi_cleanup(m_multi);
      m_multi = nullptr;
    }
    set_count();
  }

  void set_count() {
    std::lock_guard lock(m_count_mutex);
    m_active_count = m_transfers.size();
  }

  // -- on the strand --

  void start(std::shared_ptr<Transfer> transfer) {
    if (!m_multi) {
      transfer->finish(xstd::error("Request error, the runtime is shutting down"));
      return;
    }
    // The transfer may have been closed while its start was still queued; then no curl handle is
    // made.
    if (transfer->closed()) return;
    CURL* easy = curl_easy_init();
    if (!easy) {
      transfer->finish(xstd::error("Request error, cannot make a curl handle"));
      return;
    }
    transfer->easy = easy;
    configure(easy, *transfer);
    // Adding the handle makes curl ask for a timeout through on_timer; when that timer fires, the
    // transfer gets going. No socket action is needed here.
    CURLMcode added = curl_multi_add_handle(m_multi, easy);
    if (added != CURLM_OK) {
      detach(*transfer);
      transfer->finish(xstd::error(std::string("Request error, ") + curl_multi_strerror(added)));
      return;
    }
    // The silence limit counts from here until the first byte moves.
    transfer->last_byte = std::chrono::steady_clock::now();
    if (transfer->spec().silence_ms > 0) {
      // Keyed by the raw pointer, which stays valid because m_transfers owns the transfer and
      // remove erases both entries together.
      m_silence.emplace(transfer.get(), std::make_unique<asio::steady_timer>(m_io));
      arm_silence(transfer);
    }
    m_transfers.emplace(easy, std::move(transfer));
    set_count();
  }

  // Fails a transfer once nothing went either way for its silence limit.
  // While it is paused on our side (a reader behind, an upload not ready
  // yet) it waits for us, not for the server: that time does not count.
  void arm_silence(const std::shared_ptr<Transfer>& transfer) {
    auto it = m_silence.find(transfer.get());
    if (it == m_silence.end()) return;
    const std::chrono::milliseconds limit(transfer->spec().silence_ms);
    // Bytes do not touch the timer, they only update last_byte, and the handler re-arms if needed.
    // With a 30 s limit and a byte at 20 s, the timer fires at 30 s, sees 10 s of silence and
    // moves to 50 s.
    it->second->expires_at(transfer->last_byte + limit);
    std::weak_ptr<Transfer> weak = transfer;
    it->second->async_wait(asio::bind_executor(m_strand, [this, weak, limit](const asio::error_code& ec) {
      auto watched = weak.lock();
      // Erasing the timer cancels the wait, but a handler already queued still arrives without an
      // error, so the null handle is what marks a removed transfer.
      if (ec || !watched || !watched->easy) return;
      const auto now = std::chrono::steady_clock::now();
      // A pause seen at expiry restarts the whole limit from now.
      if (watched->wanted_pause_bits() != 0) watched->last_byte = now;
      if (now - watched->last_byte < limit) {
        arm_silence(watched);
        return;
      }
      remove(*watched, xstd::error(failure_text(
                           *watched, "the server sent nothing for " + duration_text(watched->spec().silence_ms))));
    }));
  }

  // Must run before the handle joins the multi handle. curl copies string options such as the URL,
  // but keeps only pointers to the transfer, the error buffer, the body bytes and the header list,
  // so these must outlive the handle.
  void configure(CURL* easy, Transfer& transfer) {
    const TransferSpec& spec = transfer.spec();
    // check_done gets the transfer back from this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, spec.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps a redirect from leading curl to another scheme, such as file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // curl must not use signals for its timeouts, as they would affect the whole multi-threaded
    // process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Tries HTTP/2 over TLS only; plain http URLs use HTTP/1.1.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error_buffer);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, spec.timeout_ms);
    // For curl, zero here would mean its built-in connect timeout, so the option is left alone
    // then.
    if (spec.connect_timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, spec.connect_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, spec.follow_redirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, spec.max_redirects);
    // Without this the proxy's answer to CONNECT would reach header_line and be delivered as the
    // final head.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(spec.receive_buffer));
    // An empty proxy turns off curl's own reading of the proxy variables:
    // the client decided already.
    curl_easy_setopt(easy, CURLOPT_PROXY, spec.proxy.c_str());
    if (!spec.no_proxy.empty()) curl_easy_setopt(easy, CURLOPT_NOPROXY, spec.no_proxy.c_str());

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlEngine::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlEngine::on_write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

    const std::string& method = spec.method;
    switch (spec.body_kind) {
      case TransferSpec::BodyKind::None:
        if (method == "GET") {
          curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
          // Tells curl to expect no body; a custom HEAD method alone would leave it waiting for
          // one.
          curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (method == "POST") {
          curl_easy_setopt(easy, CURLOPT_POST, 1L);
          // An explicit zero size with empty fields sends an empty body, and curl does not turn to
          // the read callback for data.
          curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
          curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        } else {
          curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        break;
      case TransferSpec::BodyKind::Bytes:
        // Handed over without a copy: the transfer keeps the buffer alive.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body_bytes->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, spec.body_bytes->data());
        // Setting the post fields already selects POST; this changes only the method word, so a
        // PUT with bytes still sends them the same way.
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        break;
      case TransferSpec::BodyKind::Stream:
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Minus one means the size is unknown, and over HTTP/1.1 curl then sends the body chunked.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &CurlEngine::on_read);
        curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        break;
    }

    curl_slist* list = nullptr;
    for (const std::string& line : spec.header_lines) list = curl_slist_append(list, line.c_str());
    // curl does not copy the list, so the transfer holds it until detach frees it.
    transfer.header_list = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  }

  // Takes the curl handle off the transfer and frees it.
  void detach(Transfer& transfer) {
    // The handle leaves the multi handle before it is freed, and the header list goes last because
    // the handle refers to it. Nulling both pointers makes a second call harmless, and a null easy
    // is what other handlers take as a sign of removal.
    if (auto* easy = static_cast<CURL*>(transfer.easy)) {
      if (m_multi) curl_multi_remove_handle(m_multi, easy);
      curl_easy_cleanup(easy);
      transfer.easy = nullptr;
    }
    if (transfer.header_list) {
      curl_slist_free_all(static_cast<curl_slist*>(transfer.header_list));
      transfer.header_list = nullptr;
    }
  }

  // Ends a transfer on the strand; a null error means success. Whichever of completion, cancel or
  // silence comes first wins, since later calls find no curl handle and return.
  void remove(Transfer& transfer, std::optional<xstd::Error> error) {
    auto* easy = static_cast<CURL*>(transfer.easy);
    if (!easy) return;
    auto it = m_transfers.find(easy);
    // The map may hold the last reference, so it is moved to a local that keeps the transfer alive
    // through detach and finish.
    std::shared_ptr<Transfer> keep = it == m_transfers.end() ? nullptr : std::move(it->second);
    if (it != m_transfers.end()) m_transfers.erase(it);
    m_silence.erase(&transfer);
    detach(transfer);
    transfer.finish(std::move(error));
    set_count();
  }

  void check_done() {
    if (!m_multi) return;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
      // Copied out now because the message is no longer valid once remove takes the handle off the
      // multi handle.
      CURLcode code = msg->data.result;
      if (!transfer) continue;
      if (code == CURLE_OK) {
        // A head that header_line held back, such as a redirect curl did not follow after all, is
        // handed over here, so it precedes the successful finish.
        if (!transfer->head_delivered()) transfer->deliver_head(transfer->take_parsed_head());
        remove(*transfer, std::nullopt);
        continue;
      }
      std::string detail = curl_detail(code, *transfer);
      // curl reports a single header line over its limit as running out of memory.
      if (code == CURLE_OUT_OF_MEMORY && !transfer->head_delivered())
        detail += " while reading the response head (curl refuses header lines over 100 KiB)";
      remove(*transfer, xstd::error(failure_text(*transfer, detail)));
    }
  }

  // curl reports completion only through its message queue, so each action drains it afterwards.
  void socket_action(curl_socket_t fd, int mask) {
    if (!m_multi) return;
    int running = 0;
    curl_multi_socket_action(m_multi, fd, mask, &running);
    check_done();
  }

  // -- curl callbacks, called inside curl on the strand --

  static int on_socket(CURL*, curl_socket_t fd, int what, void* userp, void*) {
    static_cast<CurlEngine*>(userp)->watch(fd, what);
    return 0;
  }

  static int on_timer(CURLM*, long timeout_ms, void* userp) {
    static_cast<CurlEngine*>(userp)->set_timer(timeout_ms);
    return 0;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* userp) {
    auto& transfer = *static_cast<Transfer*>(userp);
    transfer.last_byte = std::chrono::steady_clock::now();
    // Returning fewer bytes than given makes curl fail the transfer; header_line has then set the
    // abort reason.
    return header_line(transfer, std::string_view(data, size * count)) ? size * count : 0;
  }

  static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* userp) {
    auto& transfer = *static_cast<Transfer*>(userp);
    std::size_t n = size * count;
    transfer.last_byte = std::chrono::steady_clock::now();
    if (!transfer.head_delivered()) transfer.deliver_head(transfer.take_parsed_head());
    // After a pause curl offers the same bytes again, so a refused push must not have kept any of
    // them.
    return transfer.push_body(data, n) ? n : CURL_WRITEFUNC_PAUSE;
  }

  static std::size_t on_read(char* dest, std::size_t size, std::size_t count, void* userp) {
    auto& transfer = *static_cast<Transfer*>(userp);
    auto taken = transfer.take_upload(dest, size * count);
    // Zero tells curl that the upload has ended, which is why having nothing yet is reported as a
    // pause below instead.
    if (auto* n = std::get_if<std::size_t>(&taken)) {
      if (*n > 0) transfer.last_byte = std::chrono::steady_clock::now();
      return *n;
    }
    if (auto* error = std::get_if<xstd::Error>(&taken)) {
      transfer.abort_reason = "the request body could not be read: " + error->display_chain();
      return CURL_READFUNC_ABORT;
    }
    return CURL_READFUNC_PAUSE;
  }

  // Collects the head line by line. Heads of informational answers and of
  // redirects that curl follows are dropped; the end of the final head
  // delivers it, before any body byte arrives.
  static bool header_line(Transfer& transfer, std::string_view line) {
    if (transfer.head_delivered()) return true;  // trailers
    transfer.head_bytes += line.size();
    if (transfer.head_bytes > transfer.spec().max_head_bytes) {
      transfer.abort_reason =
          "the response head is larger than " + std::to_string(transfer.spec().max_head_bytes) + " bytes";
      return false;
    }
    // A new status line discards what an earlier informational or redirect head left behind, so
    // only the last head's fields are delivered. The byte count restarts at this line's length.
    if (line.starts_with("HTTP/")) {
      transfer.parsing_fields.clear();
      transfer.parsing_status = 0;
      transfer.parsing_has_location = false;
      transfer.head_bytes = line.size();
      std::string_view rest = xstd::string_utf::trim_ascii_white_space(line);
      std::size_t space = rest.find(' ');
      transfer.parsing_version = parse_version(rest.substr(0, space));
      if (space != std::string_view::npos) {
        // From "HTTP/1.1 404 Not Found" the text after the first space is cut to "404". HTTP/2
        // lines carry no reason phrase and work the same way; if no digits follow, the status
        // stays 0.
        std::string_view code = xstd::string_utf::trim_ascii_white_space(rest.substr(space + 1)).substr(0, 3);
        unsigned value = 0;
        std::from_chars(code.data(), code.data() + code.size(), value);
        transfer.parsing_status = static_cast<std::uint16_t>(value);
      }
      return true;
    }
    if (line == "\r\n" || line == "\n") {
      const std::uint16_t status = transfer.parsing_status;
      // 101 is final, as no further HTTP head follows it, whereas after 100 or 103 another status
      // line comes.
      if (status >= 100 && status < 200 && status != 101) return true;
      // A 304 without a Location, or a redirect while following is off, is a final answer and is
      // delivered.
      if (transfer.spec().follow_redirects && status >= 300 && status < 400 && transfer.parsing_has_location)
        return true;  // curl follows it (or fails for too many)
      transfer.deliver_head(transfer.take_parsed_head());
      return true;
    }
    if (line.front() == ' ' || line.front() == '\t') {
      // An obsolete folded continuation of the previous value.
      if (!transfer.parsing_fields.empty()) transfer.parsing_fields.back().second.append(" ").append(xstd::string_utf::trim_ascii_white_space(line));
      return true;
    }
    // Splits at the first colon only, so a value such as "host:8080" stays whole. Repeated names
    // are kept as separate entries in order of arrival.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    std::string_view name = xstd::string_utf::trim_ascii_white_space(line.substr(0, colon));
    std::string_view value = xstd::string_utf::trim_ascii_white_space(line.substr(colon + 1));
    if (http_client::header_name_equals(name, "location")) transfer.parsing_has_location = true;
    transfer.parsing_fields.emplace_back(std::string(name), std::string(value));
    return true;
  }

  void watch(curl_socket_t fd, int what) {
    auto it = m_sockets.find(fd);
    if (what == CURL_POLL_REMOVE) {
      if (it == m_sockets.end()) return;
      // Handlers that can still lock the watch check this flag and stop.
      it->second->closed = true;
      // curl owns the descriptor and closes it itself.
      it->second->descriptor.release();
      m_sockets.erase(it);
      return;
    }
    if (it == m_sockets.end()) it = m_sockets.emplace(fd, std::make_shared<SocketWatch>(m_io, fd)).first;
    // curl states the full set of directions each time, so the new value replaces the old one.
    it->second->wanted = what;
    arm(it->second);
  }

  // Queues a wait for each wanted direction that has none, then polls once. It runs after every
  // change of interest and every handled event, because an asio wait fires only once.
  void arm(const std::shared_ptr<SocketWatch>& w) {
    if (w->closed) return;
    std::weak_ptr<SocketWatch> weak = w;
    if ((w->wanted & CURL_POLL_IN) && !w->reading) {
      w->reading = true;
      w->descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                               asio::bind_executor(m_strand, [this, weak](const asio::error_code& ec) {
                                 on_ready(weak, CURL_CSELECT_IN, ec);
                               }));
    }
    if ((w->wanted & CURL_POLL_OUT) && !w->writing) {
      w->writing = true;
      w->descriptor.async_wait(asio::posix::stream_descriptor::wait_write,
                               asio::bind_executor(m_strand, [this, weak](const asio::error_code& ec) {
                                 on_ready(weak, CURL_CSELECT_OUT, ec);
                               }));
    }
    // Asio's waits see only new readiness (edges). Readiness that arrived
    // before the wait was queued would be missed, so look once more now.
    if (w->polled_in_a_row >= 64) return;
    short events = static_cast<short>(((w->wanted & CURL_POLL_IN) ? POLLIN : 0) | ((w->wanted & CURL_POLL_OUT) ? POLLOUT : 0));
    pollfd p { w->fd, events, 0 };
    // A zero timeout makes this a pure look that never blocks the strand.
    if (::poll(&p, 1, 0) <= 0) return;
    // A hang-up counts as readable, so that curl reads on and finds the end of the stream itself.
    int mask = ((p.revents & (POLLIN | POLLHUP)) ? CURL_CSELECT_IN : 0) | ((p.revents & POLLOUT) ? CURL_CSELECT_OUT : 0) |
               ((p.revents & POLLERR) ? CURL_CSELECT_ERR : 0);
    if (mask == 0) return;
    ++w->polled_in_a_row;
    // Posted rather than called, because arm may be running inside curl's socket callback, and
    // curl must not be re-entered from there.
    asio::post(m_strand, [this, weak, mask] {
      auto watch = weak.lock();
      if (!watch || watch->closed) return;
      socket_action(watch->fd, mask);
      // The action may have made curl drop this socket; arm sees the closed flag and returns.
      if (auto again = weak.lock()) arm(again);
    });
  }

  void on_ready(const std::weak_ptr<SocketWatch>& weak, int direction, const asio::error_code& ec) {
    auto w = weak.lock();
    if (!w || w->closed) return;
    // Cleared before curl acts, so that a socket callback during the action can already queue the
    // next wait.
    if (direction == CURL_CSELECT_IN) w->reading = false;
    else w->writing = false;
    if (ec == asio::error::operation_aborted) return;
    w->polled_in_a_row = 0;
    // Errors are passed on as a socket condition, leaving curl to find the cause and fail the
    // transfer.
    socket_action(w->fd, ec ? (direction | CURL_CSELECT_ERR) : direction);
    if (auto again = weak.lock(); again && !again->closed) arm(again);
  }

  void set_timer(long timeout_ms) {
    // Cancelling cannot recall a handler that is already queued. If one made at generation 4 is
    // waiting when curl sets a new timeout, the counter is 5 when it runs and it returns.
    ++m_timer_generation;
    // A negative timeout is curl's request to drop the timer.
    if (timeout_ms < 0) {
      m_timer.cancel();
      return;
    }
    // Even zero goes through the timer, since this runs inside a curl callback, where a socket
    // action is not allowed.
    m_timer.expires_after(std::chrono::milliseconds(timeout_ms));
    std::uint64_t generation = m_timer_generation;
    m_timer.async_wait(asio::bind_executor(m_strand, [this, generation](const asio::error_code& ec) {
      if (ec || generation != m_timer_generation) return;
      socket_action(CURL_SOCKET_TIMEOUT, 0);
    }));
  }

  asio::io_context& m_io;
  asio::strand<asio::io_context::executor_type> m_strand;
  asio::steady_timer m_timer;
  std::uint64_t m_timer_generation { 0 };
  CURLM* m_multi { nullptr };
  // Owns the transfers curl is working on; curl itself holds only raw pointers to them.
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> m_transfers;
  // One timer per transfer with a silence limit.
  std::unordered_map<const Transfer*, std::unique_ptr<asio::steady_timer>> m_silence;
  std::unordered_map<curl_socket_t, std::shared_ptr<SocketWatch>> m_sockets;
  std::shared_ptr<EngineLink> m_link;
  std::mutex m_count_mutex;
  // Refreshed by set_count whenever m_transfers changes size, and guarded by m_count_mutex.
  std::size_t m_active_count { 0 };

  friend class EngineLink;
};

asio::execution_context::id CurlEngine::id;

// call_once makes concurrent first callers wait until the global setup is done.
void ensure_curl() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) xstd::panic("HTTP client should be initialized");
  });
}

void EngineLink::start(std::shared_ptr<Transfer> transfer) {
  std::unique_lock lock(m_mutex);
  if (m_engine) {
    // Bound before the post, since the strand may run the start on another thread at once.
    transfer->bind(shared_from_this());
    m_engine->post_start(std::move(transfer));
    return;
  }
  // finish runs without the lock, so code it sets off can call the link again without finding the
  // mutex held.
  lock.unlock();
  transfer->finish(xstd::error("Request error, the runtime is shutting down"));
}

void EngineLink::cancel(std::shared_ptr<Transfer> transfer) {
  std::lock_guard lock(m_mutex);
  // Without an engine there is nothing to cancel: its cleanup finishes the transfers that are
  // left.
  if (m_engine) m_engine->post_cancel(std::move(transfer));
}

void EngineLink::resume(std::shared_ptr<Transfer> transfer) {
  std::lock_guard lock(m_mutex);
  if (m_engine) m_engine->post_resume(std::move(transfer));
}

std::shared_ptr<EngineLink> engine_link(io_runtime::Runtime& runtime) {
  // The first call for an io_context creates the engine; later calls return the same link.
  return asio::use_service<CurlEngine>(runtime.io_context()).link();
}

std::size_t active_transfers(io_runtime::Runtime& runtime) {
  return asio::use_service<CurlEngine>(runtime.io_context()).active();
}

}  // namespace default_http_client
