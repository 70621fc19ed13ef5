/*
 * Bridges tasks to a Transfer: each wait polls it, leaves a wake job when nothing is ready, and
 * polls again once woken. Response bytes come out of chunk polls, either whole or copied piecewise
 * through a leftover buffer that read and next_chunk share. Request bytes go the other way, read
 * from a source and offered until the transfer takes them.
 */
#include "default-http-client/xbody.h"

#include <algorithm>
#include <cstring>

#include "default-http-client/xawait.h"

namespace default_http_client {

scheduler::Task<xstd::Result<ResponseHead>> await_head(std::shared_ptr<Transfer> transfer) {
  // The raw pointer stays valid across suspensions because the coroutine's own parameter holds the
  // shared_ptr.
  Transfer* t = transfer.get();
  co_return co_await poll_until_ready<xstd::Result<ResponseHead>>([t](io_runtime::Job& job) { return t->poll_head(job); });
}

ResponseBodyReader::~ResponseBodyReader() {
  if (m_transfer) m_transfer->cancel();
}

scheduler::Task<xstd::Result<std::optional<std::string>>> ResponseBodyReader::next_chunk() {
  // Bytes left by a partial read go first: after read took 4 of a 10-byte chunk, this returns the
  // other 6.
  if (m_offset < m_current.size()) {
    std::string rest = m_current.substr(m_offset);
    m_current.clear();
    m_offset = 0;
    co_return std::optional<std::string>(std::move(rest));
  }
  Transfer* t = m_transfer.get();
  ChunkPoll poll = co_await poll_until_ready<ChunkPoll>([t](io_runtime::Job& job) -> std::optional<ChunkPoll> {
    ChunkPoll p = t->poll_chunk(job);
    if (std::holds_alternative<Pending>(p)) return std::nullopt;
    return p;
  });
  if (auto* chunk = std::get_if<BodyChunk>(&poll)) co_return std::optional<std::string>(std::move(chunk->bytes));
  if (auto* error = std::get_if<xstd::Error>(&poll)) co_return std::move(*error);
  co_return std::optional<std::string>();
}

scheduler::Task<xstd::Result<std::size_t>> ResponseBodyReader::read(std::span<char> dest) {
  if (dest.empty()) co_return std::size_t { 0 };
  if (m_offset >= m_current.size()) {
    if (m_current.capacity() > 0) m_transfer->recycle(std::move(m_current));
    // A moved-from string has unspecified contents, and next_chunk must find no leftover here.
    m_current = std::string();
    m_offset = 0;
    auto next = co_await next_chunk();
    if (!next) co_return std::move(next).error();
    if (!next.value()) co_return std::size_t { 0 };
    m_current = std::move(*next.value());
    m_offset = 0;
  }
  std::size_t n = std::min(dest.size(), m_current.size() - m_offset);
  std::memcpy(dest.data(), m_current.data() + m_offset, n);
  m_offset += n;
  co_return n;
}

scheduler::Task<void> pump_upload(std::shared_ptr<Transfer> transfer, std::unique_ptr<http_client::AsyncRead> reader) {
  constexpr std::size_t kChunk = 4096;
  std::string buffer;
  for (;;) {
    if (transfer->upload_closed()) co_return;
    buffer.assign(kChunk, '\0');
    auto read = co_await reader->read(std::span<char>(buffer.data(), buffer.size()));
    if (!read) {
      transfer->fail_upload(std::move(read).error());
      co_return;
    }
    if (read.value() == 0) {
      transfer->end_upload();
      co_return;
    }
    // Clamped so that a reader's count above 4096 cannot grow the buffer past what was read.
    buffer.resize(std::min(read.value(), kChunk));
    Transfer* t = transfer.get();
    // The buffer lives in the coroutine frame, so the same bytes are offered again after each
    // wake.
    co_await poll_until_ready<bool>([t, &buffer](io_runtime::Job& job) -> std::optional<bool> {
      if (t->offer_upload(buffer, job)) return true;
      return std::nullopt;
    });
  }
}

}  // namespace default_http_client
