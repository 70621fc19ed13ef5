#include "http-client/async_body.h"

#include <algorithm>
#include <cstring>

namespace http_client {

AsyncBody::AsyncBody(std::string bytes)
    : m_state(Bytes{std::make_shared<const std::string>(std::move(bytes)), 0}) {}

AsyncBody::AsyncBody(SharedBytes bytes) {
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
  m_state = Empty{};
  return out;
}

std::size_t AsyncBody::read_buffered(std::span<char> dest) {
  auto* b = std::get_if<Bytes>(&m_state);
  if (!b) return 0;
  const std::uint64_t length = b->bytes->size();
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

scheduler::Task<xstd::Result<std::size_t>> AsyncBody::read(std::span<char> dest) {
  if (auto* reader = std::get_if<Reader>(&m_state)) co_return co_await (*reader)->read(dest);
  co_return read_buffered(dest);
}

scheduler::Task<xstd::Result<std::optional<std::string>>> AsyncBody::next_chunk() {
  if (auto* reader = std::get_if<Reader>(&m_state)) co_return co_await (*reader)->next_chunk();
  auto* b = std::get_if<Bytes>(&m_state);
  if (!b) co_return std::optional<std::string>();
  const std::uint64_t length = b->bytes->size();
  const std::uint64_t start = std::min(b->position, length);
  if (start == length) co_return std::optional<std::string>();
  b->position = length;
  co_return std::optional<std::string>(b->bytes->substr(static_cast<std::size_t>(start)));
}

scheduler::Task<xstd::Result<std::string>> AsyncBody::read_to_string() {
  std::string out;
  if (auto* b = std::get_if<Bytes>(&m_state)) {
    const std::uint64_t length = b->bytes->size();
    const std::uint64_t start = std::min(b->position, length);
    out = b->bytes->substr(static_cast<std::size_t>(start));
    b->position = std::max(b->position, length);
    co_return out;
  }
  for (;;) {
    auto result = co_await next_chunk();
    auto chunk = CO_TRY(std::move(result));
    if (!chunk) co_return out;
    out.append(*chunk);
  }
}

}  // namespace http_client
