#pragma once
// One HTTP exchange between the curl engine (which runs it on its runtime's
// strand) and the side that awaits its head and reads its body (any thread).
// Internal to the client.
//
// The engine delivers the final response head once, then pushes body chunks
// as curl hands them over and ends the body with success or an error. The
// reader takes chunks as they arrive; while too much is buffered, the engine
// pauses the transfer and the reader resumes it as it drains. Upload chunks
// from a streamed request body flow the other way.
//
// Waiting is by a run-once job (a waker): a poll that finds nothing keeps
// the job and the engine runs it exactly once, when the state has changed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "http-client/header_map.h"
#include "http-client/version.h"
#include "io-runtime/job.h"
#include "xstd/result.h"

namespace default_http_client {

class EngineLink;

struct ResponseHead {
  std::uint16_t status { 0 };
  http_client::Version version { http_client::Version::Http11 };
  http_client::HeaderMap headers;
};

// What the engine needs to start a request.
struct TransferSpec {
  std::string method { "GET" };
  std::string url;
  // A form of the URL safe to show in messages: no user info, no query.
  std::string display_url;
  // "Name: value" lines, in order; "Name:" removes a header curl would add.
  std::vector<std::string> header_lines;
  enum class BodyKind { None, Bytes, Stream } body_kind { BodyKind::None };
  std::shared_ptr<const std::string> body_bytes;
  bool follow_redirects { true };
  long max_redirects { 10 };
  long timeout_ms { 300'000 };  // 0: none
  // Longest time without a byte either way; 0: not watched.
  long silence_ms { 0 };
  long connect_timeout_ms { 0 };  // 0: bounded by the overall limit only
  // Proxy for this request; empty means none. `no_proxy` lists the hosts
  // that bypass it, as the standard variable spells them.
  std::string proxy;
  std::string no_proxy;
  std::size_t max_head_bytes { 256 * 1024 };
  // Largest piece curl hands over at once; larger pieces stream faster.
  std::size_t receive_buffer { 1024 * 1024 };
};

struct BodyChunk {
  std::string bytes;
};
struct BodyEnd {};
struct Pending {};
using ChunkPoll = std::variant<BodyChunk, BodyEnd, xstd::Error, Pending>;

class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  explicit Transfer(TransferSpec spec) : m_spec(std::move(spec)) {}
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  const TransferSpec& spec() const { return m_spec; }

  // -- reader side, any thread --

  // The head, or its error; empty while it has not arrived (then `waker`
  // runs once when it does).
  std::optional<xstd::Result<ResponseHead>> poll_head(io_runtime::Job& waker);
  // Everything received since the last poll, as one chunk.
  ChunkPoll poll_chunk(io_runtime::Job& waker);
  // Hands a chunk's buffer back once read, so that later writes of the
  // engine fill it instead of a new allocation.
  void recycle(std::string buffer);
  // Ends the exchange early; the engine removes it and closes its connection.
  void cancel();
  bool finished() const;
  // Finished or cancelled.
  bool closed() const;

  // Streamed request bodies: offer the next chunk (false while the queue is
  // full; then `waker` runs once when there is room), then end or fail.
  bool offer_upload(std::string& chunk, io_runtime::Job& waker);
  void end_upload();
  void fail_upload(xstd::Error error);
  // True once the exchange is over; an upload pump stops then.
  bool upload_closed() const;

  // -- engine side, on the strand --

  void bind(std::shared_ptr<EngineLink> link);
  void deliver_head(ResponseHead head);
  bool head_delivered() const;
  // False (nothing taken) when the buffer is full: the engine pauses.
  bool push_body(const char* data, std::size_t size);
  void finish(std::optional<xstd::Error> error);
  // Copies upload bytes: a count, 0 at the end, nullopt when nothing is
  // ready yet (the engine pauses the upload), or the reader's error.
  std::variant<std::size_t, std::monostate, xstd::Error> take_upload(char* dest, std::size_t size);
  // The pause bits (curl's) the transfer should have now.
  int wanted_pause_bits() const;

  // Engine-owned curl state.
  void* easy { nullptr };
  void* header_list { nullptr };
  char error_buffer[256] {};
  std::string abort_reason;
  // Head parsing, engine side.
  std::uint16_t parsing_status { 0 };
  http_client::Version parsing_version { http_client::Version::Http11 };
  std::vector<std::pair<std::string, std::string>> parsing_fields;
  bool parsing_has_location { false };
  std::size_t head_bytes { 0 };
  ResponseHead take_parsed_head();
  // When a byte last went either way (or the transfer started).
  std::chrono::steady_clock::time_point last_byte {};

  static constexpr std::size_t kHighWater = 1024 * 1024;
  static constexpr std::size_t kUploadQueue = 16;

 private:
  void wake(io_runtime::Job& waker);

  TransferSpec m_spec;
  std::shared_ptr<EngineLink> m_link;

  mutable std::mutex m_mutex;
  std::optional<xstd::Result<ResponseHead>> m_head;
  bool m_head_taken { false };
  io_runtime::Job m_head_waker;

  // NOTE: curl's writes are appended to one buffer that the reader takes
  // whole, and read buffers come back through recycle(): at a steady pace no
  // write allocates.
  std::string m_inbox;
  std::string m_spare;
  bool m_ended { false };
  std::optional<xstd::Error> m_body_error;
  io_runtime::Job m_body_waker;
  bool m_recv_paused { false };

  std::deque<std::string> m_upload;
  std::size_t m_upload_offset { 0 };
  bool m_upload_ended { false };
  std::optional<xstd::Error> m_upload_error;
  bool m_send_paused { false };
  io_runtime::Job m_upload_waker;

  bool m_cancelled { false };
  bool m_finished { false };
};

}  // namespace default_http_client
