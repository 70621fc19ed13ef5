/*
 * Appends pieces to a text in place while the caller passes back the latest handle, and otherwise
 * copies into a new, roomier allocation. `m_used` marks the end of the written bytes, and made()
 * decides between the two paths.
 */
#include "xstd/growing_text.h"

#include <cstring>
#include <utility>

namespace xstd {

namespace {
// A first allocation large enough for a few streamed pieces.
constexpr std::size_t kMinCapacity = 64;
}  // namespace

GrowingText::GrowingText(GrowingText&& other) noexcept
    : m_buffer(std::move(other.m_buffer)), m_used(std::exchange(other.m_used, 0)) {
  // A moved-from optional still holds a value, so it is emptied to match the zero `m_used`.
  other.m_buffer.reset();
}

GrowingText& GrowingText::operator=(GrowingText&& other) noexcept {
  if (this != &other) {
    m_buffer = std::move(other.m_buffer);
    other.m_buffer.reset();
    m_used = std::exchange(other.m_used, 0);
  }
  return *this;
}

void GrowingText::reset() noexcept {
  m_buffer.reset();
  m_used = 0;
}

// The size test matters: an older, shorter handle shares the address, and writing after it would
// overwrite bytes that later handles show.
bool GrowingText::made(const SharedString& text) const {
  return m_buffer && text.form() == SharedString::Form::Shared && text.data() == m_buffer->data() &&
         text.size() == m_used;
}

SharedString GrowingText::append(const SharedString& text, std::string_view piece) {
  if (made(text) && piece.size() <= m_buffer->size() - m_used) {
    // NOTE: no handle reaches past m_used, so these bytes are no one's yet.
    if (!piece.empty()) std::memcpy(m_buffer->mutable_data() + m_used, piece.data(), piece.size());
    m_used += piece.size();
    return SharedString::prefix_of(*m_buffer, m_used);
  }
  const std::size_t length = text.size() + piece.size();
  // Length 100 gets 150 bytes; length 5 would get 7, so the minimum of 64 applies.
  const std::size_t capacity = length + length / 2 > kMinCapacity ? length + length / 2 : kMinCapacity;
  ArcStr next = ArcStr::allocate(capacity);
  if (!text.empty()) std::memcpy(next.mutable_data(), text.data(), text.size());
  if (!piece.empty()) std::memcpy(next.mutable_data() + text.size(), piece.data(), piece.size());
  m_buffer = std::move(next);
  m_used = length;
  return SharedString::prefix_of(*m_buffer, m_used);
}

SharedString GrowingText::shrink_to_fit(const SharedString& text) {
  // Of 100 bytes, 75 used leaves 25 spare and the text is returned as it is; 74 used leaves 26 and
  // it is copied.
  if (!made(text) || m_buffer->size() - m_used <= m_buffer->size() / 4) return text;
  SharedString fitted(ArcStr(text.view()));
  reset();
  return fitted;
}

}  // namespace xstd
