/*
 * Manages the lifetime of counted text and writes its escaped debug form. ArcStr points at the
 * header of an allocation, SharedString at the text bytes right behind it, and both count in that
 * same header, so a reference can pass from one type to the other without copying the text. A
 * static SharedString has no header, so its form must be checked before the header is reached. The
 * last strong reference to go frees the block.
 */
#include "xstd/shared_string.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace xstd {

ArcStr ArcStr::allocate(std::size_t length) {
  // One block holds header, text and NUL: a text of 5 bytes takes 16 + 5 + 1 = 22. The text bytes
  // are left unset for the caller to fill.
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

// Relaxed order is enough: the caller already holds a reference, so the count cannot reach zero
// meanwhile.
void ArcStr::retain() const noexcept { m_header->strong.fetch_add(1, std::memory_order_relaxed); }

void ArcStr::release(Header* header) noexcept {
  if (!header) return;
  // fetch_sub returns the count before the decrement, so 1 means this was the last handle. The
  // acquire-release order makes the other threads' use of the text happen before the free.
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
// The parameter is already a copy or a moved handle. After the swap it carries the old text away
// and releases it, which also makes self-assignment harmless.
ArcStr& ArcStr::operator=(ArcStr other) noexcept {
  std::swap(m_header, other.m_header);
  std::swap(m_length, other.m_length);
  return *this;
}
ArcStr::~ArcStr() { release(m_header); }

SharedString::SharedString(std::string text) : SharedString(ArcStr(std::string_view(text))) {}

SharedString::SharedString(ArcStr text) noexcept : m_tag(Form::Shared), m_ptr(text.data()), m_length(text.size()) {
  // The initializers have read the pointer and size by now. With a null header, the parameter's
  // destructor releases nothing and the count stays as it was.
  text.m_header = nullptr;  // the reference moves into this handle
}

SharedString SharedString::prefix_of(const ArcStr& text, std::size_t length) noexcept {
  // The private constructor takes over a reference without counting it, so the count must rise
  // first.
  text.retain();
  return SharedString(Form::Shared, text.data(), length < text.size() ? length : text.size());
}

// Valid only for the Shared form, and only because such a handle starts at the first byte of its
// allocation. A handle to a later part of a text would find the wrong header.
ArcStr::Header* SharedString::header() const {
  return reinterpret_cast<ArcStr::Header*>(const_cast<char*>(static_cast<const char*>(m_ptr)) - sizeof(ArcStr::Header));
}

SharedString::SharedString(const SharedString& other) noexcept : m_tag(other.m_tag), m_ptr(other.m_ptr), m_length(other.m_length) {
  if (m_tag == Form::Shared) header()->strong.fetch_add(1, std::memory_order_relaxed);
}

SharedString::SharedString(SharedString&& other) noexcept : m_tag(other.m_tag), m_ptr(other.m_ptr), m_length(other.m_length) {
  // The source becomes the empty static text, so its destructor leaves the count alone.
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
  // A static text has no header to share, so its bytes are copied into a new allocation.
  if (m_tag == Form::Static) return ArcStr(view());
  header()->strong.fetch_add(1, std::memory_order_relaxed);
  return ArcStr(header(), m_length);
}

std::string SharedString::debug() const { return debug_quote(view()); }

namespace {

// Combining marks: escaped in log lines, so that a mark never joins the
// quote or the character before it; request lines show them as they are.
bool combining(char32_t cp) {
  return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x483 && cp <= 0x489) || (cp >= 0x591 && cp <= 0x5BD) ||
         (cp >= 0x610 && cp <= 0x61A) || (cp >= 0x64B && cp <= 0x65F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Control, format and other non-printable characters: always escaped.
bool non_printable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD) return true;
  if (cp >= 0x200B && cp <= 0x200F) return true;
  if (cp >= 0x2028 && cp <= 0x202E) return true;
  if (cp >= 0x2060 && cp <= 0x2064) return true;
  if (cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)) return true;
  if (cp >= 0xE0000 && cp <= 0xE0FFF) return true;
  return false;
}

}  // namespace

std::string debug_quote(std::string_view text, QuoteMarks marks) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    char32_t cp = 0;
    const std::size_t length = string_utf::decode_char(text, i, cp);
    i += length;
    if (string_utf::is_ill_formed(cp, length)) cp = static_cast<unsigned char>(text[start]);
    // The continue statements go on with the outer loop; i has already moved past the character.
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (non_printable(cp) || (marks == QuoteMarks::Escaped && combining(cp))) {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(cp), 16);
      out += "\\u{";
      out.append(buf, r.ptr);
      out += '}';
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out += '"';
  return out;
}

}  // namespace xstd
