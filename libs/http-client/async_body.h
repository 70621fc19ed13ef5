#pragma once
// AsyncBody: the body of a request or response. Empty, an in-memory byte
// buffer with a read position, or a boxed asynchronous reader. Response
// bodies from a real client are always readers that yield the bytes as they
// arrive. Movable between threads; read by one task at a time.
//
//   AsyncBody body("{\"a\":1}");                  // bytes, position 0
//   auto text = co_await body.read_to_string();   // whole body, or its error
//
//   for (;;) {                                    // pieces as they arrive
//     auto next = co_await response.body.next_chunk();
//     auto chunk = CO_TRY(std::move(next));       // (g++ 12 cannot take co_await inside CO_TRY)
//     if (!chunk) break;
//     decoder.feed(*chunk);
//   }
//
// A body is consumed while it is read. Keep it alive while a read of it is
// awaited.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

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
  // Everything up to the end.
  scheduler::Task<xstd::Result<std::string>> read_to_string();

  // Copies from the read position of an empty or bytes body (0 for a reader).
  std::size_t read_buffered(std::span<char> dest);

 private:
  std::variant<Empty, Bytes, Reader> m_state;
};

}  // namespace http_client
