/*
 * Serves empty, bytes and reader bodies through one path that charges the bytes handed out against
 * an optional limit. read() and next_chunk() fetch from whichever kind is held, then pass the
 * count to allowed(), which trims it and turns the body Empty once the bound is passed. From then
 * on the passed flag, which both test first, yields the error where an Empty body would otherwise
 * report its end. read_to_string() sets a limit and loops over next_chunk().
 */
#include "http-client/async_body.h"

#include <algorithm>
#include <cstring>

#include "http-client/body_limit.h"

namespace http_client {

AsyncBody::AsyncBody(std::string bytes)
    : m_state(Bytes{std::make_shared<const std::string>(std::move(bytes)), 0}) {}

AsyncBody::AsyncBody(SharedBytes bytes) {
  // A null pointer becomes an empty buffer, because the reading methods dereference the buffer
  // without a check.
  if (!bytes) bytes = std::make_shared<const std::string>();
  m_state = Bytes{std::move(bytes), 0};
}

AsyncBody::AsyncBody(Bytes bytes) {
  if (!bytes.bytes) bytes.bytes = std::make_shared<const std::string>();
  m_state = std::move(bytes);
}

AsyncBody::AsyncBody(Reader reader) {
  if (reader) m_state = std::move(reader);
}

AsyncBody::Reader AsyncBody::take_reader() {
  auto* reader = std::get_if<Reader>(&m_state);
  if (!reader) return nullptr;
  Reader out = std::move(*reader);
  // Without this the variant would still hold a Reader, now null, and the next read would call
  // through it. The limit stays with this body and does not travel with the reader.
  m_state = Empty{};
  return out;
}

std::size_t AsyncBody::read_buffered(std::span<char> dest) {
  auto* b = std::get_if<Bytes>(&m_state);
  if (!b) return 0;
  const std::uint64_t length = b->bytes->size();
  // Bytes may be built with a position past the end, and clamping keeps the subtraction from
  // wrapping: size 4 and position 10 give start 4 and count 0.
  const std::uint64_t start = std::min(b->position, length);
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(dest.size(), length - start));
  if (count > 0) std::memcpy(dest.data(), b->bytes->data() + start, count);
  b->position += count;
  return count;
}

scheduler::Task<xstd::Result<std::optional<std::string>>> AsyncRead::next_chunk() {
  std::string buffer(16 * 1024, '\0');
  auto result = co_await read(buffer);
  auto n = CO_TRY(std::move(result));
  if (n == 0) co_return std::optional<std::string>();
  buffer.resize(n);
  co_return std::optional<std::string>(std::move(buffer));
}

void AsyncBody::limit(std::uint64_t max_bytes, std::optional<std::uint64_t> declared) {
  // Bytes in memory are known exactly; a reader's are what its server declared.
  std::optional<std::uint64_t> size = declared;
  if (const auto* b = std::get_if<Bytes>(&m_state)) size = b->bytes->size() - std::min<std::uint64_t>(b->position, b->bytes->size());
  // The comparison is with what is left, not with the original bound: after 40 of 100 bytes, a new
  // bound of 80 changes nothing, while 50 replaces the limit.
  if (!m_limit || max_bytes < m_limit->left) m_limit = Limit { max_bytes, max_bytes, std::nullopt, m_limit && m_limit->passed };
  if (declared) m_limit->declared = declared;
  if (size && *size > m_limit->left) {
    m_limit->left = 0;
    m_limit->passed = true;
  }
  if (m_limit->passed) m_state = Empty {};
}

std::size_t AsyncBody::allowed(std::size_t count) {
  if (!m_limit) return count;
  if (count <= m_limit->left) {
    m_limit->left -= count;
    return count;
  }
  // With 10 bytes left and a count of 11, the caller gets 10 now and the error on its next call.
  const auto kept = static_cast<std::size_t>(m_limit->left);
  m_limit->left = 0;
  m_limit->passed = true;
  m_state = Empty {};
  return kept;
}

xstd::Error AsyncBody::passed_error() {
  const auto& declared = m_limit->declared;
  return body_too_large(m_limit->max_bytes, declared && *declared > m_limit->max_bytes ? declared : std::nullopt);
}

scheduler::Task<xstd::Result<std::size_t>> AsyncBody::read(std::span<char> dest) {
  if (m_limit && m_limit->passed) co_return passed_error();
  // One byte past the bound is enough to tell that the body passes it.
  if (m_limit && dest.size() > m_limit->left) dest = dest.first(static_cast<std::size_t>(m_limit->left) + 1);
  std::size_t count = 0;
  if (auto* reader = std::get_if<Reader>(&m_state)) {
    auto read = co_await (*reader)->read(dest);
    count = CO_TRY(std::move(read));
  } else {
    count = read_buffered(dest);
  }
  const std::size_t kept = allowed(count);
  // Bytes came but none may pass; returning 0 here would look like the end of the body.
  if (kept == 0 && count > 0) co_return passed_error();
  co_return kept;
}

scheduler::Task<xstd::Result<std::optional<std::string>>> AsyncBody::next_chunk() {
  if (m_limit && m_limit->passed) co_return passed_error();
  std::optional<std::string> chunk;
  if (auto* reader = std::get_if<Reader>(&m_state)) {
    auto next = co_await (*reader)->next_chunk();
    chunk = CO_TRY(std::move(next));
  } else if (auto* b = std::get_if<Bytes>(&m_state)) {
    const std::uint64_t length = b->bytes->size();
    const std::uint64_t start = std::min(b->position, length);
    b->position = length;
    if (start < length) chunk = b->bytes->substr(static_cast<std::size_t>(start));
  }
  if (!chunk) co_return chunk;
  const std::size_t kept = allowed(chunk->size());
  if (kept == 0 && !chunk->empty()) co_return passed_error();
  chunk->resize(kept);
  co_return chunk;
}

scheduler::Task<xstd::Result<std::string>> AsyncBody::read_to_string(std::uint64_t max_bytes) {
  limit(max_bytes);
  std::string out;
  if (m_limit->declared && !m_limit->passed) out.reserve(static_cast<std::size_t>(*m_limit->declared));
  for (;;) {
    auto next = co_await next_chunk();
    auto chunk = CO_TRY(std::move(next));
    if (!chunk) co_return out;
    const std::size_t needed = out.size() + chunk->size();
    if (needed > out.capacity()) {
      // Doubling, but never past what the bound still lets in.
      const auto most = static_cast<std::size_t>(needed + m_limit->left);
      out.reserve(std::min(std::max(needed, 2 * out.capacity()), most));
    }
    out.append(*chunk);
  }
}

}  // namespace http_client
