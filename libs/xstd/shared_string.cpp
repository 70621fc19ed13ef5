#include "xstd/shared_string.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "xstd/panic.h"

namespace xstd {

ArcStr ArcStr::allocate(std::size_t length) {
  void* memory = std::malloc(sizeof(Header) + length + 1);
  if (!memory) throw std::bad_alloc();
  auto* header = new (memory) Header { { 1 }, { 1 } };
  static_cast<char*>(memory)[sizeof(Header) + length] = '\0';
  return ArcStr(header, length);
}

ArcStr ArcStr::from_string(std::string text) { return ArcStr(std::string_view(text)); }

ArcStr::ArcStr(std::string_view text) : ArcStr(allocate(text.size())) {
  if (!text.empty()) std::memcpy(mutable_data(), text.data(), text.size());
}

void ArcStr::retain() const noexcept { m_header->strong.fetch_add(1, std::memory_order_relaxed); }

void ArcStr::release(Header* header) noexcept {
  if (!header) return;
  if (header->strong.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The strong handles together hold one weak count.
  if (header->weak.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  header->~Header();
  std::free(header);
}

ArcStr::ArcStr(const ArcStr& other) noexcept : m_header(other.m_header), m_length(other.m_length) { retain(); }
ArcStr::ArcStr(ArcStr&& other) noexcept : m_header(other.m_header), m_length(other.m_length) {
  other.m_header = nullptr;
  other.m_length = 0;
}
ArcStr& ArcStr::operator=(ArcStr other) noexcept {
  std::swap(m_header, other.m_header);
  std::swap(m_length, other.m_length);
  return *this;
}
ArcStr::~ArcStr() { release(m_header); }

SharedString::SharedString(std::string text) : SharedString(ArcStr(std::string_view(text))) {}

SharedString::SharedString(ArcStr text) noexcept : m_tag(Form::Shared), m_ptr(text.data()), m_length(text.size()) {
  text.m_header = nullptr;  // the reference moves into this handle
}

SharedString SharedString::prefix_of(const ArcStr& text, std::size_t length) noexcept {
  text.retain();
  return SharedString(Form::Shared, text.data(), length < text.size() ? length : text.size());
}

ArcStr::Header* SharedString::header() const {
  return reinterpret_cast<ArcStr::Header*>(const_cast<char*>(static_cast<const char*>(m_ptr)) - sizeof(ArcStr::Header));
}

SharedString::SharedString(const SharedString& other) noexcept : m_tag(other.m_tag), m_ptr(other.m_ptr), m_length(other.m_length) {
  if (m_tag == Form::Shared) header()->strong.fetch_add(1, std::memory_order_relaxed);
}

SharedString::SharedString(SharedString&& other) noexcept : m_tag(other.m_tag), m_ptr(other.m_ptr), m_length(other.m_length) {
  other.m_tag = Form::Static;
  other.m_ptr = "";
  other.m_length = 0;
}

SharedString& SharedString::operator=(SharedString other) noexcept {
  std::swap(m_tag, other.m_tag);
  std::swap(m_ptr, other.m_ptr);
  std::swap(m_length, other.m_length);
  return *this;
}

SharedString::~SharedString() {
  if (m_tag == Form::Shared) ArcStr::release(header());
}

ArcStr SharedString::into_arc_str() const {
  if (m_tag == Form::Static) return ArcStr(view());
  header()->strong.fetch_add(1, std::memory_order_relaxed);
  return ArcStr(header(), m_length);
}

std::string SharedString::debug() const { return debug_quote(view()); }

std::string debug_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          static const char* digits = "0123456789abcdef";
          out += "\\u{";
          unsigned v = static_cast<unsigned char>(c);
          if (v >= 16) out += digits[v >> 4];
          out += digits[v & 15];
          out += '}';
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace xstd
