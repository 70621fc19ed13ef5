#pragma once
// SharedString: the system's immutable text handle. Either a static text
// (free to copy) or a counted reference to a shared heap text (a copy is one
// atomic increment). UTF-8 inside.
//
//   SharedString title = "Quorvel AI Chat";        // static, no allocation
//   SharedString name = std::string("user text");   // shared
//   auto copy = name;                               // reference count + 1

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace xstd {

// A counted, immutable text allocation: a 16-byte header (strong and weak
// counts, both 1 when made) followed by the text's bytes and a NUL.
class ArcStr {
 public:
  static ArcStr allocate(std::size_t length);
  static ArcStr from_string(std::string text);
  explicit ArcStr(std::string_view text);

  ArcStr(const ArcStr& other) noexcept;
  ArcStr(ArcStr&& other) noexcept;
  ArcStr& operator=(ArcStr other) noexcept;
  ~ArcStr();

  std::string_view view() const { return {data(), m_length}; }
  const char* data() const { return reinterpret_cast<const char*>(m_header) + sizeof(Header); }
  // Only meaningful on a freshly allocated text that no one else holds.
  char* mutable_data() { return reinterpret_cast<char*>(m_header) + sizeof(Header); }
  std::size_t size() const { return m_length; }
  std::uint64_t strong_count() const { return m_header->strong.load(std::memory_order_relaxed); }

 private:
  friend class SharedString;
  struct Header {
    std::atomic<std::uint64_t> strong;
    std::atomic<std::uint64_t> weak;
  };
  static_assert(sizeof(Header) == 16);

  ArcStr(Header* header, std::size_t length) : m_header(header), m_length(length) {}
  void retain() const noexcept;
  static void release(Header* header) noexcept;

  Header* m_header { nullptr };
  std::size_t m_length { 0 };
};

class SharedString {
 public:
  enum class Form : std::uint64_t { Static = 0, Shared = 1 };

  // The empty static text.
  constexpr SharedString() noexcept : m_tag(Form::Static), m_ptr(""), m_length(0) {}
  // A string literal, kept as a static text. Runtime char pointers do not
  // compile here: wrap them in std::string or use from_static.
  consteval SharedString(const char* literal) noexcept  // NOLINT: implicit by design
      : m_tag(Form::Static), m_ptr(literal), m_length(std::char_traits<char>::length(literal)) {}
  SharedString(std::string text);  // NOLINT: implicit, one allocation
  SharedString(ArcStr text) noexcept;  // NOLINT
  explicit SharedString(std::string_view text) : SharedString(std::string(text)) {}
  // Text that lives for the whole process (tables, interned names).
  static SharedString from_static(std::string_view text) noexcept { return SharedString(Form::Static, text.data(), text.size()); }
  static SharedString from_string(std::string text) { return SharedString(std::move(text)); }
  // The first `length` bytes of `text` (all of it when shorter), sharing its
  // allocation: one reference more, nothing copied. Like a static text, such
  // a handle is not followed by a NUL (see GrowingText).
  static SharedString prefix_of(const ArcStr& text, std::size_t length) noexcept;

  SharedString(const SharedString& other) noexcept;
  SharedString(SharedString&& other) noexcept;
  SharedString& operator=(SharedString other) noexcept;
  ~SharedString();

  Form form() const { return m_tag; }
  std::string_view view() const { return {static_cast<const char*>(m_ptr), m_length}; }
  operator std::string_view() const { return view(); }  // NOLINT
  const char* data() const { return static_cast<const char*>(m_ptr); }
  std::size_t size() const { return m_length; }
  bool empty() const { return m_length == 0; }

  std::string into_string() const { return std::string(view()); }
  ArcStr into_arc_str() const;
  bool eq_str(std::string_view text) const { return view() == text; }
  // The quoted, escaped form of debug output.
  std::string debug() const;

  // Two handles of one text are equal without reading it (a long
  // paragraph is compared every frame).
  friend bool operator==(const SharedString& a, const SharedString& b) {
    const std::string_view x = a.view();
    const std::string_view y = b.view();
    return (x.data() == y.data() && x.size() == y.size()) || x == y;
  }
  friend bool operator==(const SharedString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedString& a, const char* b) { return a.view() == std::string_view(b); }
  friend std::strong_ordering operator<=>(const SharedString& a, const SharedString& b) { return a.view().compare(b.view()) <=> 0; }

 private:
  SharedString(Form form, const void* ptr, std::size_t length) noexcept : m_tag(form), m_ptr(ptr), m_length(length) {}
  ArcStr::Header* header() const;

  Form m_tag;
  const void* m_ptr;
  std::size_t m_length;
};

// Whether combining marks are escaped (log lines, so that a mark never joins
// the quote or the character before it) or written unchanged (request
// lines, which show every other printable character as sent).
enum class QuoteMarks : std::uint8_t { Escaped, Unchanged };

// The quoted debug form of a text: \", \\, \n, \r, \t and \0; \u{..} for
// control, format and other non-printable characters (and combining marks,
// unless kept); every other character as written. A byte that begins no
// well-formed character counts as the character of its value.
std::string debug_quote(std::string_view text, QuoteMarks marks = QuoteMarks::Escaped);

}  // namespace xstd

template <>
struct std::hash<xstd::SharedString> {
  std::size_t operator()(const xstd::SharedString& s) const noexcept { return std::hash<std::string_view>{}(s.view()); }
};

template <>
struct fmt::formatter<xstd::SharedString> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const xstd::SharedString& s, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(s.view(), ctx);
  }
};
