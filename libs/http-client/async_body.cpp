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

}  // namespace http_client
