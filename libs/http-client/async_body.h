#pragma once
// AsyncBody: the body of a request or response. Empty, an in-memory byte
// buffer with a read position, or a boxed asynchronous reader. Response
// bodies from a real client are always readers that yield the bytes as they
// arrive. Movable between threads; read by one task at a time.
//
//   AsyncBody body("{\"a\":1}");                       // bytes, position 0
//   auto text = co_await body.read_to_string(1024);    // whole body, or its error
//
//   for (;;) {                                    // pieces as they arrive
//     auto next = co_await response.body.next_chunk();
//     auto chunk = CO_TRY(std::move(next));       // (g++ 12 cannot take co_await inside CO_TRY)
//     if (!chunk) break;
//     decoder.feed(*chunk);
//   }
//
// A body is consumed while it is read. Keep it alive while a read of it is
// awaited. A body from outside is read within a bound (`limit`, or the one
// `read_to_string` takes): the read that would pass it fails with
// "response body is larger than 16 MiB", every later one too, and the
// reader is dropped at once (which ends its transfer). Bytes up to the bound
// are handed out before the failure.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "http-client/body_limit.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace http_client {

// A shared, immutable byte buffer.
using SharedBytes = std::shared_ptr<const std::string>;

// A source of bytes that arrive over time. A read suspends the awaiting
// task until bytes, the end or an error is there.
class AsyncRead {
 public:
  virtual ~AsyncRead() = default;
  // Copies up to dest.size() bytes: a count, 0 at the end (for a non-empty
  // dest), or an I/O error.
  virtual scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) = 0;
  // The next piece as it arrived, nullopt at the end. The default reads
  // into a buffer of 16 KiB.
  virtual scheduler::Task<xstd::Result<std::optional<std::string>>> next_chunk();
};

class AsyncBody {
 public:
  struct Empty {};
  struct Bytes {
    SharedBytes bytes;
    std::uint64_t position { 0 };
  };
  using Reader = std::unique_ptr<AsyncRead>;

  AsyncBody() = default;  // empty
  AsyncBody(std::string bytes);             // NOLINT: implicit by design
  AsyncBody(std::string_view text) : AsyncBody(std::string(text)) {}  // NOLINT
  AsyncBody(const char* text) : AsyncBody(std::string(text)) {}       // NOLINT
  AsyncBody(SharedBytes bytes);             // NOLINT
  AsyncBody(Bytes bytes);                   // NOLINT: a buffer read from `bytes.position` on
  AsyncBody(Reader reader);                 // NOLINT
  AsyncBody(AsyncBody&&) noexcept = default;
  AsyncBody& operator=(AsyncBody&&) noexcept = default;
  AsyncBody(const AsyncBody&) = delete;
  AsyncBody& operator=(const AsyncBody&) = delete;

  static AsyncBody empty() { return {}; }

  bool is_empty() const { return std::holds_alternative<Empty>(m_state); }
  bool is_bytes() const { return std::holds_alternative<Bytes>(m_state); }
  bool is_reader() const { return std::holds_alternative<Reader>(m_state); }
  const Bytes* bytes() const { return std::get_if<Bytes>(&m_state); }
  // Takes the reader out, leaving the body empty; null for other kinds.
  Reader take_reader();

  // Copies up to dest.size() bytes: a count, 0 at the end, or an I/O error.
  scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest);
  // The next piece, nullopt at the end: a bytes body yields its rest at once.
  scheduler::Task<xstd::Result<std::optional<std::string>>> next_chunk();
  // Everything up to the end, at most `max_bytes` of it (and of an earlier
  // limit). Holds at most one and a half times the bound while it reads.
  scheduler::Task<xstd::Result<std::string>> read_to_string(std::uint64_t max_bytes);

  // At most `max_bytes` more from here on (a lower earlier limit stays); a
  // body whose `declared` length is larger fails at its first read.
  void limit(std::uint64_t max_bytes, std::optional<std::uint64_t> declared = std::nullopt);

  // Copies from the read position of an empty or bytes body (0 for a reader).
  std::size_t read_buffered(std::span<char> dest);

 private:
  // How much more may be read under the limit; the limit itself for the message.
  struct Limit {
    std::uint64_t max_bytes { 0 };
    std::uint64_t left { 0 };
    std::optional<std::uint64_t> declared;
    bool passed { false };
  };
  // The bytes of `count` that the limit lets through; past it, the body
  // fails from the next read on (or from this one when none are left).
  std::size_t allowed(std::size_t count);
  xstd::Error passed_error();

  std::variant<Empty, Bytes, Reader> m_state;
  std::optional<Limit> m_limit;
};

}  // namespace http_client
